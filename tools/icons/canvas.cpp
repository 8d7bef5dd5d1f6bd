/*
 * Owns one cairo image surface and its context, and frees both in the destructor. The constructor
 * scales the context so callers draw in design units; for example, a 48-unit grid saved at 32
 * pixels is scaled by 2/3. SavePng flushes pending drawing first and, on failure, puts cairo's
 * message in `error`.
 */
#include "canvas.h"

namespace harmorel::icons {

Canvas::Canvas(int width, int height, double designWidth, double designHeight)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
    cairo_scale(cr_, width / designWidth, height / designHeight);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas()
{
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

bool Canvas::SavePng(const std::string& path, std::string& error) const
{
    cairo_surface_flush(surface_);
    const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        error = cairo_status_to_string(status);
    return status == CAIRO_STATUS_SUCCESS;
}

} // namespace harmorel::icons
