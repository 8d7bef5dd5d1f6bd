// cybergraphics: filling and blending true-colour pixels into an object's rastport
// while it draws (MUIM_Draw). Coordinates are the rastport's: window coordinates,
// which are negative for an object scrolled out at the left or top. Sizes and
// coordinates take 32 bits: a long clip in a scrolled lane is wider than 16 bits hold.
#pragma once

#include <exec/types.h>

struct RastPort;

// Fills the rectangle with one colour 0xAARRGGBB; the alpha byte is ignored.
// Answers the number of pixels filled; 0 without a rastport or with an empty box.
ULONG FillPixelArray(RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height, ULONG argb);

// Blends width x height pixels of `source` (32-bit ARGB, premultiplied, in host
// order as a cairo ARGB32 surface holds them; `sourceModulo` bytes per row) taken
// from (sourceX, sourceY) into the rastport at (destX, destY). `globalAlpha` scales
// the source's own alpha: its top byte counts (0xFFFFFFFF opaque, 0xAAAAAAAA two
// thirds). Answers the number of pixels written; 0 when nothing could be.
ULONG WritePixelArrayAlpha(APTR source, ULONG sourceX, ULONG sourceY, ULONG sourceModulo,
                           RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height,
                           ULONG globalAlpha);
