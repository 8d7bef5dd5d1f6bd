// Making the folders behind the assigns.
#pragma once

#include <string>

namespace dos_internal {

// base/middle/leaf, each below base made when missing with mode 0700 and checked to be
// our own folder and no link; base itself must be ours and writable by nobody else.
bool MakePrivateSubfolder(const std::string& base, const char* middle, const char* leaf,
                          std::string& folder);
// Still our own folder with mode 0700 and no link.
bool IsPrivateFolder(const std::string& folder);
// A new folder with a random name, mode 0700: in $TMPDIR when set, else in memory
// (/dev/shm, a tmpfs) where it is writable, else in /tmp.
bool MakeScratchFolder(const char* prefix, std::string& folder);
void RemoveFolderTree(const std::string& folder);

} // namespace dos_internal
