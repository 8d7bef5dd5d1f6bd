// The assigns PROGDIR:, T:, ENV: and ENVARC: on Linux folders. The folders follow the
// environment at every use, so a folder removed behind our back is made again.
#include "dos_private.h"
#include "privatefolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <host/files.h>
#include <map>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility/utility.h>

namespace {

using namespace dos_internal;

enum class Assign { None, ProgDir, T, Env, EnvArc };

struct AssignName {
    const char* name;
    Assign assign;
};

constexpr AssignName assignNames[] = {{"PROGDIR", Assign::ProgDir},
                                      {"T", Assign::T},
                                      {"ENV", Assign::Env},
                                      {"ENVARC", Assign::EnvArc}};

struct AssignState {
    std::mutex mutex;
    std::string programDrawer; // from SetProgramDrawer; empty: the default
    // Folders made with mkdtemp when $XDG_RUNTIME_DIR is not usable, by assign and
    // temporary directory. Nobody can find them after we end, so they go with us; the
    // process that made each is kept, so that a forked child that exits leaves its
    // parent's folders alone.
    std::map<std::string, std::pair<std::string, pid_t>> scratchFolders;
    // T: folders of this run in the user's runtime folder, by the process that made
    // them: each studio has its own, and it goes when that studio ends.
    std::map<std::string, pid_t> runFolders;
    // The process that first asked for T:; a forked child goes on using its folder.
    pid_t runPid = 0;
    // Every text AssignFolder handed out, so that its pointer stays valid.
    std::set<std::string> handedOut;

    ~AssignState()
    {
        for (const auto& [key, folder] : scratchFolders) {
            if (folder.second == getpid()) {
                RemoveFolderTree(folder.first);
            }
        }
        for (const auto& [folder, maker] : runFolders) {
            if (maker == getpid()) {
                RemoveFolderTree(folder);
            }
        }
    }
};

AssignState& State()
{
    static AssignState state;
    return state;
}

Assign AssignOf(const char* name, std::size_t length)
{
    for (const AssignName& entry : assignNames) {
        if (std::strlen(entry.name) == length && Strnicmp(entry.name, name, length) == 0) {
            return entry.assign;
        }
    }
    return Assign::None;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string DefaultProgramDrawer()
{
    std::string drawer = Environment("HARMOREL_DRAWER");
    if (!drawer.empty()) {
        return drawer;
    }
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length <= 0) {
        return ".";
    }
    drawer.assign(exe, static_cast<std::size_t>(length));
    const std::size_t slash = drawer.rfind('/');
    return slash == 0 ? "/" : drawer.substr(0, slash);
}

// The T: folders of our runs that were killed before they could remove them:
// `leaf`-<pid> in `folder`, of a process that no longer runs.
void RemoveLeftoverRunFolders(const std::string& folder, const std::string& leaf)
{
    const std::string start = leaf + "-";
    host::ForEachLeftover(
        folder, S_IFDIR,
        [&start](const char* name) -> pid_t {
            if (std::strncmp(name, start.c_str(), start.size()) != 0) {
                return 0;
            }
            const char* text = name + start.size();
            const pid_t pid = host::ReadProcessId(text);
            return *text == '\0' ? pid : 0;
        },
        RemoveFolderTree);
}

// T: and ENV: live in the user's runtime folder, or else in a folder of this run.
// ENV: is the user's; T: belongs to one run (`perRun`): two studios of the same user
// never write each other's temporary files.
bool RuntimeFolder(const char* leaf, bool perRun, std::string& folder)
{
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    std::string runLeaf = leaf;
    if (perRun) {
        AssignState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.runPid == 0) {
            state.runPid = getpid();
        }
        runLeaf += "-" + std::to_string(state.runPid);
    }
    if (runtime[0] == '/' && MakePrivateSubfolder(runtime, "harmorel", runLeaf.c_str(), folder)) {
        if (perRun) {
            AssignState& state = State();
            std::unique_lock lock(state.mutex);
            // The first maker keeps it, and clears what killed runs left beside it.
            if (state.runFolders.emplace(folder, getpid()).second) {
                lock.unlock();
                RemoveLeftoverRunFolders(runtime + "/harmorel", leaf);
            }
        }
        return true;
    }
    AssignState& state = State();
    const std::string key = runLeaf + "\n" + Environment("TMPDIR");
    std::lock_guard lock(state.mutex);
    auto& [scratch, maker] = state.scratchFolders[key];
    if (!scratch.empty() && IsPrivateFolder(scratch)) {
        folder = scratch;
        return true;
    }
    if (!MakeScratchFolder((std::string("harmorel-") + leaf).c_str(), scratch)) {
        return false;
    }
    maker = getpid();
    folder = scratch;
    return true;
}

