// poseidon.library over a snapshot of the device tree. The first reader to take the
// stack's read lock reads the tree anew; the snapshot stays unchanged while any
// reader holds the lock, so the records and strings handed out stay valid as long.
#include "poseidon.h"

#include "usbids.h"
#include "usbtree.h"

#include <list>
#include <memory>
#include <mutex>
#include <utility/utility.h>

using namespace poseidon_private;

// Builds a snapshot of the USB devices as exec-style lists that a reader can walk: devices, their
// configurations, and the interfaces under each configuration, with each record holding a pointer
// to the strings and the Library node it hands out. The first psdLockReadStack call reads the tree
// under the stack mutex. psdNextDevice then walks the devices, and psdGetAttrsA reads fields from
// whichever record type the caller names. Records sit in std::list, so adding one never moves the
// others, and the Node links and name pointers stay valid.
struct PsdInterface {
    Node node;
    BOOL bound = FALSE;
    Library boundClass;
    std::string className;
    UsbInterfaceInfo info;
};

struct PsdConfig {
    Node node;
    ULONG number = 0;
    List interfaces;
    std::list<PsdInterface> records; // own the nodes of `interfaces`
};

struct PsdDevice {
    Node node;
    UsbDeviceInfo info;
    std::string product;
    std::string manufacturer;
    List configs;
    std::list<PsdConfig> records;
};

namespace {

struct Snapshot {
    std::list<PsdDevice> devices;
};

struct Stack {
    std::mutex lock;
    int readers = 0;
    std::unique_ptr<Snapshot> snapshot;
};

Stack& TheStack()
{
    // A reset by psdLockReadStack takes place only when no reader holds pointers.
    static Stack* stack = new Stack; // outlives readers that run during exit
    return *stack;
}

// The usual exec sentinel layout: lh_Head points at the lh_Tail field, which holds NULL, so a walk
// ends at the node whose ln_Succ is NULL.
void NewList(List& list)
{
    list.lh_Head = reinterpret_cast<Node*>(&list.lh_Tail);
    list.lh_Tail = nullptr;
    list.lh_TailPred = reinterpret_cast<Node*>(&list.lh_Head);
}

void AddTail(List& list, Node& node)
{
    node.ln_Succ = reinterpret_cast<Node*>(&list.lh_Tail);
    node.ln_Pred = list.lh_TailPred;
    list.lh_TailPred->ln_Succ = &node;
    list.lh_TailPred = &node;
}

// An interface reports the class driver that serves it; USB MIDI streaming taken by
// the kernel's audio driver is served by the CAMD MIDI class.
void Bind(PsdInterface& record)
{
    // boundClass's node name points into className, so className must not change after this while
    // the record is handed out.
    record.className = IsUsbMidiInterface(record.info) ? PSD_USBMIDI_CLASS : record.info.driver;
    // bound depends only on whether the kernel reported a driver, even when className names the
    // MIDI class.
    record.bound = record.info.driver.empty() ? FALSE : TRUE;
    record.boundClass.lib_Node.ln_Name = record.className.data();
}

// Interfaces that come one after another with the same config number share one configuration. A
// number that comes back later starts a new one: configs 1, 1, 2, 1 give three configurations,
// numbered 1, 2 and 1.
void Build(PsdDevice& device)
{
    device.product = ProductNameOf(device.info);
    device.manufacturer = ManufacturerNameOf(device.info);
    NewList(device.configs);
    PsdConfig* config = nullptr;
    for (const UsbInterfaceInfo& info : device.info.interfaces) {
        if (config == nullptr || config->number != static_cast<ULONG>(info.config)) {
            config = &device.records.emplace_back();
            config->number = static_cast<ULONG>(info.config);
            NewList(config->interfaces);
            AddTail(device.configs, config->node);
        }
        PsdInterface& record = config->records.emplace_back();
        record.info = info;
        Bind(record);
        AddTail(config->interfaces, record.node);
    }
}

std::unique_ptr<Snapshot> ReadSnapshot()
{
    auto snapshot = std::make_unique<Snapshot>();
    for (UsbDeviceInfo& info : ReadUsbDevices(SysfsRoot())) {
        PsdDevice& device = snapshot->devices.emplace_back();
        device.info = std::move(info);
        Build(device);
    }
    return snapshot;
}

void Store(const TagItem* tag, IPTR value)
{
    // A tag with no destination stores nothing, but its attribute still counts as read.
    if (tag->ti_Data != 0) {
        *reinterpret_cast<IPTR*>(tag->ti_Data) = value;
    }
}

// The pointer is into a string the record owns, so it lives as long as the snapshot.
IPTR Text(const std::string& text)
{
    return reinterpret_cast<IPTR>(text.c_str());
}

bool DeviceAttr(PsdDevice* device, const TagItem* tag)
{
    switch (tag->ti_Tag) {
    case DA_VendorID:
        Store(tag, device->info.vendorId);
        return true;
    case DA_ProductID:
        Store(tag, device->info.productId);
        return true;
    case DA_Manufacturer:
        Store(tag, Text(device->manufacturer));
        return true;
    case DA_ProductName:
        Store(tag, Text(device->product));
        return true;
    case DA_ConfigList:
        Store(tag, reinterpret_cast<IPTR>(&device->configs));
        return true;
    default:
        return false;
    }
}

bool ConfigAttr(PsdConfig* config, const TagItem* tag)
{
    switch (tag->ti_Tag) {
    case CA_InterfaceList:
        Store(tag, reinterpret_cast<IPTR>(&config->interfaces));
        return true;
    case CA_ConfigNum:
        Store(tag, config->number);
        return true;
    default:
        return false;
    }
}

bool InterfaceAttr(PsdInterface* interface, const TagItem* tag)
{
    switch (tag->ti_Tag) {
    case IFA_Binding:
        Store(tag, static_cast<IPTR>(interface->bound));
        return true;
    case IFA_BindingClass:
        // Unbound interfaces give 0 rather than a node whose name is empty.
        Store(tag, interface->bound ? reinterpret_cast<IPTR>(&interface->boundClass) : 0);
        return true;
    case IFA_InterfaceNum:
        Store(tag, static_cast<IPTR>(interface->info.number));
        return true;
    case IFA_Class:
        Store(tag, static_cast<IPTR>(interface->info.cls));
        return true;
    case IFA_SubClass:
        Store(tag, static_cast<IPTR>(interface->info.subClass));
        return true;
    default:
        return false;
    }
}

} // namespace

