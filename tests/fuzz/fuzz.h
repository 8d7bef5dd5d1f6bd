// What the fuzz targets share. A target is one source file that defines
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
// (and, when it needs one-time set-up, LLVMFuzzerInitialize), and that names the
// function writing its seed inputs with HARMOREL_FUZZ_SEEDS. It is listed with one line
// in tests/fuzz/CMakeLists.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// Writes a target's seed inputs into `folder`, which exists.
using SeedMaker = void (*)(const std::string& folder);

SeedMaker& RegisteredSeedMaker();

struct SeedRegistration {
    explicit SeedRegistration(SeedMaker maker) { RegisteredSeedMaker() = maker; }
};

// A folder of the process's own, removed when it ends. The process's ENV:, ENVARC: and
// debug output live below it, so that a run touches none of the user's files.
const std::string& ScratchFolder();

// Writes `bytes` to `path`; false when it cannot.
bool WriteFile(const std::string& path, const void* bytes, std::size_t size);
inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    return WriteFile(path, bytes.data(), bytes.size());
}

// Seed inputs given as text: each is written to `folder`/name.
struct TextSeed {
    const char* name;
    const char* bytes;
};
void WriteSeeds(const std::string& folder, std::initializer_list<TextSeed> seeds);

// The whole file, or empty when it cannot be read.
std::string ReadFile(const std::string& path);

} // namespace fuzz

#define HARMOREL_FUZZ_SEEDS(maker)                                                                 \
    static const ::fuzz::SeedRegistration harmorelFuzzSeeds                                        \
    {                                                                                              \
        maker                                                                                      \
    }
