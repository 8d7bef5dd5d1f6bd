// Where windows were, by MUIA_Window_ID (window_places.cpp).
#pragma once

#include "mui_private.h"

#include <QRect>

namespace mui {

bool FindWindowPlace(Object* window, ULONG id, QRect* place);
void KeepWindowPlace(Object* window, ULONG id, const QRect& place);

} // namespace mui
