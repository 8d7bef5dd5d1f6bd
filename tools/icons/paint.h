// Small drawing helpers shared by the pictures: colours, rounded shapes and gradients.
#pragma once

#include <cairo.h>

namespace harmorel::icons {

struct Rgb {
    double r, g, b;
};

constexpr Rgb RgbOf(unsigned hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

void SetColour(cairo_t* cr, Rgb colour, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);

cairo_pattern_t* VerticalGradient(double y0, double y1, Rgb top, Rgb bottom);

// Fills the current path (and keeps it) with a gradient from `top` at y0 to `bottom` at y1.
void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
void FillRadial(cairo_t* cr, double cx, double cy, double radius, Rgb inner, Rgb outer);

// Strokes the current path (and keeps it) in one colour.
void Outline(cairo_t* cr, Rgb colour, double width, double alpha = 1.0);

// A soft drop shadow under the current path, drawn before the shape itself.
void Shadow(cairo_t* cr, double dy, double alpha);

} // namespace harmorel::icons
