#include "fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fuzz {

namespace {

// In memory where the system has such a folder, as $XDG_RUNTIME_DIR (and with it ENV:)
// is on a real system: targets write files for every input, and a disk's file system
// may write a rewritten or renamed-over file out at once, which made those targets
// wait on the disk for most of their time.
std::filesystem::path ScratchParent()
{
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    if (std::filesystem::is_directory(memory, error) && access(memory.c_str(), W_OK | X_OK) == 0) {
        return memory;
    }
    return std::filesystem::temp_directory_path();
}

std::string MakeScratchFolder()
{
    std::string pattern = (ScratchParent() / "harmorel-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("fuzz: cannot make a scratch folder");
        std::exit(2);
    }
    return pattern;
}

// Removes the scratch folder when the process that made it ends (a forked child
// leaves it to its parent).
struct Scratch {
    Scratch() : folder(MakeScratchFolder()), owner(getpid()) {}
    ~Scratch()
    {
        if (getpid() == owner) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
    std::string folder;
    pid_t owner;
};

// Before main: a fuzz run draws off screen, sounds nowhere, and keeps its settings and
// debug output in its scratch folder.
struct Environment {
    Environment()
    {
        const std::string& scratch = ScratchFolder();
        for (const char* folder : {"/run", "/config", "/state"}) {
            std::filesystem::create_directories(scratch + folder);
        }
        setenv("XDG_RUNTIME_DIR", (scratch + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch + "/config").c_str(), 1);
        setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HARMOREL_AUDIO", "null", 1);
        setenv("HARMOREL_DEBUG", "/dev/null", 1);
    }
};

const Environment environment;

} // namespace

SeedMaker& RegisteredSeedMaker()
{
    static SeedMaker maker = nullptr;
    return maker;
}

const std::string& ScratchFolder()
{
    static const Scratch scratch;
    return scratch.folder;
}

bool WriteFile(const std::string& path, const void* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

void WriteSeeds(const std::string& folder, std::initializer_list<TextSeed> seeds)
{
    for (const TextSeed& seed : seeds) {
        WriteFile(folder + "/" + seed.name, seed.bytes);
    }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace fuzz
