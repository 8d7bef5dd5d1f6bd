// Filterprocess: the program's private class that pitch-shifts one PCM buffer per
// request. Its one hidden object, PitchFilter, writes the buffer as "t:1.aiff", runs
// the SoX pitch chain into "t:2.aiff" and loads that back as its result, all inside
// the method call.
#pragma once

#include <common/pitchrequest.h>
#include <intuition/classes.h>
#include <muimaster/mui.h>

// The class, made once at start-up (superclass Area.mui); NULL when it cannot be made.
MUI_CustomClass* CreateFilterprocessClass();
