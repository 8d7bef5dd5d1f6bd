// The parts the windows are built of: spacers, labels, windows and sound path pop-ups.
#pragma once

#include <muimaster/mui.h>

// An empty group: it takes the room that its neighbours leave.
Object* Spacer();
// A label made by MUI, with MUIO_Label_* flags.
Object* Label(CONST_STRPTR text, ULONG flags);
Object* CenteredLabel(CONST_STRPTR text);
// A window with title, identifier, the size, drag, depth and close gadgets, and a root.
Object* MakeWindow(CONST_STRPTR title, ULONG id, Object* root);
// The file pop-up of a sound path: a string in a Popasl with the file button, whose
// requester has `title`, starts in the current directory and shows the pattern.
Object* SoundPathPopup(CONST_STRPTR title, Object* string);
