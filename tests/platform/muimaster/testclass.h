// The identifiers of muitestclass.mcc.
#pragma once

#include <utility/tagitem.h>

constexpr Tag MUIA_Testclass_Value = 0xFF80;
constexpr IPTR MUIM_Testclass_Double = 0xFF94;
