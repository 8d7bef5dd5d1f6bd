// A sysfs tree of USB devices made by a test, with a usb.ids list of its own: while
// the fixture lives, HARMOREL_SYSFS and HARMOREL_USB_IDS point at it.
#pragma once

#include <optional>
#include <string>
#include <support/scoped_env.h>
#include <support/temp_folder.h>
#include <vector>

namespace usbfixture {

struct Interface {
    int config = 1;
    int number = 0;
    int cls = 0;
    int subClass = 0;
    std::string driver; // empty: none bound
    int card = -1;      // a sound card registered on the interface
};

struct Device {
    std::string name; // "1-2", "usb1"
    unsigned vendor = 0;
    unsigned product = 0;
    std::optional<std::string> manufacturer; // nullopt: no such file
    std::optional<std::string> productName;
    std::vector<Interface> interfaces;
};

// The names of the fixture's usb.ids: vendor 0x1a86 "Fixture Instruments" with product
// 0x0001 "Fixture Pad"; vendor 0x0ccd "Fixture Audio"; nothing else.
constexpr unsigned kKnownVendor = 0x1a86;
constexpr const char* kKnownVendorName = "Fixture Instruments";
constexpr unsigned kKnownProduct = 0x0001;
constexpr const char* kKnownProductName = "Fixture Pad";
constexpr unsigned kAudioVendor = 0x0ccd;
constexpr const char* kAudioVendorName = "Fixture Audio";
constexpr unsigned kUnknownVendor = 0xfff0;

// A USB MIDI device as the kernel shows it: an audio control interface 0 that holds
// the sound card, and a MIDI streaming interface 1, both taken by snd-usb-audio.
Device MidiDevice(const std::string& name, const std::string& product, int card,
                  unsigned vendor = kKnownVendor);

class Tree {
public:
    Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void Add(const Device& device);
    const std::string& Root() const { return root_; }
    // The folder of a device's or an interface's entry.
    std::string EntryPath(const std::string& name) const;

private:
    static bool Create(const std::string& root);

    // In the order they are made: the folder first, the variables that name it last.
    testsupport::TempFolder folder_;
    std::string root_;
    bool created_;
    testsupport::ScopedEnv sysfs_;
    testsupport::ScopedEnv ids_;
};

} // namespace usbfixture
