// Who answers MUI_Request. A user does, in the toolkit's dialog, unless the program
// chose another answerer when it started (the test interface, which only tests link,
// chooses its scripted answers). Main task only.
#pragma once

#include <muimaster/mui.h>
#include <string>

namespace mui {

// What a requester shows: its title, its formatted text and its buttons as given
// ("|" between them, "*" before the default one).
struct RequestText {
    std::string title;
    std::string text;
    std::string gadgets;
};

// Answers as MUI_Request does: 1 for the leftmost button, 0 for the rightmost.
using RequestAnswerer = LONG (*)(Object* window, const RequestText& request);

// Installs an answerer and gives back the one it replaces (at first the dialog).
RequestAnswerer SetRequestAnswerer(RequestAnswerer answerer);

// Draws the box the dialog would show for `request` into a PNG file.
bool SaveRequestPicture(const RequestText& request, CONST_STRPTR path);

} // namespace mui
