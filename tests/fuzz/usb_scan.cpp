// The USB MIDI scan over a device tree the input makes: each line of the input is a
// device, its fields split by '|': the kernel's name, then the contents of idVendor,
// product, manufacturer, bInterfaceClass and bInterfaceSubClass, and the bound
// driver's name. Every string of the table must stay within its block.
//
// Its line in tests/fuzz/CMakeLists.txt (cmake/Fuzz.cmake):
//   harmorel_fuzz_target(usb_scan SOURCES usb_scan.cpp LIBS harmorel_studio)
#include "fuzz.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exec/exec.h>
#include <filesystem>
#include <studio/usbmidi/usbmidi.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxDevices = 12;
constexpr std::size_t kMaxNameLength = 16;

void MakeSeeds(const std::string& folder)
{
    fuzz::WriteSeeds(
        folder,
        {
            {"keyboard", "1-1|1a86|Keyboard 49|Maker|01|03|snd-usb-audio"},
            {"two", "1-1|1a86|Keys|M|01|03|snd-usb-audio\n1-2|0ccd|Pads|N|01|03|snd-usb-audio"},
            {"same-name",
             "1-1|1a86|Twin|M|01|03|snd-usb-audio\n1-2|1a86|Twin|M|01|03|snd-usb-audio"},
            {"hub-and-mouse", "usb1|1d6b|Host|Linux|09|00|hub\n1-3|046d|Mouse|L|03|01|usbhid"},
            {"odd-strings", "1-1|1a86|Esc\x1b"
                            "c\x01\xff\xfe|\xc3\xa9\xc3|01|03|snd-usb-audio"},
            {"odd-numbers", "1-1|zz|P|M|1000|-3|snd-usb-audio\n1-x|1a86|Q|M|01|03|"},
            {"many", "1-1|1|A|a|01|03|snd-usb-audio\n1-2|2|B|b|01|03|snd-usb-audio\n"
                     "1-3|3|C|c|01|03|snd-usb-audio\n1-4|4|D|d|01|03|snd-usb-audio\n"
                     "1-5|5|E|e|01|03|snd-usb-audio\n1-6|6|F|f|01|03|snd-usb-audio"},
        });
}

std::vector<std::string> Split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(by, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) {
            return parts;
        }
        from = at + 1;
    }
}

// A name the file system takes as one entry: the characters of the kernel's names.
std::string EntryName(const std::string& wanted, std::size_t index)
{
    std::string name;
    for (char c : wanted.substr(0, kMaxNameLength)) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.') {
            name += c;
        }
    }
    if (name.empty() || name == "." || name == "..") {
        name = "9-" + std::to_string(index + 1);
    }
    return name;
}

// The device tree, made once: a slot of folders and files for each device a line can
// make. A slot that an input uses is moved into the devices' folder under the name the
// line gives and its files are written anew; the others wait in a folder the scan
// does not read. Making and removing a tree for every input cost most of the time.
class Tree {
public:
    explicit Tree(const fs::path& root)
        : m_devices(root / "bus" / "usb" / "devices"), m_spare(root / "spare")
    {
        fs::create_directories(m_devices);
        fs::create_directories(m_spare);
        for (std::size_t slot = 0; slot < kMaxDevices; ++slot) {
            fs::create_directory(SpareDevice(slot));
            fs::create_directory(SpareInterface(slot));
        }
    }

