// MUI custom classes.
#include "customclass.h"

#include "classlibrary.h"

#include <cstring>
#include <new>
#include <utility/utility.h>

namespace {

// True only for a name longer than ".mcc" that ends in it, with case ignored; ".mcc" by itself
// gives false and falls through to FindClass.
bool NamesClassLibrary(CONST_STRPTR name)
{
    constexpr char kSuffix[] = ".mcc";
    constexpr std::size_t kSuffixLength = sizeof(kSuffix) - 1;
    const std::size_t length = std::strlen(name);
    return length > kSuffixLength && Stricmp(name + length - kSuffixLength, kSuffix) == 0;
}

} // namespace

MUI_CustomClass* MUI_CreateCustomClass(Library* base, CONST_STRPTR supername,
                                       MUI_CustomClass* supermcc, ULONG datasize,
                                       ClassDispatcher dispatcher)
{
    if (dispatcher == nullptr) {
        return nullptr;
    }
    Class* super = nullptr;
    Class* libraryReference = nullptr;
    if (supermcc != nullptr) {
        super = supermcc->mcc_Class;
    } else if (supername != nullptr && NamesClassLibrary(supername)) {
        // Only this branch takes a class library reference; it is kept in mcc_LibraryReference and
        // given back by MUI_DeleteCustomClass, or by the failure path below.
        super = libraryReference = OpenClassLibrary(supername);
    } else {
        super = FindClass(supername);
    }
    if (super == nullptr) {
        return nullptr;
    }
    auto* mcc = new (std::nothrow) MUI_CustomClass;
    // MakeClass is skipped when the record cannot be allocated, so both failures share one
    // cleanup.
    Class* cl = mcc != nullptr ? MakeClass(nullptr, nullptr, super, datasize, 0) : nullptr;
    if (cl == nullptr) {
        delete mcc;
        // libraryReference is NULL here unless the superclass came from a class library.
        CloseClassLibrary(libraryReference);
        return nullptr;
    }
    cl->cl_Dispatcher = dispatcher;
    mcc->mcc_Super = super;
    mcc->mcc_Class = cl;
    mcc->mcc_LibraryReference = libraryReference;
    return mcc;
}

BOOL MUI_DeleteCustomClass(MUI_CustomClass* mcc)
{
    // When FreeClass refuses, both the library reference and the record are kept, so the class can
    // be deleted again later.
    if (mcc == nullptr || !FreeClass(mcc->mcc_Class)) {
        return FALSE;
    }
    CloseClassLibrary(mcc->mcc_LibraryReference);
    delete mcc;
    return TRUE;
}
