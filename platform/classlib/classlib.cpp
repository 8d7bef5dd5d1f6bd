// The class library's state behind its entry points. Each .mcc links its own copy,
// hidden, so every library has its own base and class.
#include "classlib.h"

#include <muimaster/customclass.h>

namespace {

Library libraryBase;
Library* muimasterBase = nullptr;
MUI_CustomClass* customClass = nullptr;

} // namespace

Library* ClassLibraryOpen(CONST_STRPTR fileName, const ClassLibraryInfo& info)
{
    if (libraryBase.lib_OpenCnt == 0) {
        muimasterBase = OpenLibrary(kClassLibraryMuimaster, kClassLibraryMuimasterVersion);
        if (muimasterBase == nullptr) {
            return nullptr;
        }
        CONST_STRPTR super = info.superclass != nullptr ? info.superclass : kClassLibrarySuperclass;
        customClass =
            MUI_CreateCustomClass(nullptr, super, nullptr, info.instanceSize, info.dispatcher);
        if (customClass == nullptr) {
            CloseLibrary(muimasterBase);
            muimasterBase = nullptr;
            return nullptr;
        }
        libraryBase.lib_Node.ln_Name = const_cast<char*>(fileName);
        libraryBase.lib_Version = kClassLibraryVersion;
        libraryBase.lib_Revision = kClassLibraryRevision;
    }
    ++libraryBase.lib_OpenCnt;
    return &libraryBase;
}

void ClassLibraryClose(const ClassLibraryInfo& info)
{
    if (libraryBase.lib_OpenCnt == 0) {
        return;
    }
    if (libraryBase.lib_OpenCnt == 1) {
        // A class that still has objects cannot go; the library then stays open.
        if (!MUI_DeleteCustomClass(customClass)) {
            return;
        }
        customClass = nullptr;
        if (info.closing != nullptr) {
            info.closing();
        }
        CloseLibrary(muimasterBase);
        muimasterBase = nullptr;
    }
    --libraryBase.lib_OpenCnt;
}

IPTR ClassLibraryQuery(LONG which)
{
    if (which != 0 || customClass == nullptr) {
        return 0;
    }
    return reinterpret_cast<IPTR>(customClass->mcc_Class);
}
