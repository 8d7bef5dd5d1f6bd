// The studio's emblem (the application icon) and the banner of the information window.
#include "icons.h"
#include "paint.h"

#include <array>
#include <cmath>

namespace harmorel::icons {

namespace {

// The top and bottom of the background gradient shared by the emblem and the banner.
constexpr Rgb kNightTop = RgbOf(0x3B43A8);
constexpr Rgb kNightBottom = RgbOf(0x141946);

// Nine bars centred on y = 47, with x centres from 25.6 to 102.4 in steps of 9.6. A radius of half
// the width gives round ends. All bars form one path, filled once with a horizontal gradient
// across x 20 to 108.
void LevelBars(cairo_t* cr)
{
    constexpr std::array heights = {12.0, 24.0, 38.0, 28.0, 46.0, 32.0, 22.0, 34.0, 14.0};
    constexpr double centre = 47, width = 6.4, step = 9.6, first = 25.6;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double x = first + double(i) * step - width / 2;
        RoundedRect(cr, x, centre - heights[i] / 2, width, heights[i], width / 2);
    }
    cairo_pattern_t* colour = cairo_pattern_create_linear(20, 0, 108, 0);
    cairo_pattern_add_color_stop_rgb(colour, 0, 0.36, 0.91, 1.0);
    cairo_pattern_add_color_stop_rgb(colour, 0.5, 0.55, 0.62, 1.0);
    cairo_pattern_add_color_stop_rgb(colour, 1, 0.86, 0.42, 1.0);
    cairo_set_source(cr, colour);
    cairo_fill(cr);
    cairo_pattern_destroy(colour);
}

void Keyboard(cairo_t* cr)
{
    constexpr double left = 22, top = 76, width = 84, height = 30;
    constexpr int whites = 7;
    // 84 / 7 = 12 units per white key.
    constexpr double key = width / whites;
    RoundedRect(cr, left, top, width, height, 3);
    FillVertical(cr, top, top + height, RgbOf(0xFFFFFF), RgbOf(0xD5DAE6));
    // FillVertical keeps the path, so it is cleared before the divider lines are added.
    cairo_new_path(cr);
    for (int k = 1; k < whites; ++k) {
        cairo_move_to(cr, left + k * key, top);
        cairo_line_to(cr, left + k * key, top + height);
    }
    SetColour(cr, RgbOf(0x8790A8));
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Black keys between C-D, D-E, F-G, G-A and A-B.
    for (const int k : {1, 2, 4, 5, 6}) {
        // Each black key is 6.8 units wide and centred on the border at the right of white key k,
        // and it reaches 1 unit above the keyboard.
        RoundedRect(cr, left + k * key - 3.4, top - 1, 6.8, height * 0.6, 1.4);
        FillVertical(cr, top, top + height * 0.6, RgbOf(0x3A3F55), RgbOf(0x0C0E18));
        // Cleared so the next black key's fill covers only its own shape.
        cairo_new_path(cr);
    }
}

} // namespace

void DrawEmblem(cairo_t* cr)
{
    RoundedRect(cr, 6, 6, 116, 116, 26);
    // Shadow leaves the shape's path current, so the fill that follows covers the same tile.
    Shadow(cr, 2.0, 0.3);
    FillVertical(cr, 6, 122, kNightTop, kNightBottom);
    cairo_new_path(cr);
    // A faint rim inset by 1.5 units, drawn over the fill.
    RoundedRect(cr, 7.5, 7.5, 113, 113, 24.5);
    SetColour(cr, RgbOf(0xFFFFFF), 0.18);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    LevelBars(cr);
    Keyboard(cr);
}

void DrawBanner(cairo_t* cr)
{
    RoundedRect(cr, 2, 2, 316, 96, 16);
    FillVertical(cr, 2, 98, kNightTop, kNightBottom);
    cairo_new_path(cr);

    // The emblem's bars and keyboard, without their tile, drawn at a scale of 80/128 = 0.625 from
    // (12, 10), so their 128 units take 80 on the left; restore undoes the transform.
    cairo_save(cr);
    cairo_translate(cr, 12, 10);
    cairo_scale(cr, 80 / kEmblemGrid, 80 / kEmblemGrid);
    LevelBars(cr);
    Keyboard(cr);
    cairo_restore(cr);

    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 42);
    cairo_move_to(cr, 104, 58);
    // The word is turned into a path so it can take a gradient from y 26 to its baseline at 58.
    cairo_text_path(cr, "Harmorel");
    FillVertical(cr, 26, 58, RgbOf(0xFFFFFF), RgbOf(0xC9D2FF));
    cairo_new_path(cr);

    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 16);
    cairo_move_to(cr, 106, 82);
    SetColour(cr, RgbOf(0x9FB0FF));
    cairo_show_text(cr, "music studio");
}

} // namespace harmorel::icons
