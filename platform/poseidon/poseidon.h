// poseidon.library: the USB devices of the machine with their configurations and
// interfaces, read from the kernel's device tree. A reader takes the stack's read
// lock, walks the devices and reads their attributes; every record and string it
// gets stays valid until it releases the lock.
#pragma once

#include <exec/exec.h>
#include <utility/tagitem.h>

constexpr CONST_STRPTR POSEIDONNAME = "poseidon.library";

// Record types of psdGetAttrs.
constexpr ULONG PGA_DEVICE = 4;
constexpr ULONG PGA_CONFIG = 5;
constexpr ULONG PGA_INTERFACE = 6;

// Device attributes; each tag's value points to an IPTR that receives the value.
constexpr Tag DA_VendorID = 0x80000043;     // ULONG
constexpr Tag DA_Manufacturer = 0x80000045; // STRPTR, "" when the device names none
constexpr Tag DA_ProductName = 0x80000046;  // STRPTR, "" when the device names none
constexpr Tag DA_ConfigList = 0x8000004A;   // List*: the configurations
constexpr Tag DA_ProductID = 0x8000F001;    // ULONG
// Configuration attributes.
constexpr Tag CA_InterfaceList = 0x80000037; // List*: the interfaces
constexpr Tag CA_ConfigNum = 0x8000F101;     // ULONG
// Interface attributes.
constexpr Tag IFA_Binding = 0x8000127E;      // BOOL: a class driver is bound
constexpr Tag IFA_BindingClass = 0x80001280; // Library*: its node name is the driver's name
constexpr Tag IFA_InterfaceNum = 0x8000F201; // ULONG
constexpr Tag IFA_Class = 0x8000F202;        // ULONG: the USB interface class
constexpr Tag IFA_SubClass = 0x8000F203;     // ULONG

// The class driver reported for a USB MIDI streaming interface (class 1, subclass 3)
// that the kernel's USB audio driver has taken.
constexpr CONST_STRPTR PSD_USBMIDI_CLASS = "camdusbmidi.class";

// Records; each begins with its Node, so the lists can be walked as exec lists.
struct PsdDevice;

// The read lock on the stack. The first reader reads the device tree anew.
void psdLockReadStack();
void psdUnlockStack();
// The device after `previous` (NULL: the first); NULL after the last, or without the
// read lock.
PsdDevice* psdNextDevice(PsdDevice* previous);
void psdLockReadDevice(PsdDevice* device);
void psdUnlockDevice(PsdDevice* device);
// Reads the attributes of a record of `type`; the number of attributes read.
LONG psdGetAttrsA(ULONG type, APTR object, const TagItem* tags);
// The name of a number of `type` (PGA_DEVICE: a vendor ID) from the system's list of
// USB IDs; `defaultText` when it has none.
CONST_STRPTR psdNumberName(ULONG type, ULONG number, CONST_STRPTR defaultText);

template <typename... Args> LONG psdGetAttrs(ULONG type, APTR object, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return psdGetAttrsA(type, object, reinterpret_cast<const TagItem*>(list));
}