std::string ConfigHome()
{
    std::string home = Environment("XDG_CONFIG_HOME");
    if (home[0] == '/') {
        return home;
    }
    home = Environment("HOME");
    if (home.empty()) {
        passwd user{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(geteuid(), &user, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
            user.pw_dir != nullptr) {
            home = user.pw_dir;
        }
    }
    return home.empty() ? "" : home + "/.config";
}

// The assign an AmigaDOS path starts with, and its colon.
Assign AssignOfPath(CONST_STRPTR amigaPath, const char** colon)
{
    *colon = std::strchr(amigaPath, ':');
    const char* slash = std::strchr(amigaPath, '/');
    return (*colon != nullptr && (slash == nullptr || *colon < slash))
               ? AssignOf(amigaPath, static_cast<std::size_t>(*colon - amigaPath))
               : Assign::None;
}

bool AssignFolderOf(Assign assign, std::string& folder)
{
    switch (assign) {
    case Assign::ProgDir: {
        AssignState& state = State();
        std::lock_guard lock(state.mutex);
        folder = state.programDrawer.empty() ? DefaultProgramDrawer() : state.programDrawer;
        return true;
    }
    case Assign::T:
        return RuntimeFolder("t", true, folder);
    case Assign::Env:
        return RuntimeFolder("env", false, folder);
    case Assign::EnvArc: {
        const std::string config = ConfigHome();
        if (config.empty()) {
            errno = ENOENT;
            return false;
        }
        // Made when missing. Its name does not depend on it: a folder that cannot be
        // made (a file in its place) is still named, and what is done there fails
        // with the reason.
        folder = config + "/harmorel";
        host::MakeFolderPath(folder);
        return true;
    }
    case Assign::None:
        break;
    }
    errno = ENOENT;
    return false;
}

} // namespace

namespace dos_internal {

bool ResolveToLinux(CONST_STRPTR amigaPath, std::string& linuxPath)
{
    if (amigaPath == nullptr) {
        SetError(ERROR_OBJECT_NOT_FOUND);
        return false;
    }
    const char* colon = nullptr;
    const Assign assign = AssignOfPath(amigaPath, &colon);
    if (assign == Assign::None) {
        linuxPath = amigaPath;
        return true;
    }
    std::string folder;
    if (!AssignFolderOf(assign, folder)) {
        SetErrorFromErrno(errno);
        return false;
    }
    const char* rest = colon + 1;
    linuxPath = folder;
    if (rest[0] != '\0') {
        if (rest[0] != '/') {
            linuxPath += '/';
        }
        linuxPath += rest;
    }
    return true;
}

} // namespace dos_internal

BOOL ResolvePath(CONST_STRPTR amigaPath, STRPTR linuxPath, ULONG size)
{
    return OrNoFreeStore(FALSE, [&]() -> BOOL {
        std::string path;
        if (linuxPath == nullptr || !ResolveToLinux(amigaPath, path)) {
            return FALSE;
        }
        if (path.size() >= size) {
            SetError(ERROR_LINE_TOO_LONG);
            return FALSE;
        }
        std::memcpy(linuxPath, path.c_str(), path.size() + 1);
        return TRUE;
    });
}

BOOL InRunTemporaryFolder(CONST_STRPTR amigaPath)
{
    // A file right in the folder: a path that goes on (with "/" or "..") may lead
    // out of it.
    const char* colon = nullptr;
    return amigaPath != nullptr && AssignOfPath(amigaPath, &colon) == Assign::T &&
           colon[1] != '\0' && std::strchr(colon + 1, '/') == nullptr;
}

void SetProgramDrawer(CONST_STRPTR linuxDrawer)
{
    OrNoFreeStore([&] {
        AssignState& state = State();
        std::lock_guard lock(state.mutex);
        state.programDrawer = linuxDrawer != nullptr ? linuxDrawer : "";
    });
}

const char* AssignFolder(CONST_STRPTR assignName)
{
    return OrNoFreeStore("", [&]() -> const char* {
        if (assignName == nullptr) {
            return "";
        }
        std::size_t length = std::strlen(assignName);
        if (length > 0 && assignName[length - 1] == ':') {
            --length;
        }
        std::string folder;
        if (!AssignFolderOf(AssignOf(assignName, length), folder)) {
            SetErrorFromErrno(errno);
            return "";
        }
        AssignState& state = State();
        std::lock_guard lock(state.mutex);
        return state.handedOut.insert(folder).first->c_str();
    });
}
