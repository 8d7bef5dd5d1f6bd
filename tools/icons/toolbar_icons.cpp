// The six toolbar and transport pictures of the main window.
#include "icons.h"
#include "paint.h"

#include <cmath>
#include <initializer_list>

namespace harmorel::icons {

namespace {

// Draws two tilted note heads, their stems and a rising beam: first a pale stroked halo, then the
// filled notes on top.
void BeamedNotes(cairo_t* cr)
{
    // Builds the note path. It is called twice because the halo's path is discarded before the
    // fill.
    const auto notePath = [cr] {
        for (const double x : {18.5, 30.5}) {
            // The left head at x 18.5 sits at y 35.5 and the right one two units higher, following
            // the beam's rise.
            const double y = x < 20 ? 35.5 : 33.5;
            // The transform only shapes the arc. The path keeps the ellipse after the restore, and
            // the later rectangles use plain coordinates.
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, -0.35);
            cairo_scale(cr, 3.9, 2.9);
            // Without a new sub-path, each arc would be joined by a line from the previous point.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
        }
        cairo_rectangle(cr, 20.9, 22.5, 2.2, 12.5);
        cairo_rectangle(cr, 32.9, 20.5, 2.2, 12.5);
        cairo_move_to(cr, 20.9, 21.5);
        cairo_line_to(cr, 35.1, 18.8);
        cairo_line_to(cr, 35.1, 23.0);
        cairo_line_to(cr, 20.9, 25.7);
        cairo_close_path(cr);
    };
    notePath();
    // A pale halo keeps the notes readable on the folder's warm colour at small sizes.
    Outline(cr, RgbOf(0xFFF6DA), 2.4, 0.85);
    cairo_new_path(cr);
    notePath();
    // The heads, stems and beam overlap; the winding rule fills them as one shape instead of the
    // even-odd rule's holes where they cross.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    FillVertical(cr, 18, 39, RgbOf(0x2F5CA8), RgbOf(0x142B5C));
    cairo_new_path(cr);
}

// The floppy disk both save pictures share; the label is left to the caller.
void Floppy(cairo_t* cr)
{
    cairo_move_to(cr, 9, 5);
    cairo_line_to(cr, 37, 5);
    cairo_line_to(cr, 43, 11);
    cairo_line_to(cr, 43, 40);
    // The top-right corner is cut diagonally from (37,5) to (43,11); the other three corners are
    // rounded with radius 3.
    cairo_arc(cr, 40, 40, 3, 0, M_PI / 2);
    cairo_line_to(cr, 8, 43);
    cairo_arc(cr, 8, 40, 3, M_PI / 2, M_PI);
    cairo_line_to(cr, 5, 8);
    cairo_arc(cr, 8, 8, 3, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    Shadow(cr, 1.2, 0.25);
    FillVertical(cr, 5, 43, RgbOf(0x4B8DE0), RgbOf(0x1D4A94));
    Outline(cr, RgbOf(0x133466), 1.2);
    // Outline keeps the path, so it must be cleared, or the shutter would be appended to the
    // disk's outline.
    cairo_new_path(cr);

    // The metal shutter with its window onto the disk.
    RoundedRect(cr, 14, 5.6, 20, 13, 1.2);
    FillVertical(cr, 5, 19, RgbOf(0xF1F4F7), RgbOf(0xA4AFBC));
    Outline(cr, RgbOf(0x5E6B7A), 0.8);
    cairo_new_path(cr);
    RoundedRect(cr, 27, 8, 4.5, 8.5, 0.8);
    SetColour(cr, RgbOf(0x27313D));
    // cairo_fill consumes the path, so no cairo_new_path is needed here.
    cairo_fill(cr);

    // The paper label.
    RoundedRect(cr, 10, 23.5, 28, 17.5, 1.6);
    FillVertical(cr, 23.5, 41, RgbOf(0xFFFFFF), RgbOf(0xDCE2EA));
    Outline(cr, RgbOf(0x8C9AAD), 0.6);
    cairo_new_path(cr);
}

void LabelWaveform(cairo_t* cr)
{
    cairo_move_to(cr, 12.5, 32.2);
    // u runs from 0 to 1 across x 12.5..35.5 and covers 4.5 cycles. Because sin(pi·u) is zero at
    // both ends, the line starts and ends on the 32.2 baseline. At u = 0.5 the envelope is 0.825,
    // a swing of about 5.1.
    for (double x = 12.5; x <= 35.5; x += 0.25) {
        const double u = (x - 12.5) / 23.0;
        const double envelope = std::sin(M_PI * u) * (1.0 - 0.35 * u);
        cairo_line_to(cr, x, 32.2 - 6.2 * envelope * std::sin(2 * M_PI * u * 4.5));
    }
    SetColour(cr, RgbOf(0x1F5FBF));
    cairo_set_line_width(cr, 1.7);
    cairo_stroke(cr);
}

void LabelLines(cairo_t* cr)
{
    for (const double y : {28.0, 32.0, 36.0}) {
        cairo_move_to(cr, 13.5, y);
        // The last line stops at 25, like the short last line of a paragraph.
        cairo_line_to(cr, y == 36.0 ? 25.0 : 34.5, y);
    }
    SetColour(cr, RgbOf(0x9AA7B8));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
}

void ExportArrow(cairo_t* cr)
{
    // Drawn after the restore, this circle is at full scale over the corner the shrunken disk
    // leaves free.
    cairo_arc(cr, 35.5, 35.5, 10.5, 0, 2 * M_PI);
    Shadow(cr, 1.0, 0.3);
    FillRadial(cr, 32, 30, 14, RgbOf(0xFFC46B), RgbOf(0xE86A0A));
    Outline(cr, RgbOf(0xA34A06), 1.0);
    cairo_new_path(cr);

    // The shaft and the chevron are two sub-paths stroked together.
    cairo_move_to(cr, 29.0, 35.5);
    cairo_line_to(cr, 41.0, 35.5);
    cairo_move_to(cr, 36.0, 30.0);
    cairo_line_to(cr, 41.5, 35.5);
    cairo_line_to(cr, 36.0, 41.0);
    SetColour(cr, RgbOf(0xFFFFFF));
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
}

// The upper half of a glossy button catches the light.
void Gloss(cairo_t* cr, double top, double bottom)
{
    cairo_save(cr);
    // clip_preserve limits the paint to the current path and keeps that path for the caller; the
    // restore undoes the clip.
    cairo_clip_preserve(cr);
    cairo_pattern_t* light = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(light, 0.5, 1, 1, 1, 0.12);
    // The stops at 0.5 and 0.51 make a sharp edge halfway down, leaving the lower half unlit.
    cairo_pattern_add_color_stop_rgba(light, 0.51, 1, 1, 1, 0.0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    cairo_restore(cr);
}

} // namespace

void DrawFolderSound(cairo_t* cr)
{
    // The back of the folder with its tab.
    RoundedRect(cr, 4, 7, 17, 8, 2.5);
    RoundedRect(cr, 4, 10, 40, 32, 3);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Shadow(cr, 1.2, 0.25);
    FillVertical(cr, 7, 42, RgbOf(0xE0A43A), RgbOf(0xB06E12));
    Outline(cr, RgbOf(0x8A5509), 1.0);
    cairo_new_path(cr);

    // A sheet sticking out of it.
    RoundedRect(cr, 8, 13, 32, 14, 1.5);
    FillVertical(cr, 13, 27, RgbOf(0xFFFFFF), RgbOf(0xE6E6E2));
    cairo_new_path(cr);

    // The front, tilted a little towards the viewer.
    cairo_move_to(cr, 6.5, 18);
    cairo_line_to(cr, 42.5, 18);
    cairo_arc(cr, 41.0, 20.0, 2, -M_PI / 2, 0);
    cairo_line_to(cr, 43.8, 39.5);
    cairo_arc(cr, 41.0, 40.0, 3, 0, M_PI / 2);
    cairo_line_to(cr, 7.0, 43.0);
    cairo_arc(cr, 7.0, 40.0, 3, M_PI / 2, M_PI);
    cairo_line_to(cr, 4.5, 20.0);
    cairo_arc(cr, 6.5, 20.0, 2, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    FillVertical(cr, 18, 43, RgbOf(0xFFD86A), RgbOf(0xF0A323));
    Outline(cr, RgbOf(0x9C600C), 1.0);
    cairo_new_path(cr);
    cairo_move_to(cr, 7.0, 19.3);
    cairo_line_to(cr, 41.0, 19.3);
    SetColour(cr, RgbOf(0xFFFFFF), 0.6);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    BeamedNotes(cr);
}

void DrawSaveMusic(cairo_t* cr)
{
    Floppy(cr);
    LabelWaveform(cr);
}

void DrawExport(cairo_t* cr)
{
    cairo_save(cr);
    // Scaling about the origin shrinks the disk toward the top-left, so its 5..43 span becomes
    // 4.2..36.1.
    cairo_scale(cr, 0.84, 0.84);
    Floppy(cr);
    LabelLines(cr);
    cairo_restore(cr);
    ExportArrow(cr);
}

void DrawPlay(cairo_t* cr)
{
    cairo_move_to(cr, 15, 9.5);
    cairo_line_to(cr, 39.5, 24);
    cairo_line_to(cr, 15, 38.5);
    cairo_close_path(cr);
    Shadow(cr, 1.2, 0.25);
    // Wide round-joined strokes round the corners: a dark rim, then the face's own colours.
    Outline(cr, RgbOf(0x17702A), 6.5);
    // The 4.5 face stroke covers all but the outer unit of the 6.5 rim, and the fill then covers
    // the inside.
    cairo_pattern_t* face = VerticalGradient(7, 41, RgbOf(0x6EDC6E), RgbOf(0x1C8F2C));
    cairo_set_source(cr, face);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke_preserve(cr);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    Gloss(cr, 7, 41);
    cairo_new_path(cr);
}

void DrawStop(cairo_t* cr)
{
    RoundedRect(cr, 10, 10, 28, 28, 4.5);
    Shadow(cr, 1.2, 0.25);
    FillVertical(cr, 10, 38, RgbOf(0x7E8DA3), RgbOf(0x34425A));
    Outline(cr, RgbOf(0x1F2838), 1.2);
    Gloss(cr, 10, 38);
    cairo_new_path(cr);
}

void DrawRecord(cairo_t* cr)
{
    cairo_arc(cr, 24, 24, 14.5, 0, 2 * M_PI);
    Shadow(cr, 1.2, 0.25);
    FillRadial(cr, 20, 18, 20, RgbOf(0xFF8A78), RgbOf(0xC0101B));
    Outline(cr, RgbOf(0x7E0A10), 1.2);
    cairo_new_path(cr);
    cairo_save(cr);
    // A 19 by 11 ellipse centred at (24, 16.5), filled with white that fades from 0.7 alpha at y
    // 11 to clear at y 22.
    cairo_translate(cr, 24, 16.5);
    cairo_scale(cr, 9.5, 5.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* light = cairo_pattern_create_linear(0, 11, 0, 22);
    cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(light, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
}

} // namespace harmorel::icons
