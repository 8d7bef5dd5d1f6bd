// The plain form of a fuzz target: runs it once on every file named, and on every file
// in every folder named (folders that do not exist are passed over), or writes its seed
// inputs.
//   fuzz_<name>_replay FILE-OR-FOLDER...
//   fuzz_<name>_replay --make-seeds FOLDER
#include "fuzz.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// The files to run: those named, and those in the folders named, each folder's in
// name order; hidden files (the build's stamps) and read-me files are not inputs.
std::vector<fs::path> Inputs(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path named(argv[i]);
        std::error_code error;
        if (fs::is_regular_file(named, error)) {
            inputs.push_back(named);
            continue;
        }
        if (!fs::is_directory(named, error)) {
            continue;
        }
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(named)) {
            const std::string file = entry.path().filename().string();
            if (entry.is_regular_file() && file[0] != '.' && file.rfind("README", 0) != 0) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        inputs.insert(inputs.end(), found.begin(), found.end());
    }
    return inputs;
}

int MakeSeeds(const char* folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "fuzz: cannot make %s: %s\n", folder, error.message().c_str());
        return 1;
    }
    if (fuzz::SeedMaker maker = fuzz::RegisteredSeedMaker()) {
        maker(folder);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    if (argc == 3 && std::strcmp(argv[1], "--make-seeds") == 0) {
        return MakeSeeds(argv[2]);
    }
    const std::vector<fs::path> inputs = Inputs(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "fuzz: no inputs to replay\n");
        return 1;
    }
    for (const fs::path& input : inputs) {
        // Named first, so that a failure shows which input it was.
        std::fprintf(stderr, "fuzz: %s\n", input.c_str());
        const std::string bytes = fuzz::ReadFile(input);
        // A copy of exactly the input's size, so that a read past its end is seen.
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::fprintf(stderr, "fuzz: replayed %zu inputs\n", inputs.size());
    return 0;
}
