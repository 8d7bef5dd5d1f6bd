// The scan of the USB stack for interfaces bound to the USB MIDI class driver. Each
// device fills at most one slot, however many MIDI interfaces it has, and a device
// whose cluster name an earlier slot already has fills none: the bridge feeds one
// cluster per name, so two MIDI inputs on it would sound every note twice. Strings
// the stack does not give are empty; every string is cut to fit its block.
#include "usbmidi.h"

#include <camd/camd.h>
#include <common/boundedtext.h>
#include <cstring>
#include <poseidon/poseidon.h>
#include <utility/utility.h>

namespace {

constexpr ULONG kPoseidonVersion = 1;
constexpr LONG kLastSlot = kUsbMidiSlots - 1;
constexpr CONST_STRPTR kUnknownVendor = "unknown";

struct Slots {
    STRPTR* product;
    STRPTR* manufacturer;
    STRPTR* vendor;
    STRPTR* cls;
    STRPTR* cluster;
    LONG* count;
};

struct DeviceStrings {
    IPTR configs = 0;
    IPTR vendorId = 0;
    IPTR manufacturer = 0;
    IPTR product = 0;
};

CONST_STRPTR Text(IPTR value)
{
    return value != 0 ? reinterpret_cast<CONST_STRPTR>(value) : "";
}

CONST_STRPTR MidiClassOf(Node* interface)
{
    IPTR binding = 0;
    IPTR boundClass = 0;
    psdGetAttrs(PGA_INTERFACE, interface, IFA_Binding, &binding, IFA_BindingClass, &boundClass,
                TAG_DONE);
    if (binding == 0 || boundClass == 0) {
        return nullptr;
    }
    CONST_STRPTR name = reinterpret_cast<Library*>(boundClass)->lib_Node.ln_Name;
    return name != nullptr && Stricmp(name, PSD_USBMIDI_CLASS) == 0 ? name : nullptr;
}

bool ClusterTaken(const Slots& slots, LONG upTo, CONST_STRPTR cluster)
{
    for (LONG slot = 0; slot < upTo; ++slot) {
        if (std::strcmp(slots.cluster[slot], cluster) == 0) {
            return true;
        }
    }
    return false;
}

void Clear(const Slots& slots, LONG slot)
{
    for (STRPTR* field :
         {slots.product, slots.manufacturer, slots.vendor, slots.cls, slots.cluster}) {
        field[slot][0] = '\0';
    }
}

// The device's slot is the next free one, unless its cluster is taken.
void FillSlot(const Slots& slots, const DeviceStrings& device, CONST_STRPTR className)
{
    const LONG slot = *slots.count;
    CopyBounded(slots.cls[slot], className, kUsbMidiStringSize);
    CopyBounded(slots.product[slot], Text(device.product), kUsbMidiStringSize);
    CopyBounded(slots.manufacturer[slot], Text(device.manufacturer), kUsbMidiStringSize);
    CopyBounded(slots.vendor[slot],
                psdNumberName(PGA_DEVICE, static_cast<ULONG>(device.vendorId), kUnknownVendor),
                kUsbMidiStringSize);
    CamdUsbClusterName(slots.product[slot], slots.cluster[slot], kUsbMidiStringSize);
    if (ClusterTaken(slots, slot, slots.cluster[slot])) {
        Clear(slots, slot);
        return;
    }
    *slots.count = slot + 1;
}

// Every interface of every configuration is visited; only the first MIDI one of the
// device fills a slot.
void ScanDevice(const Slots& slots, PsdDevice* device)
{
    DeviceStrings strings;
    psdGetAttrs(PGA_DEVICE, device, DA_ConfigList, &strings.configs, DA_VendorID, &strings.vendorId,
                DA_Manufacturer, &strings.manufacturer, DA_ProductName, &strings.product, TAG_DONE);
    auto* configs = reinterpret_cast<List*>(strings.configs);
    bool filled = false;
    for (Node* config = configs != nullptr ? configs->lh_Head : nullptr;
         config != nullptr && config->ln_Succ != nullptr; config = config->ln_Succ) {
        IPTR list = 0;
        psdGetAttrs(PGA_CONFIG, config, CA_InterfaceList, &list, TAG_DONE);
        auto* interfaces = reinterpret_cast<List*>(list);
        for (Node* interface = interfaces != nullptr ? interfaces->lh_Head : nullptr;
             interface != nullptr && interface->ln_Succ != nullptr;
             interface = interface->ln_Succ) {
            CONST_STRPTR className = MidiClassOf(interface);
            if (className == nullptr || *slots.count > kLastSlot || filled) {
                continue;
            }
            // A device whose cluster is taken stays out with all its interfaces.
            FillSlot(slots, strings, className);
            filled = true;
        }
    }
}

} // namespace

LONG ScanUsbMidiDevices(STRPTR* product, STRPTR* manufacturer, STRPTR* vendor, STRPTR* cls,
                        STRPTR* cluster, LONG* count)
{
    Library* poseidon = OpenLibrary(POSEIDONNAME, kPoseidonVersion);
    if (poseidon == nullptr) {
        return 0;
    }
    const Slots slots = {product, manufacturer, vendor, cls, cluster, count};
    psdLockReadStack();
    for (PsdDevice* device = psdNextDevice(nullptr); device != nullptr;
         device = psdNextDevice(device)) {
        psdLockReadDevice(device);
        ScanDevice(slots, device);
        psdUnlockDevice(device);
    }
    psdUnlockStack();
    CloseLibrary(poseidon);
    return 0;
}
