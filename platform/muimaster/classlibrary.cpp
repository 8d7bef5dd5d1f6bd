// The class-library loader.
//
// Lock order: the loader's lock, then intuition's registry lock (taken inside the
// intuition calls). The loader's lock is recursive because a library's open or close
// entry may open or close other class libraries (a class made on top of another).
#include "classlibrary.h"

#include <algorithm>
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

struct LoadedLibrary {
    std::string fileName;
    void* handle = nullptr;
    Class* cl = nullptr;
    ClassLibCloseFunc close = nullptr;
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

LoadedLibrary* FindByName(CONST_STRPTR fileName)
{
    for (auto& library : TheLoader().libraries) {
        if (library->fileName == fileName) {
            return library.get();
        }
    }
    return nullptr;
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

void Unload(LoadedLibrary* library)
{
    SetClassUnusedHook(library->cl, nullptr);
    library->close();
    dlclose(library->handle);
    std::erase_if(TheLoader().libraries,
                  [library](const auto& loaded) { return loaded.get() == library; });
}

void UnloadWhenUnused(LoadedLibrary* library)
{
    if (library->references == 0 && !ClassInUse(library->cl)) {
        Unload(library);
    }
}

void OnClassUnused(Class* cl)
{
    std::lock_guard guard(TheLoader().lock);
    // The class may belong to a library unloaded since the hook was queued.
    if (LoadedLibrary* library = FindByClass(cl)) {
        UnloadWhenUnused(library);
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

// Loads the library the record names and fills in the rest; nothing stays loaded
// when it fails.
bool Load(LoadedLibrary& library)
{
    CONST_STRPTR fileName = library.fileName.c_str();
    char amigaPath[sizeof(kLibraryDrawer) + kMaxFileName];
    std::snprintf(amigaPath, sizeof(amigaPath), "%s%s", kLibraryDrawer, fileName);
    char path[PATH_MAX];
    if (!ResolvePath(amigaPath, path, sizeof(path))) {
        return false;
    }
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // A missing file is an ordinary answer; a file that will not load is a fault.
        if (access(path, F_OK) == 0) {
            const char* error = dlerror();
            KPrintF("Class library %s: %s\n", fileName, error != nullptr ? error : "not loadable");
        }
        return false;
    }
    auto open = LookUp<ClassLibOpenFunc>(handle, fileName, kClassLibOpenEntry);
    auto close = LookUp<ClassLibCloseFunc>(handle, fileName, kClassLibCloseEntry);
    auto query = LookUp<MCCQueryFunc>(handle, fileName, kMCCQueryEntry);
    if (open == nullptr || close == nullptr || query == nullptr) {
        dlclose(handle);
        return false;
    }
    if (open() == nullptr) {
        dlclose(handle);
        return false;
    }
    auto* cl = reinterpret_cast<Class*>(query(0));
    if (cl == nullptr) {
        close();
        dlclose(handle);
        return false;
    }
    library.handle = handle;
    library.cl = cl;
    library.close = close;
    SetClassUnusedHook(cl, OnClassUnused);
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
        LoadedLibrary* library = FindByName(fileName);
        if (library == nullptr) {
            // Everything that may fail to allocate comes before the library is loaded.
            auto record = std::make_unique<LoadedLibrary>();
            record->fileName = fileName;
            TheLoader().libraries.reserve(TheLoader().libraries.size() + 1);
            if (!Load(*record)) {
                return nullptr;
            }
            library = record.get();
            TheLoader().libraries.push_back(std::move(record));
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
    UnloadWhenUnused(library);
}

BOOL ClassLibraryLoaded(CONST_STRPTR fileName)
{
    if (fileName == nullptr) {
        return FALSE;
    }
    std::lock_guard guard(TheLoader().lock);
    return FindByName(fileName) != nullptr ? TRUE : FALSE;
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
