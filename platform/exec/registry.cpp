// The registry of the libraries and devices the layer provides, with their
// versions; tests can make one missing or older.
#include "exec_private.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A version below 0 marks an entry as missing, and OpenLibrary and FindDevice then refuse it.
// Entries added by ExecSetLibraryVersion keep this as their own version, so ExecResetLibraries
// makes them missing again.
constexpr LONG kMissing = -1;
// A device registered without an entry of its own gets the system's version.
constexpr LONG kDeviceVersion = 50;

struct Provided {
    const char* name;
    LONG version;
    bool device;
};

// Copied into the registry on its first use, with each row's version also becoming the entry's own
// version. timer.device is the only device row, and FindDevice returns it only once
// AddDeviceDriver has given it a driver.
constexpr Provided kProvided[] = {
    {"exec.library", 50, false},
    {"dos.library", 50, false},
    {"intuition.library", 50, false},
    {"utility.library", 50, false},
    {"graphics.library", 50, false},
    {"muimaster.library", 21, false},
    {"cybergraphics.library", 50, false},
    {"cairo.library", 17, false},
    {"asl.library", 50, false},
    {"charsets.library", 53, false},
    {"multimedia/multimedia.class", 53, false},
    {"multimedia/rawaudio.filter", 52, false},
    {"multimedia/audio.output", 52, false},
    {"multimedia/audiopcm.encoder", 52, false},
    {"multimedia/file.output", 53, false},
    {"vorbisfile.library", 1, false},
    {"poseidon.library", 4, false},
    {"camd.library", 50, false},
    {"timer.device", 50, true},
};

// Deriving from Device lets FindDevice hand out the entry itself, and lets EntryOf map a Device or
// its dd_Library back to the entry. `name` owns the text that ln_Name points at.
struct Entry : Device {
    std::string name;
    LONG ownVersion = kMissing; // what ExecResetLibraries restores
    LONG version = kMissing;    // below 0: missing
    bool device = false;
    DeviceDriver* driver = nullptr;
};

// Held through unique_ptr so that growing the vector never moves an Entry. The Library and Device
// pointers handed out, and ln_Name, stay valid.
struct LibraryRegistry {
    std::mutex lock;
    std::vector<std::unique_ptr<Entry>> entries; // records never move
};

void SetVersion(Entry& entry, LONG version)
{
    entry.version = version;
    // lib_Version has only 16 bits, so the value is clamped: -1 stores 0 and 70000 stores 65535.
    // `version` keeps the exact value, negatives included.
    entry.dd_Library.lib_Version = static_cast<UWORD>(std::clamp<LONG>(version, 0, 0xFFFF));
}

// Nothing here checks for an existing name, so callers look it up with FindEntry first. The
// returned reference stays valid because the record never moves.
Entry& AddEntry(LibraryRegistry& registry, CONST_STRPTR name, LONG version, bool device)
{
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->dd_Library.lib_Node.ln_Name = entry->name.data();
    entry->ownVersion = version;
    entry->device = device;
    SetVersion(*entry, version);
    registry.entries.push_back(std::move(entry));
    return *registry.entries.back();
}

// Never destroyed: libraries may be closed by code that runs during exit.
LibraryRegistry& Registry()
{
    // The static is set up once, even when threads race to it. The lambda fills the table without
    // the lock because no other thread can reach it yet.
    static LibraryRegistry* registry = [] {
        auto* made = new LibraryRegistry;
        for (const Provided& provided : kProvided) {
            AddEntry(*made, provided.name, provided.version, provided.device);
        }
        return made;
    }();
    return *registry;
}

// Callers hold the registry's lock.
Entry* FindEntry(LibraryRegistry& registry, CONST_STRPTR name)
{
    // A linear, case-insensitive search in which the first match wins.
    for (auto& entry : registry.entries) {
        if (exec_private::SameName(entry->name.c_str(), name)) {
            return entry.get();
        }
    }
    return nullptr;
}