    // The devices of the input's lines; a name that an earlier line took is passed over.
    void Lay(const std::vector<std::string>& lines)
    {
        Park();
        for (std::size_t i = 0; i < lines.size() && i < kMaxDevices; ++i) {
            const std::vector<std::string> fields = Split(lines[i], '|');
            auto field = [&](std::size_t f) {
                return f < fields.size() ? fields[f] : std::string();
            };
            const std::string name = EntryName(field(0), i);
            if (std::find(m_names.begin(), m_names.end(), name) != m_names.end()) {
                continue;
            }
            const std::size_t slot = m_names.size();
            const fs::path device = m_devices / name;
            const fs::path interface = m_devices / (name + ":1.0");
            fs::rename(SpareDevice(slot), device);
            fs::rename(SpareInterface(slot), interface);
            m_names.push_back(name);
            fuzz::WriteFile((device / "idVendor").string(), field(1));
            fuzz::WriteFile((device / "product").string(), field(2));
            fuzz::WriteFile((device / "manufacturer").string(), field(3));
            fuzz::WriteFile((interface / "bInterfaceClass").string(), field(4));
            fuzz::WriteFile((interface / "bInterfaceSubClass").string(), field(5));
            SetDriver(slot, interface, EntryName(field(6), i));
        }
    }

private:
    fs::path SpareDevice(std::size_t slot) const { return m_spare / ("d" + std::to_string(slot)); }
    fs::path SpareInterface(std::size_t slot) const
    {
        return m_spare / ("i" + std::to_string(slot));
    }

    // The slots of the input before go back to the spare folder.
    void Park()
    {
        for (std::size_t slot = 0; slot < m_names.size(); ++slot) {
            fs::rename(m_devices / m_names[slot], SpareDevice(slot));
            fs::rename(m_devices / (m_names[slot] + ":1.0"), SpareInterface(slot));
        }
        m_names.clear();
    }

    // The link is made again only when the driver changes.
    void SetDriver(std::size_t slot, const fs::path& interface, const std::string& driver)
    {
        if (m_drivers.size() <= slot) {
            m_drivers.resize(slot + 1);
        }
        if (m_drivers[slot] == driver) {
            return;
        }
        std::error_code ignored;
        fs::remove(interface / "driver", ignored);
        fs::create_directory_symlink("../../drivers/" + driver, interface / "driver");
        m_drivers[slot] = driver;
    }

    fs::path m_devices;
    fs::path m_spare;
    std::vector<std::string> m_names;   // of the slots in use, in slot order
    std::vector<std::string> m_drivers; // each slot's link
};

void Check(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

// The tree and the scan's surroundings, made once for the process.
Tree& TheTree()
{
    static Tree tree = [] {
        const fs::path root = fs::path(fuzz::ScratchFolder()) / "sysfs";
        setenv("HARMOREL_SYSFS", root.c_str(), 1);
        const std::string ids = fuzz::ScratchFolder() + "/usb.ids";
        fuzz::WriteFile(ids, std::string("1a86  Fixture Instruments\n\t7001  Fixture Keys\n"));
        setenv("HARMOREL_USB_IDS", ids.c_str(), 1);
        return Tree(root);
    }();
    return tree;
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TheTree().Lay(Split(std::string(reinterpret_cast<const char*>(data), size), '\n'));

    APTR pool = CreatePool(MEMF_CLEAR, 1000000, 500000);
    UsbMidiDeviceTable table;
    Check(AllocUsbMidiDeviceTable(pool, table));
    ScanUsbMidiDevices(table.product, table.manufacturer, table.vendor, table.cls, table.cluster,
                       &table.count);
    Check(table.count >= 0 && table.count <= kUsbMidiSlots);
    for (int slot = 0; slot < kUsbMidiSlots; ++slot) {
        for (STRPTR* field :
             {table.product, table.manufacturer, table.vendor, table.cls, table.cluster}) {
            Check(strnlen(field[slot], kUsbMidiStringSize) < kUsbMidiStringSize);
        }
        const std::size_t cluster = std::strlen(table.cluster[slot]);
        Check((slot < table.count) == (cluster > 0));
        Check(cluster == 0 || std::strcmp(table.cluster[slot] + cluster - 3, ".in") == 0);
        for (int other = 0; other < slot; ++other) {
            Check(cluster == 0 || std::strcmp(table.cluster[slot], table.cluster[other]) != 0);
        }
    }
    DeletePool(pool);
    return 0;
}
