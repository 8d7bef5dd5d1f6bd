/*
 * Builds a throwaway sysfs-like tree of USB devices in a temporary folder for tests. Constructing
 * a Tree makes the folder, lays down bus/usb/devices, bus/usb/drivers and a usb.ids file, and only
 * then sets the two environment variables, so they never name a tree that is not there yet. Add
 * then writes one folder per device and one per interface, holding the attribute files, driver
 * link and sound card folder. MidiDevice fills in a Device for the common USB MIDI case.
 */
#include "usb_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace usbfixture {

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& text)
{
    // The temporary stream writes the text and closes at the end of the statement, replacing any
    // earlier content.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Hex(unsigned value, int digits)
{
    char text[16];
    // Zero-padded lower-case hex with a trailing newline, as sysfs attribute files read:
    // Hex(0x1a86, 4) gives "1a86\n" and Hex(1, 2) gives "01\n".
    std::snprintf(text, sizeof text, "%0*x\n", digits, value);
    return text;
}

constexpr const char* kUsbIds = "# a list made for the tests\n"
                                "0ccd  Fixture Audio\n"
                                "1a86  Fixture Instruments\n"
                                "\t0001  Fixture Pad\n"
                                "\t\t00  an interface line\n"
                                "C 01  Audio\n"
                                "\t03  MIDI Streaming\n";

} // namespace

Device MidiDevice(const std::string& name, const std::string& product, int card, unsigned vendor)
{
    Device device;
    device.name = name;
    device.vendor = vendor;
    // Every device made here gets this same product id, whatever vendor is passed.
    device.product = 0x7001;
    device.manufacturer = "Maker of " + product;
    device.productName = product;
    device.interfaces = {{1, 0, 1, 1, "snd-usb-audio", card}, {1, 1, 1, 3, "snd-usb-audio", -1}};
    return device;
}

// Members start in declaration order, so Create runs on root_ before either ScopedEnv is set up;
// created_ only gives that call a place in the initializer list.
Tree::Tree()
    : root_(folder_.Path()), created_(Create(root_)), sysfs_("HARMOREL_SYSFS", root_),
      ids_("HARMOREL_USB_IDS", root_ + "/usb.ids")
{
}

bool Tree::Create(const std::string& root)
{
    // The drivers folder is where the interfaces' driver links point.
    fs::create_directories(fs::path(root) / "bus/usb/devices");
    fs::create_directories(fs::path(root) / "bus/usb/drivers");
    Write(fs::path(root) / "usb.ids", kUsbIds);
    return true;
}

std::string Tree::EntryPath(const std::string& name) const
{
    return root_ + "/bus/usb/devices/" + name;
}

void Tree::Add(const Device& device)
{
    const fs::path dir = EntryPath(device.name);
    fs::create_directories(dir);
    Write(dir / "idVendor", Hex(device.vendor, 4));
    Write(dir / "idProduct", Hex(device.product, 4));
    if (device.manufacturer) {
        Write(dir / "manufacturer", *device.manufacturer + "\n");
    }
    if (device.productName) {
        Write(dir / "product", *device.productName + "\n");
    }
    // A root hub's interfaces are named after bus and port 0.
    std::string prefix = device.name;
    // A prefix test: "usb1" becomes "1-0", giving interface entries such as "1-0:1.0", while "1-2"
    // stays as it is.
    if (prefix.rfind("usb", 0) == 0) {
        prefix = prefix.substr(3) + "-0";
    }
    for (const Interface& interface : device.interfaces) {
        const fs::path entry = EntryPath(prefix + ":" + std::to_string(interface.config) + "." +
                                         std::to_string(interface.number));
        fs::create_directories(entry);
        Write(entry / "bInterfaceClass", Hex(static_cast<unsigned>(interface.cls), 2));
        Write(entry / "bInterfaceSubClass", Hex(static_cast<unsigned>(interface.subClass), 2));
        if (!interface.driver.empty()) {
            // The relative target climbs four levels from the interface folder to the root, then
            // goes down into bus/usb/drivers/<driver>.
            fs::create_directory_symlink("../../../../bus/usb/drivers/" + interface.driver,
                                         entry / "driver");
        }
        if (interface.card >= 0) {
            // Card 2 gives an empty sound/card2 folder; only the folder's presence is written.
            fs::create_directories(entry / "sound" / ("card" + std::to_string(interface.card)));
        }
    }
}

} // namespace usbfixture
