// cybergraphics: filling and blending true-colour pixels into an object's rastport
// while it draws (MUIM_Draw). Coordinates are the rastport's: window coordinates.
// They are 32-bit here: an object scrolled inside a virtual group may begin far to
// the left of the window or be wider than 32,767 pixels, and a 16-bit place would
// wrap it onto the wrong pixels. Only what lies inside the object's window is
// touched; callers pass their full box.
#pragma once

#include <exec/types.h>

struct RastPort;

// Fills the rectangle with one colour 0xAARRGGBB; the alpha byte is ignored.
// Answers the number of pixels filled; 0 without a rastport or with an empty box.
ULONG FillPixelArray(RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height, ULONG argb);

// Blends width x height pixels of `source` (32-bit ARGB, premultiplied, in host
// order as a cairo ARGB32 surface holds them; `sourceModulo` bytes per row) taken
// from (sourceX, sourceY) into the rastport at (destX, destY). The pixels are read
// in place, never copied. `globalAlpha` scales the source's own alpha: its top byte
// counts (0xFFFFFFFF opaque, 0xCCCCCCCC four fifths). Answers the number of pixels
// of the box; 0 when nothing could be written.
ULONG WritePixelArrayAlpha(APTR source, ULONG sourceX, ULONG sourceY, ULONG sourceModulo,
                           RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height,
                           ULONG globalAlpha);
