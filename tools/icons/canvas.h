// An image being drawn: a cairo ARGB32 surface whose drawing units are the design grid of
// the picture, scaled to its size in pixels.
#pragma once

#include <cairo.h>
#include <string>

namespace harmorel::icons {

class Canvas {
public:
    Canvas(int width, int height, double designWidth, double designHeight);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Context() const { return cr_; }
    bool SavePng(const std::string& path, std::string& error) const;

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

} // namespace harmorel::icons
