// Whether windows can be shown at all, asked before the toolkit starts (the toolkit
// aborts the process when it finds no display).
#pragma once

#include <exec/types.h>

// TRUE when a display can be reached (or a display-less platform was chosen with
// QT_QPA_PLATFORM); otherwise FALSE with the reason in `why` (bounded by `size`).
// A session with only a Wayland display gets QT_QPA_PLATFORM=wayland set for the toolkit.
BOOL MUI_DisplayAvailable(STRPTR why, ULONG size);
