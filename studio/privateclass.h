// What the program's two private classes (the pitch filter and the exporter) answer
// alike: their hidden objects' sizes and their Setup.
#pragma once

#include <intuition/classes.h>

// MUIM_AskMinMax: the superclass first, then 1 more for the minimum sizes, 1280 and
// 1024 more for the maximum width and height, 100 more for the defaults; 0.
IPTR PrivateAskMinMax(Class* cl, Object* obj, Msg msg);
// MUIM_Setup: TRUE when the superclass's Setup succeeded.
IPTR PrivateSetup(Class* cl, Object* obj, Msg msg);
