// MUI custom classes: a private class made on top of a MUI class, a class library's
// class, or another custom class.
#pragma once

#include <intuition/classes.h>

struct MUI_CustomClass {
    APTR mcc_UserData = nullptr; // the class's own
    // Library bases of the platform's custom classes; nothing here needs them, so
    // they stay NULL.
    Library* mcc_UtilityBase = nullptr;
    Library* mcc_DOSBase = nullptr;
    Library* mcc_GfxBase = nullptr;
    Library* mcc_IntuitionBase = nullptr;
    Class* mcc_Super = nullptr;
    Class* mcc_Class = nullptr;
    // The class library reference taken for a superclass named "x.mcc", given back
    // when the class is deleted.
    Class* mcc_LibraryReference = nullptr;
};

// The superclass: `supermcc`'s class when given; else the class library `supername`
// when the name ends in ".mcc" (loaded and kept until MUI_DeleteCustomClass); else
// the public class `supername` (such as "Area.mui"). `base` (the class library that
// owns the new class) is not needed here. NULL when the superclass is not found or
// the class cannot be made.
MUI_CustomClass* MUI_CreateCustomClass(Library* base, CONST_STRPTR supername,
                                       MUI_CustomClass* supermcc, ULONG datasize,
                                       ClassDispatcher dispatcher);
// FALSE (and nothing is deleted) while objects or subclasses of the class exist.
BOOL MUI_DeleteCustomClass(MUI_CustomClass* mcc);
