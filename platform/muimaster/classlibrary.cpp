// The class-library loader.
//
// A library's code, once it has opened, stays loaded until the process ends: its class
// goes at the last close, but the file is not unloaded, and the next open of the same
// file opens it again. Unloading it would unload the system libraries only it uses
// (cairo, pixman) and lose what they keep for the whole process, which they would then
// build, and never free, again at the next load.
//
// Lock order: the loader's lock, then intuition's registry lock (taken inside the
// intuition calls). The loader's lock is recursive because a library's open or close
// entry may open or close other class libraries (a class made on top of another).
#include "classlibrary.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <dos/dos.h>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kLibraryDrawer[] = "PROGDIR:mui/";
constexpr std::size_t kMaxFileName = 255;

// A library that has opened once; its record stays with its code.
struct LoadedLibrary {
    std::string fileName;
    std::string path; // the file it was loaded from
    void* handle = nullptr;
    ClassLibOpenFunc open = nullptr;
    ClassLibCloseFunc close = nullptr;
    MCCQueryFunc query = nullptr;
    Class* cl = nullptr; // NULL while the library is closed
    int references = 0;
};

struct Loader {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<LoadedLibrary>> libraries;
};

// Never destroyed: objects may still be disposed by code that runs during exit.
Loader& TheLoader()
{
    static Loader* loader = new Loader;
    return *loader;
}

// A plain file name: anything that could lead out of the drawer is refused.
bool ValidFileName(CONST_STRPTR fileName)
{
    if (fileName == nullptr) {
        return false;
    }
    const std::size_t length = strnlen(fileName, kMaxFileName + 1);
    return length > 0 && length <= kMaxFileName && std::strpbrk(fileName, "/:") == nullptr &&
           std::strcmp(fileName, ".") != 0 && std::strcmp(fileName, "..") != 0;
}

// The open library of this name, wherever it was loaded from.
LoadedLibrary* FindOpen(CONST_STRPTR fileName)
{
    for (auto& library : TheLoader().libraries) {
        if (library->cl != nullptr && library->fileName == fileName) {
            return library.get();
        }
    }
    return nullptr;
}

// The library loaded from this file, open or not.
LoadedLibrary* FindByPath(const std::string& path)
{
    for (auto& library : TheLoader().libraries) {
        if (library->path == path) {
            return library.get();
        }
    }
    return nullptr;
}

// Where the library of this name is looked for now: PROGDIR:mui/.
bool LibraryPath(CONST_STRPTR fileName, std::string* path)
{
    char amigaPath[sizeof(kLibraryDrawer) + kMaxFileName];
    std::snprintf(amigaPath, sizeof(amigaPath), "%s%s", kLibraryDrawer, fileName);
    char linuxPath[PATH_MAX];
    if (!ResolvePath(amigaPath, linuxPath, sizeof(linuxPath))) {
        return false;
    }
    *path = linuxPath;
    return true;
}

LoadedLibrary* FindByClass(Class* cl)
{
    for (auto& library : TheLoader().libraries) {
        if (library->cl == cl) {
            return library.get();
        }
    }
    return nullptr;
}

void Close(LoadedLibrary* library)
{
    SetClassUnusedHook(library->cl, nullptr);
    library->close();
    library->cl = nullptr;
}

void CloseWhenUnused(LoadedLibrary* library)
{
    if (library->references == 0 && !ClassInUse(library->cl)) {
        Close(library);
    }
}

void OnClassUnused(Class* cl)
{
    std::lock_guard guard(TheLoader().lock);
    // The class may belong to a library closed since the hook was queued.
    if (LoadedLibrary* library = FindByClass(cl)) {
        CloseWhenUnused(library);
    }
}

template <typename Entry> Entry LookUp(void* handle, CONST_STRPTR fileName, CONST_STRPTR entryName)
{
    void* entry = dlsym(handle, entryName);
    if (entry == nullptr) {
        KPrintF("Class library %s has no %s\n", fileName, entryName);
    }
    return reinterpret_cast<Entry>(entry);
}

// Opens a loaded library: its open entry, then its class; FALSE (and the library
// closed again) when either fails.
bool Open(LoadedLibrary& library)
{
    if (library.open() == nullptr) {
        return false;
    }
    auto* cl = reinterpret_cast<Class*>(library.query(0));
    if (cl == nullptr) {
        library.close();
        return false;
    }
    library.cl = cl;
    SetClassUnusedHook(cl, OnClassUnused);
    return true;
}

// Loads the library the record names and opens it; nothing stays loaded when either
// fails.
bool Load(LoadedLibrary& library)
{
    CONST_STRPTR fileName = library.fileName.c_str();
    CONST_STRPTR path = library.path.c_str();
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // A missing file is an ordinary answer; a file that will not load is a fault.
        if (access(path, F_OK) == 0) {
            const char* error = dlerror();
            KPrintF("Class library %s: %s\n", fileName, error != nullptr ? error : "not loadable");
        }
        return false;
    }
    library.open = LookUp<ClassLibOpenFunc>(handle, fileName, kClassLibOpenEntry);
    library.close = LookUp<ClassLibCloseFunc>(handle, fileName, kClassLibCloseEntry);
    library.query = LookUp<MCCQueryFunc>(handle, fileName, kMCCQueryEntry);
    if (library.open == nullptr || library.close == nullptr || library.query == nullptr ||
        !Open(library)) {
        dlclose(handle);
        return false;
    }
    library.handle = handle;
    return true;
}

} // namespace

Class* OpenClassLibrary(CONST_STRPTR fileName)
{
    if (!ValidFileName(fileName)) {
        return nullptr;
    }
    try {
        std::lock_guard guard(TheLoader().lock);
        LoadedLibrary* library = FindOpen(fileName);
        if (library == nullptr) {
            // Everything that may fail to allocate comes before the library is loaded.
            auto record = std::make_unique<LoadedLibrary>();
            record->fileName = fileName;
            if (!LibraryPath(fileName, &record->path)) {
                return nullptr;
            }
            // Loaded before from the same file (PROGDIR: may have changed since).
            library = FindByPath(record->path);
            if (library != nullptr) {
                if (library->cl == nullptr && !Open(*library)) {
                    return nullptr;
                }
            } else {
                TheLoader().libraries.reserve(TheLoader().libraries.size() + 1);
                if (!Load(*record)) {
                    return nullptr;
                }
                library = record.get();
                TheLoader().libraries.push_back(std::move(record));
            }
        }
        ++library->references;
        return library->cl;
    } catch (...) {
        return nullptr;
    }
}

void CloseClassLibrary(Class* cl)
{
    if (cl == nullptr) {
        return;
    }
    std::lock_guard guard(TheLoader().lock);
    LoadedLibrary* library = FindByClass(cl);
    if (library == nullptr || library->references == 0) {
        return;
    }
    --library->references;
    CloseWhenUnused(library);
}

BOOL ClassLibraryLoaded(CONST_STRPTR fileName)
{
    if (fileName == nullptr) {
        return FALSE;
    }
    std::lock_guard guard(TheLoader().lock);
    return FindOpen(fileName) != nullptr ? TRUE : FALSE;
}

Object* NewClassLibraryObject(CONST_STRPTR fileName, TagItem* tags)
{
    Class* cl = OpenClassLibrary(fileName);
    if (cl == nullptr) {
        return nullptr;
    }
    // From here on the object's existence keeps the library; the reference was only
    // needed while the object was being made.
    Object* obj = NewObjectA(cl, nullptr, tags);
    CloseClassLibrary(cl);
    return obj;
}
