/*
 * Small cairo helpers shared by the pictures. RoundedRect adds to the current path, and the fill,
 * outline and shadow helpers keep that path, so one shape can be shadowed, filled and outlined in
 * turn. Callers clear the path with cairo_new_path when done. Each gradient pattern lives only for
 * its one fill.
 */
#include "paint.h"

#include <cmath>

namespace harmorel::icons {

void SetColour(cairo_t* cr, Rgb colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    constexpr double quarter = M_PI / 2;
    // A new sub-path keeps the first arc from joining the current point with a line; the corners
    // then follow clockwise from the top right, with y growing downward.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -quarter, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, quarter);
    cairo_arc(cr, x + radius, y + h - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

cairo_pattern_t* VerticalGradient(double y0, double y1, Rgb top, Rgb bottom)
{
    // The gradient runs along y in user space, so a fill's colour depends only on height; the
    // caller owns the returned pattern.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    return gradient;
}

void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom)
{
    cairo_pattern_t* gradient = VerticalGradient(y0, y1, top, bottom);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    // The context keeps its own reference to the source, so the pattern can be released right
    // after filling.
    cairo_pattern_destroy(gradient);
}

void FillRadial(cairo_t* cr, double cx, double cy, double radius, Rgb inner, Rgb outer)
{
    cairo_pattern_t* gradient = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(gradient, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, outer.r, outer.g, outer.b);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
}

void Outline(cairo_t* cr, Rgb colour, double width, double alpha)
{
    SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke_preserve(cr);
}

void Shadow(cairo_t* cr, double dy, double alpha)
{
    // A few widening strokes of falling strength stand in for a blur, which cairo lacks.
    cairo_path_t* path = cairo_copy_path(cr);
    // The path was copied before the translation, so appending it here moves it down by dy.
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    // Three strokes 3.6, 2.4 and 1.2 units wide, each at a third of alpha, overlap to darken
    // toward the shape, which is then filled at full alpha.
    for (int step = 3; step >= 1; --step) {
        cairo_set_source_rgba(cr, 0, 0, 0, alpha / 3);
        cairo_set_line_width(cr, step * 1.2);
        cairo_stroke_preserve(cr);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_fill(cr);
    cairo_restore(cr);
    // cairo_restore does not bring back the path, so the untranslated copy is appended again for
    // the caller's own fill.
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

} // namespace harmorel::icons