Entry* EntryOf(LibraryRegistry& registry, const void* record)
{
    for (auto& entry : registry.entries) {
        // Comparing both addresses lets CloseLibrary (a Library*) and DriverOf (a Device*) share
        // one lookup. Callers hold the registry's lock.
        if (static_cast<const Device*>(entry.get()) == record || &entry->dd_Library == record) {
            return entry.get();
        }
    }
    return nullptr;
}

void Count(UWORD& openCount, int delta)
{
    // The count saturates at 0 and 0xFFFF, so a close without an open leaves 0, and a delta of 0
    // does nothing.
    if (delta > 0 && openCount < 0xFFFF) {
        ++openCount;
    } else if (delta < 0 && openCount > 0) {
        --openCount;
    }
}

} // namespace

// Two null names never match, not even each other. "Exec.Library" matches "exec.library", but
// "exec" fails against "exec.library" at the final comparison.
bool exec_private::SameName(CONST_STRPTR a, CONST_STRPTR b)
{
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

Library* OpenLibrary(CONST_STRPTR name, ULONG version)
{
    if (name == nullptr) {
        return nullptr;
    }
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    Entry* entry = FindEntry(registry, name);
    // The version asked for is a minimum, so an entry at 50 satisfies 0 through 50 but not 51. The
    // cast comes only after the negative check, so a missing entry cannot wrap to a huge version.
    if (entry == nullptr || entry->device || entry->version < 0 ||
        static_cast<ULONG>(entry->version) < version) {
        return nullptr;
    }
    Count(entry->dd_Library.lib_OpenCnt, +1);
    return &entry->dd_Library;
}

void CloseLibrary(Library* library)
{
    if (library == nullptr) {
        return;
    }
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    // An unknown pointer or a device is ignored.
    if (Entry* entry = EntryOf(registry, library); entry != nullptr && !entry->device) {
        Count(entry->dd_Library.lib_OpenCnt, -1);
    }
}

void ExecSetLibraryVersion(CONST_STRPTR name, LONG version)
{
    if (name == nullptr) {
        return;
    }
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    // An existing entry takes the new version, and a negative one makes it missing. An unknown
    // name with a negative version adds nothing.
    if (Entry* entry = FindEntry(registry, name)) {
        SetVersion(*entry, version);
    } else if (version >= 0) {
        // A library the layer lacks, present for this test only.
        SetVersion(AddEntry(registry, name, kMissing, false), version);
    }
}

void ExecResetLibraries()
{
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    // Entries added for tests stay in the list but become missing again.
    for (auto& entry : registry.entries) {
        SetVersion(*entry, entry->ownVersion);
    }
}

void AddDeviceDriver(CONST_STRPTR name, DeviceDriver* driver)
{
    if (name == nullptr || driver == nullptr) {
        return;
    }
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    // A name already listed becomes a device even if it was a library, so OpenLibrary refuses it
    // afterwards, and it keeps its version. Registering the same name again replaces the driver.
    Entry* entry = FindEntry(registry, name);
    if (entry == nullptr) {
        entry = &AddEntry(registry, name, kDeviceVersion, true);
    }
    entry->device = true;
    entry->driver = driver;
}

Device* exec_private::FindDevice(CONST_STRPTR name)
{
    if (name == nullptr) {
        return nullptr;
    }
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    Entry* entry = FindEntry(registry, name);
    if (entry == nullptr || !entry->device || entry->driver == nullptr || entry->version < 0) {
        return nullptr;
    }
    return entry;
}

DeviceDriver* exec_private::DriverOf(const Device* device)
{
    if (device == nullptr) {
        return nullptr;
    }
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    Entry* entry = EntryOf(registry, device);
    return entry != nullptr && entry->device ? entry->driver : nullptr;
}

void exec_private::CountDeviceOpen(Device* device, int delta)
{
    LibraryRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    if (Entry* entry = EntryOf(registry, device); entry != nullptr && entry->device) {
        Count(entry->dd_Library.lib_OpenCnt, delta);
    }
}
