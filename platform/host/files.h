// What the platform libraries share of the host's file system: a file written whole
// or not at all, a path of folders made in one call, and the removal of what our own
// processes left behind when they were killed.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>

namespace host {

// What a file written whole may take the place of.
enum class Replacing {
    Anything,      // whatever rename(2) replaces: a plain file, a link
    PlainFileOnly, // a plain file only; a folder, device or link there stays (EEXIST)
};

// Writes the file at `path` whole or not at all. `write` fills a new file made beside
// `path` under a name no other writer uses (`path`.part<pid>-<n>, made with O_EXCL, so
// never through a link planted there), with the mode any new file gets (0666 less the
// umask); only when it succeeds does the new file take the place of `path`, in one
// rename. The new file is synced before the rename and its folder after it, so that a
// power cut leaves the old file or the new one, never an empty one. On any failure the
// new file is removed and `path` is left as it was: false, with errno the system's
// reason (0 when it gave none). Before it writes, the new files of earlier writers of
// `path` whose processes no longer run are removed (see ForEachLeftover).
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

// The process id a name of ours carries: `text` starts with a process id in decimal
// (no sign, no leading zero); the id, with `text` moved past it, or 0 when it does not.
pid_t ReadProcessId(const char*& text);

// What our own processes left in `folder` and can no longer remove: each entry whose
// name `ownerOf` reads a process id from (0: not one of ours), of this user, of the
// kind asked for (S_IFREG or S_IFDIR; a link never is), whose process no longer runs
// (kill(pid, 0) finds none), handed to `remove` by its path. A process id in use again
// keeps the entry; what cannot be read is left alone.
void ForEachLeftover(const std::string& folder, mode_t kind,
                     const std::function<pid_t(const char* name)>& ownerOf,
                     const std::function<void(const std::string& path)>& remove);

} // namespace host
