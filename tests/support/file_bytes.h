// A whole file as bytes, read or written, for tests that make or damage files.
#pragma once

#include <exec/types.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// The whole file; empty when it cannot be read.
inline std::vector<UBYTE> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::vector<UBYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace testsupport
