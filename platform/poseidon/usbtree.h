// What the kernel's device tree says about the USB devices: read from sysfs below
// HARMOREL_SYSFS (default /sys). Only the layer includes this header.
#pragma once

#include <string>
#include <vector>

namespace poseidon_private {

// The longest string kept of a device's own strings, in bytes.
constexpr std::size_t kUsbStringMax = 255;

struct UsbInterfaceInfo {
    int config = 0;
    int number = 0;
    int cls = -1;
    int subClass = -1;
    std::string driver; // the bound kernel driver; empty when none is bound
    int card = -1;      // the sound card registered on this interface
};

struct UsbDeviceInfo {
    std::string name; // the kernel's name: "usb1", "1-2.3"
    unsigned vendorId = 0;
    unsigned productId = 0;
    bool hasManufacturer = false;
    bool hasProduct = false;
    std::string manufacturer; // bounded, printable
    std::string product;
    std::vector<UsbInterfaceInfo> interfaces; // by configuration, then number
};

// The root of the tree: HARMOREL_SYSFS when set and not empty, else "/sys".
std::string SysfsRoot();
// The devices in bus and port order; unreadable or odd entries are left out.
std::vector<UsbDeviceInfo> ReadUsbDevices(const std::string& sysfsRoot);

// Whether an interface is USB MIDI streaming taken by the kernel's USB audio driver.
bool IsUsbMidiInterface(const UsbInterfaceInfo& interface);
// The sound card of a device: the first card registered on one of its interfaces.
int CardOf(const UsbDeviceInfo& device);
// The names a reader sees: the device's own strings, else the system's USB IDs.
std::string ProductNameOf(const UsbDeviceInfo& device);
std::string ManufacturerNameOf(const UsbDeviceInfo& device);

// The value of a hexadecimal digit; -1 for any other character.
int HexDigit(char c);

// A text made safe to show: control characters left out, at most `maxBytes` bytes,
// never cut inside a UTF-8 sequence.
std::string PrintablePrefix(const std::string& text, std::size_t maxBytes);

} // namespace poseidon_private
