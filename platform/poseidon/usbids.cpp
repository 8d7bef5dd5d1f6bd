// The usb.ids list: "vvvv  Vendor" lines, each followed by "\tpppp  Product" lines;
// the sections after the vendors (classes, languages, ...) are not read.
#include "usbids.h"

#include "usbtree.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace poseidon_private {

namespace {

// Looks up USB vendor and product names in a usb.ids list: the file named by HARMOREL_USB_IDS,
// else the first of these places that opens. Each path's list is parsed once, on first use, into
// maps keyed by ID, and kept for the rest of the process.
constexpr const char* kListPlaces[] = {"/usr/share/hwdata/usb.ids", "/usr/share/misc/usb.ids",
                                       "/var/lib/usbutils/usb.ids"};

struct UsbIds {
    std::map<unsigned, std::string> vendors;
    // For example, vendor 0x1234 and product 0x5678 give the key 0x12345678.
    std::map<unsigned long, std::string> products; // vendor << 16 | product
};

bool ParseId(const std::string& line, std::size_t at, unsigned& id)
{
    // The line must hold four hex digits followed by two spaces: "abcd  Name" read at 0 gives
    // 0xabcd, and the name starts at offset 6.
    if (line.size() < at + 6 || line[at + 4] != ' ' || line[at + 5] != ' ') {
        return false;
    }
    id = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = line[i];
        const int digit = HexDigit(c);
        if (digit < 0) {
            return false;
        }
        id = id * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

std::string NameAfter(const std::string& line, std::size_t at)
{
    return PrintablePrefix(line.substr(at + 6), kUsbStringMax);
}

void Read(const std::string& path, UsbIds& ids)
{
    std::ifstream in(path);
    std::string line;
    bool inVendor = false;
    unsigned vendor = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        unsigned id = 0;
        if (line[0] == '\t') {
            // Lines indented by two tabs sit under a product and are skipped. emplace keeps the
            // first name when an ID appears twice.
            if (inVendor && line.size() > 1 && line[1] != '\t' && ParseId(line, 1, id)) {
                ids.products.emplace((static_cast<unsigned long>(vendor) << 16) | id,
                                     NameAfter(line, 1));
            }
        } else if (ParseId(line, 0, id)) {
            inVendor = true;
            vendor = id;
            ids.vendors.emplace(id, NameAfter(line, 0));
        } else {
            // Any other unindented line, such as a section heading, ends the vendor, so the
            // indented lines after it are not taken as products.
            inVendor = false;
        }
    }
}

std::string ListPath()
{
    const char* chosen = std::getenv("HARMOREL_USB_IDS");
    // A set variable is used even when its file cannot be opened, and then the lists are empty.
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    for (const char* place : kListPlaces) {
        if (std::ifstream(place).good()) {
            return place;
        }
    }
    return {};
}

// Each list read stays for the rest of the process, so the names handed out do too.
const UsbIds& Ids()
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<UsbIds>> lists;
    // The path is found on every call, so a change to the variable switches to another list. An
    // empty path maps to an empty list.
    const std::string path = ListPath();
    std::lock_guard guard(lock);
    std::unique_ptr<UsbIds>& ids = lists[path];
    if (ids == nullptr) {
        ids = std::make_unique<UsbIds>();
        if (!path.empty()) {
            Read(path, *ids);
        }
    }
    return *ids;
}

} // namespace

// NULL when the list has no name for this vendor.
const char* UsbVendorName(unsigned vendorId)
{
    const UsbIds& ids = Ids();
    auto found = ids.vendors.find(vendorId);
    return found != ids.vendors.end() ? found->second.c_str() : nullptr;
}

const char* UsbProductName(unsigned vendorId, unsigned productId)
{
    const UsbIds& ids = Ids();
    auto found = ids.products.find((static_cast<unsigned long>(vendorId) << 16) | productId);
    return found != ids.products.end() ? found->second.c_str() : nullptr;
}

} // namespace poseidon_private