void psdLockReadStack()
{
    Stack& stack = TheStack();
    std::lock_guard guard(stack.lock);
    // Only the first reader rebuilds the snapshot, under the mutex, so other callers wait for it
    // to finish. Later readers share the same snapshot.
    if (stack.readers++ == 0) {
        stack.snapshot = ReadSnapshot();
    }
}

void psdUnlockStack()
{
    Stack& stack = TheStack();
    std::lock_guard guard(stack.lock);
    // An unmatched unlock leaves the count at zero. The snapshot stays until the next first reader
    // replaces it.
    if (stack.readers > 0) {
        --stack.readers;
    }
}

PsdDevice* psdNextDevice(PsdDevice* previous)
{
    Stack& stack = TheStack();
    std::lock_guard guard(stack.lock);
    if (stack.readers == 0 || stack.snapshot == nullptr) {
        return nullptr;
    }
    std::list<PsdDevice>& devices = stack.snapshot->devices;
    if (previous == nullptr) {
        return devices.empty() ? nullptr : &devices.front();
    }
    // A `previous` that is not in the current snapshot gives NULL, just as the end of the list
    // does.
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (&*it == previous) {
            ++it;
            return it != devices.end() ? &*it : nullptr;
        }
    }
    return nullptr;
}

// The records of a snapshot never change while it is read, so a device needs no
// lock of its own; the calls stay for the readers' sake.
void psdLockReadDevice(PsdDevice* device) {}

void psdUnlockDevice(PsdDevice* device) {}

LONG psdGetAttrsA(ULONG type, APTR object, const TagItem* tags)
{
    if (object == nullptr) {
        return 0;
    }
    LONG count = 0;
    // NextTagItem takes a pointer to a non-const pointer and steps over the control tags of the
    // list.
    auto* walk = const_cast<TagItem*>(tags);
    while (TagItem* tag = NextTagItem(&walk)) {
        bool read = false;
        if (type == PGA_DEVICE) {
            read = DeviceAttr(static_cast<PsdDevice*>(object), tag);
        } else if (type == PGA_CONFIG) {
            read = ConfigAttr(static_cast<PsdConfig*>(object), tag);
        } else if (type == PGA_INTERFACE) {
            read = InterfaceAttr(static_cast<PsdInterface*>(object), tag);
        }
        // Tags unknown for `type`, and every tag when `type` is none of the three, add nothing to
        // the count.
        count += read ? 1 : 0;
    }
    return count;
}

CONST_STRPTR psdNumberName(ULONG type, ULONG number, CONST_STRPTR defaultText)
{
    // Vendor IDs are 16 bits, so a larger number cannot be in the list.
    if (type != PGA_DEVICE || number > 0xFFFF) {
        return defaultText;
    }
    const char* name = UsbVendorName(number);
    return name != nullptr ? name : defaultText;
}
