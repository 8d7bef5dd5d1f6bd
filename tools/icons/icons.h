// The pictures of the program drawer and the desktop. Toolbar pictures are drawn on a
// 48-unit grid, the emblem on a 128-unit grid and the banner on a 320 x 100 grid.
#pragma once

#include <cairo.h>

namespace harmorel::icons {

constexpr double kIconGrid = 48;
constexpr double kEmblemGrid = 128;
constexpr double kBannerWidth = 320;
constexpr double kBannerHeight = 100;

void drawFolderSound(cairo_t* cr); // Add: a folder holding music
void drawSaveMusic(cairo_t* cr);   // Save: a floppy whose label shows a waveform
void drawExport(cairo_t* cr);      // Export: a floppy with an arrow leaving it
void drawPlay(cairo_t* cr);
void drawStop(cairo_t* cr);
void drawRecord(cairo_t* cr);

void drawEmblem(cairo_t* cr); // the studio's application icon
void drawBanner(cairo_t* cr); // the information window's picture

} // namespace harmorel::icons
