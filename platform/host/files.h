// What the platform libraries share of the host's file system: a file written whole
// or not at all, and a path of folders made in one call.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace host {

// What a file written whole may take the place of.
enum class Replacing {
    Anything,      // whatever rename(2) replaces: a plain file, a link
    PlainFileOnly, // a plain file only; a folder, device or link there stays (EEXIST)
};

// Writes the file at `path` whole or not at all. `write` fills a new file made beside
// `path` under a name no other writer uses, with the mode any new file gets (0666 less
// the umask); only when it succeeds does the new file take the place of `path`, in one
// rename. On any failure the new file is removed and `path` is left as it was: false,
// with errno the system's reason (0 when it gave none).
// `write` is handed the new file's descriptor and closes it, also when it fails; it
// answers false with errno saying why (0 when nothing says).
bool WriteWholeFile(const std::string& path, const std::function<bool(int fd)>& write,
                    Replacing replacing = Replacing::Anything);

// The same through a stdio stream, which is flushed and closed here: errno tells the
// first failure, of `write`, the flush or the close.
bool WriteWholeStream(const std::string& path, const std::function<bool(FILE* file)>& write,
                      Replacing replacing = Replacing::Anything);

// rename(2), but only where nothing or a plain file stands at `to`; false with errno
// EEXIST when something else does.
bool RenameOverPlainFile(const std::string& from, const std::string& to);

// mkdir -p: every missing folder of `path` is made with mode 0700. False with errno
// set when one cannot be made or `path` is not a folder at the end.
bool MakeFolderPath(const std::string& path);

} // namespace host
