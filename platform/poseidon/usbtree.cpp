// The USB devices as sysfs shows them: bus/usb/devices/ holds one entry per device
// ("usb1" for a root hub, "1-2.3" for a device behind ports 2 and 3) and one per
// interface of the active configuration ("1-2.3:1.0": configuration 1, interface 0;
// a root hub's interfaces are "1-0:1.0"). Every file is read bounded; an entry that
// cannot be read or makes no sense is left out.
#include "usbtree.h"

#include "usbids.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

namespace poseidon_private {

namespace {

namespace fs = std::filesystem;

// More than any attribute file holds that we read; the rest is not read at all.
constexpr std::size_t kReadMax = 1024;
// The interface class and subclass that IsUsbMidiInterface requires, and the driver name it
// compares with the name read from the interface's driver link.
constexpr int kAudioClass = 1;
constexpr int kMidiStreamingSubClass = 3;
constexpr const char* kUsbAudioDriver = "snd-usb-audio";

// Reads at most kReadMax bytes, looping because read may return fewer than asked, and stops at end
// of file or on an error while keeping what already arrived. Trailing newlines and carriage
// returns are dropped, so "046d\n" gives "046d". NULL only when the file cannot be opened.
std::optional<std::string> ReadBounded(const fs::path& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text(kReadMax, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = read(fd, text.data() + filled, text.size() - filled);
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    close(fd);
    text.resize(filled);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// An empty file still gives a present, empty string, which sets the has-flags in ReadDevice.
std::optional<std::string> ReadString(const fs::path& path)
{
    std::optional<std::string> text = ReadBounded(path);
    if (text) {
        *text = PrintablePrefix(*text, kUsbStringMax);
    }
    return text;
}

// A hexadecimal number of at most `digits` digits, as sysfs writes them.
std::optional<unsigned> ReadHex(const fs::path& path, std::size_t digits)
{
    std::optional<std::string> text = ReadBounded(path);
    // Refusing a text longer than `digits` keeps the value bounded: four digits give at most
    // 0xFFFF, far below any unsigned overflow.
    if (!text || text->empty() || text->size() > digits) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : *text) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // For "046d" the value runs 0, 4, 70, 1133.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// Digits only, of a sensible size.
std::optional<int> Number(const std::string& text)
{
    // Six digits at most keeps atoi within int range (999999), and a sign, a space or an empty
    // text gives no number, so "+1" and "" are refused.
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::atoi(text.c_str());
}

// Where a device sorts: its bus, then the ports on the way to it (a root hub has none).
struct DeviceKey {
    int bus = 0;
    std::vector<int> ports;
    // The defaulted comparison orders by bus, then by the port list element by element, so "usb1"
    // (no ports) sorts before "1-1", and "1-2" before "1-2.3" before "1-3".
    auto operator<=>(const DeviceKey&) const = default;
};

std::optional<DeviceKey> KeyOfDevice(const std::string& name)
{
    DeviceKey key;
    // A root hub's name "usbN" carries only its bus number.
    if (name.rfind("usb", 0) == 0) {
        std::optional<int> bus = Number(name.substr(3));
        if (!bus) {
            return std::nullopt;
        }
        key.bus = *bus;
        return key;
    }
    // Otherwise the name is "bus-port.port…": "1-2.3" gives bus 1 and ports {2, 3}; with no dash
    // the whole name is rejected below.
    const std::size_t dash = name.find('-');
    std::optional<int> bus = Number(name.substr(0, dash));
    if (dash == std::string::npos || !bus) {
        return std::nullopt;
    }
    key.bus = *bus;
    std::size_t from = dash + 1;
    for (;;) {
        const std::size_t dot = name.find('.', from);
        // With no dot left, dot - from takes the rest of the name. An empty part, as in "1-2..3",
        // fails Number, and port 0 is refused.
        std::optional<int> port = Number(name.substr(from, dot - from));
        if (!port || *port == 0) {
            return std::nullopt;
        }
        key.ports.push_back(*port);
        if (dot == std::string::npos) {
            return key;
        }
        from = dot + 1;
    }
}

// "1-2.3:1.0" gives the device "1-2.3", configuration 1 and interface 0; "1-0:1.0"
// belongs to the root hub "usb1".
bool SplitInterfaceName(const std::string& name, std::string& device, int& config, int& number)
{
    // A name without a colon is no interface, so ReadUsbDevices then tries it as a device.
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    device = name.substr(0, colon);
    const std::size_t dot = name.find('.', colon);
    // The configuration lies between the colon and the first dot after it; both numbers must be
    // plain digits, so "1-2:1" without a dot is refused.
    std::optional<int> c = Number(name.substr(colon + 1, dot - colon - 1));
    std::optional<int> n = dot == std::string::npos ? std::nullopt : Number(name.substr(dot + 1));
    if (!c || !n) {
        return false;
    }
    config = *c;
    number = *n;
    const std::size_t dash = device.find('-');
    // A device part ending in "-0" is a root hub's interface and is renamed to the hub's own name
    // so it joins that device: "1-0:1.0" gives "usb1".
    if (dash != std::string::npos && device.substr(dash + 1) == "0") {
        device = "usb" + device.substr(0, dash);
    }
    return true;
}

// The driver's name is the last part of where the "driver" link points; no link, as when no driver
// is bound, gives an empty name.
std::string DriverOf(const fs::path& dir)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(dir / "driver", error);
    return error ? std::string() : PrintablePrefix(target.filename().string(), kUsbStringMax);
}

// Lists the interface's "sound" folder for "cardN" entries and keeps the lowest N, so card1 and
// card0 give 0. -1 when the folder is missing or holds none; an error while listing ends the scan
// with what was found so far.
int CardOfInterface(const fs::path& dir)
{
    std::error_code error;
    int card = -1;
    for (fs::directory_iterator it(dir / "sound", error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("card", 0) == 0) {
            if (std::optional<int> n = Number(name.substr(4)); n && (card < 0 || *n < card)) {
                card = *n;
            }
        }
    }
    return card;
}

UsbInterfaceInfo ReadInterface(const fs::path& dir, int config, int number)
{
    UsbInterfaceInfo info;
    info.config = config;
    info.number = number;
    // A missing or unreadable class or subclass becomes -1, which never matches kAudioClass or
    // kMidiStreamingSubClass.
    info.cls = static_cast<int>(ReadHex(dir / "bInterfaceClass", 2).value_or(-1));
    info.subClass = static_cast<int>(ReadHex(dir / "bInterfaceSubClass", 2).value_or(-1));
    info.driver = DriverOf(dir);
    info.card = CardOfInterface(dir);
    return info;
}

// An entry without a readable idVendor is not taken as a device; a missing idProduct reads as 0.
// The has-flags tell an absent string from an empty one, so the name lookups fall back to the USB
// ID list only when the device gives no string at all.
std::optional<UsbDeviceInfo> ReadDevice(const fs::path& dir, const std::string& name)
{
    std::optional<unsigned> vendor = ReadHex(dir / "idVendor", 4);
    if (!vendor) {
        return std::nullopt;
    }
    UsbDeviceInfo info;
    info.name = name;
    info.vendorId = *vendor;
    info.productId = ReadHex(dir / "idProduct", 4).value_or(0);
    if (std::optional<std::string> text = ReadString(dir / "manufacturer")) {
        info.hasManufacturer = true;
        info.manufacturer = *text;
    }
    if (std::optional<std::string> text = ReadString(dir / "product")) {
        info.hasProduct = true;
        info.product = *text;
    }
    return info;
}

// The length of the UTF-8 sequence that starts with `lead`; 0 for a byte that
// cannot start one.
std::size_t SequenceLength(unsigned char lead)
{
    // 0xC0, 0xC1 and 0xF5 upward give 0, like continuation bytes 0x80 to 0xBF, as none of them
    // starts a valid sequence.
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

} // namespace

int HexDigit(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

std::string SysfsRoot()
{
    const char* root = std::getenv("HARMOREL_SYSFS");
    return root != nullptr && *root != '\0' ? root : "/sys";
}

std::vector<UsbDeviceInfo> ReadUsbDevices(const std::string& sysfsRoot)
{
    // Interfaces are put aside during the listing because a device's folder may come after its
    // interfaces; they are attached once every device is known. `keys` maps a kernel name to its
    // sort key, and `devices`, keyed by DeviceKey, yields bus and port order.
    const fs::path folder = fs::path(sysfsRoot) / "bus" / "usb" / "devices";
    std::map<DeviceKey, UsbDeviceInfo> devices;
    std::map<std::string, DeviceKey> keys;
    std::vector<std::pair<std::string, UsbInterfaceInfo>> interfaces;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::string device;
        int config = 0;
        int number = 0;
        if (SplitInterfaceName(name, device, config, number)) {
            interfaces.emplace_back(device, ReadInterface(it->path(), config, number));
        } else if (std::optional<DeviceKey> key = KeyOfDevice(name)) {
            if (std::optional<UsbDeviceInfo> info = ReadDevice(it->path(), name)) {
                keys[name] = *key;
                devices[*key] = std::move(*info);
            }
        }
    }
    // An interface whose device was left out, or whose name matches no listed device, is dropped
    // here.
    for (auto& [device, interface] : interfaces) {
        if (auto key = keys.find(device); key != keys.end()) {
            devices[key->second].interfaces.push_back(std::move(interface));
        }
    }
    std::vector<UsbDeviceInfo> list;
    for (auto& [key, info] : devices) {
        // Sorting by configuration, then number gives the order the header promises, whatever
        // order the folder listing had.
        std::sort(info.interfaces.begin(), info.interfaces.end(),
                  [](const UsbInterfaceInfo& a, const UsbInterfaceInfo& b) {
                      return std::pair(a.config, a.number) < std::pair(b.config, b.number);
                  });
        list.push_back(std::move(info));
    }
    return list;
}

// All three must hold: a MIDI streaming interface bound to another driver, or to none, does not
// count.
bool IsUsbMidiInterface(const UsbInterfaceInfo& interface)
{
    return interface.cls == kAudioClass && interface.subClass == kMidiStreamingSubClass &&
           interface.driver == kUsbAudioDriver;
}

// Interfaces are already sorted, so this is the card on the lowest configuration and interface
// number that has one; -1 when none does.
int CardOf(const UsbDeviceInfo& device)
{
    for (const UsbInterfaceInfo& interface : device.interfaces) {
        if (interface.card >= 0) {
            return interface.card;
        }
    }
    return -1;
}

std::string ProductNameOf(const UsbDeviceInfo& device)
{
    if (device.hasProduct) {
        return device.product;
    }
    // When the ID list has no entry either, the name is empty.
    const char* known = UsbProductName(device.vendorId, device.productId);
    return known != nullptr ? known : "";
}

std::string ManufacturerNameOf(const UsbDeviceInfo& device)
{
    if (device.hasManufacturer) {
        return device.manufacturer;
    }
    const char* known = UsbVendorName(device.vendorId);
    return known != nullptr ? known : "";
}

// Walks the text one UTF-8 sequence at a time. A bad lead byte, or a lead whose continuation bytes
// are missing, drops only that one byte, and the bytes after it are tried again as leads. Stops
// before the first character that would pass maxBytes: with 253 bytes kept and maxBytes 255, a
// 3-byte character ends the text.
std::string PrintablePrefix(const std::string& text, std::size_t maxBytes)
{
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = SequenceLength(lead);
        for (std::size_t k = 1; k < length; ++k) {
            // Past the end reads as 0, which is no continuation byte, so a sequence cut off by the
            // end of the text is dropped.
            const auto next = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            if ((next & 0xC0) != 0x80) {
                length = 0;
            }
        }
        if (length == 0) {
            ++i; // a stray byte of no character
            continue;
        }
        // Control characters (below 0x20, and 0x7F) are skipped and take no room in maxBytes.
        const bool control = length == 1 && (lead < 0x20 || lead == 0x7F);
        if (!control) {
            if (kept.size() + length > maxBytes) {
                break;
            }
            kept.append(text, i, length);
        }
        i += length;
    }
    return kept;
}

} // namespace poseidon_private
