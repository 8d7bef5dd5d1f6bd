// The USB stack as a reader walks it: devices, configurations and interfaces of a
// fixture tree, their strings and the class drivers they report.
#include "usb_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poseidon/poseidon.h>
#include <string>
#include <vector>

namespace {

using namespace usbfixture;

// Reads the USB stack the way a scan does. Walk takes the stack's read lock, steps through the
// devices with psdNextDevice, locks each device while it reads the device's attributes, and
// follows the configuration list into each interface list. SeenDevice and SeenInterface keep what
// was read as plain values, including the name of the class library bound to an interface. Each
// test builds a fixture Tree of devices and interfaces, walks it and compares the result; loops
// build a new tree for each case.
struct SeenInterface {
    IPTR number = 0;
    IPTR cls = 0;
    IPTR subClass = 0;
    IPTR bound = 0;
    std::string driver;
};

struct SeenDevice {
    IPTR vendor = 0;
    std::string product;
    std::string manufacturer;
    std::vector<IPTR> configs;
    std::vector<SeenInterface> interfaces;
};

// Follows ln_Succ from the head up to the node whose successor is null, the exec list's tail
// marker, so an empty list gives no nodes.
std::vector<Node*> Nodes(List* list)
{
    std::vector<Node*> nodes;
    for (Node* node = list->lh_Head; node->ln_Succ != nullptr; node = node->ln_Succ) {
        nodes.push_back(node);
    }
    return nodes;
}

SeenInterface ReadInterface(Node* node)
{
    SeenInterface seen;
    // Stays 0 when no class is bound, and the driver name stays empty then.
    IPTR boundClass = 0;
    psdGetAttrs(PGA_INTERFACE, node, IFA_InterfaceNum, &seen.number, IFA_Class, &seen.cls,
                IFA_SubClass, &seen.subClass, IFA_Binding, &seen.bound, IFA_BindingClass,
                &boundClass, TAG_DONE);
    if (boundClass != 0) {
        // The driver's name is the ln_Name of the bound class library.
        seen.driver = reinterpret_cast<Library*>(boundClass)->lib_Node.ln_Name;
    }
    return seen;
}

// The whole walk, as the studio's scan makes it.
std::vector<SeenDevice> Walk()
{
    std::vector<SeenDevice> devices;
    // The stack lock is held over the whole walk and released only after the last device, while
    // each device is also locked as it is read.
    psdLockReadStack();
    for (PsdDevice* device = psdNextDevice(nullptr); device != nullptr;
         device = psdNextDevice(device)) {
        psdLockReadDevice(device);
        SeenDevice seen;
        IPTR configs = 0;
        IPTR product = 0;
        IPTR manufacturer = 0;
        psdGetAttrs(PGA_DEVICE, device, DA_ConfigList, &configs, DA_VendorID, &seen.vendor,
                    DA_ProductName, &product, DA_Manufacturer, &manufacturer, TAG_DONE);
        seen.product = reinterpret_cast<const char*>(product);
        seen.manufacturer = reinterpret_cast<const char*>(manufacturer);
        for (Node* config : Nodes(reinterpret_cast<List*>(configs))) {
            IPTR interfaces = 0;
            IPTR number = 0;
            psdGetAttrs(PGA_CONFIG, config, CA_InterfaceList, &interfaces, CA_ConfigNum, &number,
                        TAG_DONE);
            // The interfaces of every configuration go into one flat list per device, in list
            // order.
            seen.configs.push_back(number);
            for (Node* interface : Nodes(reinterpret_cast<List*>(interfaces))) {
                seen.interfaces.push_back(ReadInterface(interface));
            }
        }
        psdUnlockDevice(device);
        devices.push_back(seen);
    }
    psdUnlockStack();
    return devices;
}

TEST(Poseidon, WalksDevicesInBusAndPortOrderWithTheirInterfaces)
{
    Tree tree;
    tree.Add(
        {"usb1", 0x1d6b, 2, "Linux Foundation", "EHCI Host Controller", {{1, 0, 9, 0, "hub"}}});
    tree.Add(MidiDevice("1-10", "Pad Controller", 2));
    tree.Add(MidiDevice("1-2", "Keyboard 49", 1));
    tree.Add({"1-2.1",
              kAudioVendor,
              5,
              "Sound Maker",
              "Headset",
              {{1, 0, 1, 1, "snd-usb-audio", 3},
               {1, 1, 1, 2, "snd-usb-audio"},
               {1, 3, 3, 0, "usbhid"}}});

    const std::vector<SeenDevice> devices = Walk();
    ASSERT_EQ(devices.size(), 4u);
    // Devices come in bus order and then port number order, not name order: 1-10 comes after
    // 1-2.1, though it sorts before it as text.
    const char* products[] = {"EHCI Host Controller", "Keyboard 49", "Headset", "Pad Controller"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(devices[i].product, products[i]) << "device " << i;
        EXPECT_EQ(devices[i].configs, std::vector<IPTR>{1}) << products[i];
    }
    EXPECT_EQ(devices[1].manufacturer, "Maker of Keyboard 49");
    EXPECT_EQ(devices[1].vendor, kKnownVendor);

    ASSERT_EQ(devices[1].interfaces.size(), 2u);
    // On the keyboard, one interface stays with snd-usb-audio and the other is reported as
    // camdusbmidi.class, with class 1, subclass 3 and a non-zero binding.
    EXPECT_EQ(devices[1].interfaces[0].driver, "snd-usb-audio")
        << "audio control stays the kernel's";
    EXPECT_EQ(devices[1].interfaces[1].driver, "camdusbmidi.class");
    EXPECT_EQ(devices[1].interfaces[1].cls, 1u);
    EXPECT_EQ(devices[1].interfaces[1].subClass, 3u);
    EXPECT_NE(devices[1].interfaces[1].bound, 0u);

    ASSERT_EQ(devices[2].interfaces.size(), 3u);
    const char* headset[] = {"snd-usb-audio", "snd-usb-audio", "usbhid"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(devices[2].interfaces[i].driver, headset[i]) << "interface " << i;
    }
    EXPECT_EQ(devices[0].interfaces.at(0).driver, "hub");
}

TEST(Poseidon, MidiStreamingIsTheMidiClassOnlyWhenTheAudioDriverHasIt)
{
    struct Case {
        const char* what;
        Interface interface;
        IPTR bound;
        const char* driver;
    } cases[] = {
        {"taken by snd-usb-audio", {1, 1, 1, 3, "snd-usb-audio"}, 1, "camdusbmidi.class"},
        {"no driver bound", {1, 1, 1, 3, ""}, 0, ""},
        {"another driver", {1, 1, 1, 3, "snd-other"}, 1, "snd-other"},
        {"audio streaming", {1, 1, 1, 2, "snd-usb-audio"}, 1, "snd-usb-audio"},
        {"vendor class", {1, 1, 255, 3, "snd-usb-audio"}, 1, "snd-usb-audio"},
    };
    // Only the first case is reported as camdusbmidi.class; an unbound interface, another driver,
    // a different fourth field or a different third field leaves the reported driver as it was
    // bound.
    for (const Case& c : cases) {
        Tree tree;
        tree.Add({"3-1", kKnownVendor, 1, "M", "P", {c.interface}});
        const std::vector<SeenDevice> devices = Walk();
        ASSERT_EQ(devices.size(), 1u) << c.what;
        ASSERT_EQ(devices[0].interfaces.size(), 1u) << c.what;
        // Compares only whether a binding is there, not its value.
        EXPECT_EQ(devices[0].interfaces[0].bound != 0, c.bound != 0) << c.what;
        EXPECT_EQ(devices[0].interfaces[0].driver, c.driver) << c.what;
    }
}

TEST(Poseidon, NamesComeFromTheDeviceElseFromTheUsbIdsElseEmpty)
{
    struct Case {
        const char* what;
        unsigned vendor;
        unsigned product;
        std::optional<std::string> manufacturer;
        std::optional<std::string> productName;
        const char* wantManufacturer;
        const char* wantProduct;
    } cases[] = {
        {"own strings", kKnownVendor, kKnownProduct, "Own Maker", "Own Product", "Own Maker",
         "Own Product"},
        {"listed ids", kKnownVendor, kKnownProduct, std::nullopt, std::nullopt, kKnownVendorName,
         kKnownProductName},
        {"vendor listed, product not", kKnownVendor, 0x0999, std::nullopt, std::nullopt,
         kKnownVendorName, ""},
        {"nothing listed", kUnknownVendor, 1, std::nullopt, std::nullopt, "", ""},
        {"empty own strings", kKnownVendor, kKnownProduct, "", "", "", ""},
        {"controls and escapes", kUnknownVendor, 1,
         "A\tB\x1b"
         "cC",
         "Line\x7f"
         "One\rTwo",
         "ABcC", "LineOneTwo"},
        {"stray bytes", kUnknownVendor, 1, "caf\xc3\xa9 \xff\xfe!", "\xe2\x82", "caf\xc3\xa9 !",
         ""},
    };
    // The device's own strings win even when they are empty, then the USB id list, then nothing;
    // control characters and bytes that are not whole UTF-8 sequences are dropped, so the lone
    // two-byte product becomes empty.
    for (const Case& c : cases) {
        Tree tree;
        tree.Add({"2-1", c.vendor, c.product, c.manufacturer, c.productName, {}});
        const std::vector<SeenDevice> devices = Walk();
        ASSERT_EQ(devices.size(), 1u) << c.what;
        EXPECT_EQ(devices[0].manufacturer, c.wantManufacturer) << c.what;
        EXPECT_EQ(devices[0].product, c.wantProduct) << c.what;
    }
}

TEST(Poseidon, LongStringsAreCutAtACharacterBelow256Bytes)
{
    Tree tree;
    std::string longName;
    for (int i = 0; i < 200; ++i) {
        longName += "\xc3\xa9"; // two bytes each
    }
    tree.Add({"2-1", kKnownVendor, 1, std::string(5000, 'm'), longName, {}});
    const std::vector<SeenDevice> devices = Walk();
    ASSERT_EQ(devices.size(), 1u);
    // 5000 one-byte characters are cut to 255 bytes, while 200 two-byte characters (400 bytes) are
    // cut to 254, because 255 would split the 128th character.
    EXPECT_EQ(devices[0].manufacturer, std::string(255, 'm'));
    EXPECT_EQ(devices[0].product.size(), 254u);
    EXPECT_EQ(devices[0].product, longName.substr(0, 254));
}

TEST(Poseidon, VendorNumbersAreNamedFromTheListOrTheDefault)
{
    Tree tree;
    EXPECT_STREQ(psdNumberName(PGA_DEVICE, kKnownVendor, "unknown"), kKnownVendorName);
    EXPECT_STREQ(psdNumberName(PGA_DEVICE, kAudioVendor, "unknown"), kAudioVendorName);
    EXPECT_STREQ(psdNumberName(PGA_DEVICE, kUnknownVendor, "unknown"), "unknown");
    // A number past the 16-bit range is not wrapped onto a listed vendor, and PGA_CONFIG numbers
    // are not looked up at all, so both give the default.
    EXPECT_STREQ(psdNumberName(PGA_DEVICE, 0x10000 + kKnownVendor, "unknown"), "unknown");
    EXPECT_STREQ(psdNumberName(PGA_CONFIG, kKnownVendor, "other"), "other");
}

TEST(Poseidon, OddOrUnreadableEntriesAreLeftOut)
{
    Tree tree;
    tree.Add(MidiDevice("1-1", "Good", 1));
    namespace fs = std::filesystem;
    // Each of these names is left out, even though each holds a readable vendor file.
    const char* odd[] = {"1-x", "-1", "1-", "1-0", "usbX", "1-1:a.b", "1-1:1", "9-9:1.0", "notes"};
    for (const char* name : odd) {
        fs::create_directories(tree.EntryPath(name));
        std::ofstream(tree.EntryPath(name) + "/idVendor") << "1a86\n";
    }
    // A device whose vendor cannot be read, one with a vendor that is no number.
    fs::create_directories(tree.EntryPath("1-3/idVendor"));
    fs::create_directories(tree.EntryPath("1-4"));
    std::ofstream(tree.EntryPath("1-4") + "/idVendor") << "zz\n";
    // An interface whose class files are folders.
    fs::create_directories(tree.EntryPath("1-1:1.5/bInterfaceClass"));

    // Only 1-1 remains; its interface 1.5, whose class file is a folder, is still listed last,
    // with the class read as all ones.
    const std::vector<SeenDevice> devices = Walk();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].product, "Good");
    ASSERT_EQ(devices[0].interfaces.size(), 3u);
    EXPECT_EQ(devices[0].interfaces[2].cls, static_cast<IPTR>(-1));
}

TEST(Poseidon, NoTreeNoDevicesAndNoWalkWithoutTheLock)
{
    Tree tree;
    tree.Add(MidiDevice("1-1", "Keyboard", 1));
    // psdNextDevice needs the read lock: without it, the first call gives null even with a device
    // present.
    EXPECT_EQ(psdNextDevice(nullptr), nullptr) << "without the read lock";
    std::filesystem::remove_all(tree.Root() + "/bus");
    EXPECT_TRUE(Walk().empty());
    IPTR sentinel = 0x5EA;
    // A null device makes psdGetAttrs return 0 and leaves the storage untouched.
    EXPECT_EQ(psdGetAttrs(PGA_DEVICE, nullptr, DA_VendorID, &sentinel, TAG_DONE), 0);
    EXPECT_EQ(sentinel, 0x5EAu);
}

TEST(Poseidon, TheLibraryOpensAtVersionOne)
{
    Library* base = OpenLibrary(POSEIDONNAME, 1);
    EXPECT_NE(base, nullptr);
    CloseLibrary(base);
}

} // namespace
