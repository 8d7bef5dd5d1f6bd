// The studio's USB MIDI table filled from a fixture tree.
#include "usb_fixture.h"

#include <array>
#include <cstring>
#include <exec/exec.h>
#include <gtest/gtest.h>
#include <string>
#include <studio/usbmidi/usbmidi.h>

namespace {

using namespace usbfixture;

// A slot's five strings, compared field by field with the defaulted ==; operator<< lets gtest
// print a slot that differs.
struct Slot {
    std::string product, manufacturer, vendor, cls, cluster;
    bool operator==(const Slot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Slot& s)
{
    return out << "{" << s.product << "|" << s.manufacturer << "|" << s.vendor << "|" << s.cls
               << "|" << s.cluster << "}";
}

struct Scanned {
    std::array<Slot, kUsbMidiSlots> slots;
    LONG count = 0;
};

// The table as the program allocates it, scanned; every block checked for its end.
Scanned Scan()
{
    APTR pool = CreatePool(MEMF_CLEAR, 1000000, 500000);
    UsbMidiDeviceTable table;
    Scanned scanned;
    EXPECT_TRUE(AllocUsbMidiDeviceTable(pool, table));
    EXPECT_EQ(ScanUsbMidiDevices(table.product, table.manufacturer, table.vendor, table.cls,
                                 table.cluster, &table.count),
              0);
    for (int i = 0; i < kUsbMidiSlots; ++i) {
        for (STRPTR* field :
             {table.product, table.manufacturer, table.vendor, table.cls, table.cluster}) {
            // strnlen stops at the block's size, so a missing terminator shows as
            // kUsbMidiStringSize without reading past the block.
            EXPECT_LT(strnlen(field[i], kUsbMidiStringSize), kUsbMidiStringSize) << "slot " << i;
        }
        // Copied here because DeletePool below frees every block of the pool at once.
        scanned.slots[i] = {table.product[i], table.manufacturer[i], table.vendor[i], table.cls[i],
                            table.cluster[i]};
    }
    scanned.count = table.count;
    DeletePool(pool);
    return scanned;
}

// The slot expected for a found MIDI device: "Maker of " and the product as manufacturer,
// camdusbmidi.class as class, and the product with ".in" as cluster.
Slot Found(const std::string& product, const std::string& vendor = kKnownVendorName)
{
    return {product, "Maker of " + product, vendor, "camdusbmidi.class", product + ".in"};
}

TEST(UsbMidiScan, NoDeviceLeavesEveryStringEmpty)
{
    Tree tree;
    // Only a device bound to the hub driver, so no slot is filled and the count stays 0.
    tree.Add({"usb1", 0x1d6b, 2, "Linux Foundation", "Host", {{1, 0, 9, 0, "hub"}}});
    const Scanned scanned = Scan();
    EXPECT_EQ(scanned.count, 0);
    for (const Slot& slot : scanned.slots) {
        EXPECT_EQ(slot, Slot{});
    }
}

TEST(UsbMidiScan, MidiDevicesFillTheSlotsInWalkOrderAndOthersNever)
{
    Tree tree;
    tree.Add({"usb1", 0x1d6b, 2, "Linux Foundation", "Host", {{1, 0, 9, 0, "hub"}}});
    tree.Add({"1-1",
              kAudioVendor,
              2,
              "Sound Maker",
              "Headset",
              {{1, 0, 1, 1, "snd-usb-audio", 0}, {1, 1, 1, 2, "snd-usb-audio"}}});
    tree.Add(MidiDevice("1-2", "Keyboard 49", 1));
    tree.Add({"1-3", kKnownVendor, 3, "Mouse Maker", "Mouse", {{1, 0, 3, 1, "usbhid"}}});
    tree.Add(MidiDevice("1-4", "Pad Controller", 2, kUnknownVendor));
    tree.Add({"2-1", kAudioVendor, 9, "Unbound", "Unbound MIDI", {{1, 0, 1, 3, ""}}});
    const Scanned scanned = Scan();
    // Of six devices only Keyboard 49 and Pad Controller count; they take slots 0 and 1 in the
    // order they were added, and the pad's vendor shows as "unknown".
    EXPECT_EQ(scanned.count, 2);
    EXPECT_EQ(scanned.slots[0], Found("Keyboard 49"));
    EXPECT_EQ(scanned.slots[1], Found("Pad Controller", "unknown"));
    for (int i = 2; i < kUsbMidiSlots; ++i) {
        EXPECT_EQ(scanned.slots[i], Slot{}) << "slot " << i;
    }
}

TEST(UsbMidiScan, MoreThanFiveDevicesFillFiveSlots)
{
    Tree tree;
    for (int i = 1; i <= 7; ++i) {
        tree.Add(MidiDevice("3-" + std::to_string(i), "Keys " + std::to_string(i), i));
    }
    const Scanned scanned = Scan();
    // Seven devices are offered; the scan stops at five, keeping Keys 1 to Keys 5 in walk order.
    EXPECT_EQ(scanned.count, 5);
    for (int i = 0; i < kUsbMidiSlots; ++i) {
        EXPECT_EQ(scanned.slots[i], Found("Keys " + std::to_string(i + 1))) << "slot " << i;
    }
}

TEST(UsbMidiScan, ADeviceFillsOneSlotAndOneClusterHasOneSlot)
{
    Tree tree;
    usbfixture::Device twoPorts = MidiDevice("1-1", "Two Ports", 1);
    twoPorts.interfaces.push_back({1, 2, 1, 3, "snd-usb-audio"});
    tree.Add(twoPorts);
    tree.Add(MidiDevice("1-2", "Twin", 2));
    tree.Add(MidiDevice("1-3", "Twin", 3)); // the same product again: its notes reach Twin.in
    tree.Add(MidiDevice("1-4", "Last", 4));
    const Scanned scanned = Scan();
    // The second interface of Two Ports adds no slot, and the second Twin adds none either, so
    // four devices fill three slots.
    EXPECT_EQ(scanned.count, 3);
    EXPECT_EQ(scanned.slots[0], Found("Two Ports"));
    EXPECT_EQ(scanned.slots[1], Found("Twin"));
    EXPECT_EQ(scanned.slots[2], Found("Last"));
    EXPECT_EQ(scanned.slots[3], Slot{});
}

TEST(UsbMidiScan, MissingLongAndOddStringsStayWithinTheirBlocks)
{
    Tree tree;
    usbfixture::Device nameless = MidiDevice("1-1", "", 1);
    nameless.productName.reset();
    nameless.manufacturer.reset();
    nameless.product = kKnownProduct;
    tree.Add(nameless);
    usbfixture::Device unlisted = MidiDevice("1-2", "", 2, kUnknownVendor);
    unlisted.productName.reset();
    unlisted.manufacturer.reset();
    tree.Add(unlisted);
    tree.Add(MidiDevice("1-3", std::string(300, 'L'), 3));
    tree.Add(MidiDevice("1-4",
                        "Esc\x1b"
                        "cape\nKeys",
                        4));
    std::string accents;
    for (int i = 0; i < 60; ++i) {
        accents += "\xc3\xa9";
    }
    tree.Add(MidiDevice("1-5", accents, 5));
    const Scanned scanned = Scan();
    ASSERT_EQ(scanned.count, 5);
    // Without name strings but with a known product, the slot takes the known product name, and
    // the vendor name as manufacturer; slot 1, which has neither, keeps empty names and the vendor
    // "unknown".
    EXPECT_EQ(scanned.slots[0],
              (Slot{kKnownProductName, kKnownVendorName, kKnownVendorName, "camdusbmidi.class",
                    std::string(kKnownProductName) + ".in"}));
    EXPECT_EQ(scanned.slots[1], (Slot{"", "", "unknown", "camdusbmidi.class", ".in"}));
    // The 300-character name is cut to 99; the manufacturer is the 9 characters of "Maker of "
    // plus 90, and the cluster leaves room for ".in": 96 + 3 = 99.
    EXPECT_EQ(scanned.slots[2].product, std::string(99, 'L'));
    EXPECT_EQ(scanned.slots[2].manufacturer, "Maker of " + std::string(90, 'L'));
    EXPECT_EQ(scanned.slots[2].cluster, std::string(96, 'L') + ".in");
    // The escape character and the newline are dropped from the name.
    EXPECT_EQ(scanned.slots[3].product, "EsccapeKeys") << "shown as plain text";
    EXPECT_EQ(scanned.slots[3].cluster, "EsccapeKeys.in");
    // Each accented character is two bytes, 120 in all. A cut at 99 bytes would split one, so the
    // product keeps 98 bytes, 49 characters, and the cluster keeps 96 bytes plus ".in".
    EXPECT_EQ(scanned.slots[4].product, accents.substr(0, 98)) << "cut at a character";
    EXPECT_EQ(scanned.slots[4].cluster, accents.substr(0, 96) + ".in");
}

TEST(UsbMidiScan, WithoutTheUsbStackNothingIsFound)
{
    Tree tree;
    tree.Add(MidiDevice("1-1", "Keyboard", 1));
    // Version 0 of poseidon.library is how this test takes the USB stack away.
    ExecSetLibraryVersion("poseidon.library", 0);
    const Scanned scanned = Scan();
    // Restored right after the scan, before any check, so later tests find poseidon.library again.
    ExecResetLibraries();
    EXPECT_EQ(scanned.count, 0);
    EXPECT_EQ(scanned.slots[0], Slot{});
}

} // namespace
