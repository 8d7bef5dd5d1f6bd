// Aboutbox.mcc: a window that shows its application's title, description, author and
// version, and closes itself with its close gadget. It takes Window.mui's attributes.
#pragma once

#include <exec/types.h>

constexpr CONST_STRPTR MUIC_Aboutbox = "Aboutbox.mcc";
