// Where windows were, by MUIA_Window_ID (window_places.cpp).
#pragma once

#include "mui_private.h"
#include "window_private.h"

#include <QRect>

namespace mui {

bool FindWindowPlace(Object* window, ULONG id, QRect* place);
void KeepWindowPlace(Object* window, ULONG id, const QRect& place);

// The part of the screen a window at `place` opens on that windows may cover: the
// toolkit's screen under the place's centre, else its first screen.
using ScreenAreaFinder = QRect (*)(const QRect& place);
// Installs another finder (a test's screen of a made-up size); gives back the one it
// replaces. Main task only.
ScreenAreaFinder SetScreenAreaFinder(ScreenAreaFinder finder);
// The part of the first screen that windows may cover (LockPubScreen's size).
QRect DefaultScreenArea();
// The place moved and made smaller where needed, so that the whole window is in
// the screen area it opens on: a place kept on another, larger screen, or off any
// screen, still opens a window that can be seen.
QRect FitToScreen(const QRect& place);
// The size a window without a kept place opens at, from its objects' default size:
// the size its program asked for, wide enough for its title and every menu title of
// its bar, and fitted to the screen.
QSize FirstSize(const QSize& natural, const WindowData& window);

} // namespace mui
