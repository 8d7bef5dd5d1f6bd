// A sound that could not be loaded is told: in a request that names the file and what
// is wrong with it, in the words and form of the studio's other requests (the single
// button "Ok"), and in one line of the debug output. Main task only.
#pragma once

#include <common/soundloader.h>
#include <intuition/classes.h>

// The request's text for `path` and `why`: the path (its middle left out when it is
// long), then what is wrong; for a refused channel count the studio's own
// "Only stereo files can be processed !". An empty path is a requester's choice too
// long to be taken: "The file name is too long !". Cut to `size` bytes with the
// terminator.
void LoadFailureText(CONST_STRPTR path, SoundLoadResult why, STRPTR text, ULONG size);

// Writes the debug line, then shows the request over `window` (NULL: over no window)
// when `request` is TRUE and the main window of obj's application is open: a stored
// sound that fails while the studio starts is only written to the debug output.
void TellLoadFailure(Object* obj, Object* window, CONST_STRPTR path, SoundLoadResult why,
                     BOOL request = TRUE);
