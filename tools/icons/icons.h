// The pictures of the program drawer and the desktop. Toolbar pictures are drawn on a
// 48-unit grid, the emblem on a 128-unit grid and the banner on a 320 x 100 grid.
#pragma once

#include <cairo.h>

namespace harmorel::icons {

constexpr double kIconGrid = 48;
constexpr double kEmblemGrid = 128;
constexpr double kBannerWidth = 320;
constexpr double kBannerHeight = 100;

void DrawFolderSound(cairo_t* cr); // Add: a folder holding music
void DrawSaveMusic(cairo_t* cr);   // Save: a floppy whose label shows a waveform
void DrawExport(cairo_t* cr);      // Export: a floppy with an arrow leaving it
void DrawPlay(cairo_t* cr);
void DrawStop(cairo_t* cr);
void DrawRecord(cairo_t* cr);

void DrawEmblem(cairo_t* cr); // the studio's application icon
void DrawBanner(cairo_t* cr); // the information window's picture

} // namespace harmorel::icons
