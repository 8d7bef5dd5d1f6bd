// The identifiers of the test class library loadertest.mcc.
#pragma once

#include <utility/tagitem.h>

constexpr Tag MUIA_Loadertest_Value = TAG_USER | 0x7D0001;  // I.G IPTR
constexpr Tag MUIA_Loadertest_Refuse = TAG_USER | 0x7D0002; // I.. BOOL: OM_NEW fails
constexpr IPTR MUIM_Loadertest_Double = 0x7D0101;           // answers twice the value
