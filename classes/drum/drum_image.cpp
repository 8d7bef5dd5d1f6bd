// The pad's picture: a golden disc with a darker rim, the sound's file name and the
// key label, painted once with cairo into an ARGB buffer of the pad's and repainted
// only after a load. Drawing the pad blends that buffer into the window, fully
// opaque, or at two thirds while the pad is pressed.
#include "drum_private.h"

#include <algorithm>
#include <charsets/charsets.h>
#include <cybergraphics/cybergraphics.h>
#include <dos/dos.h>

namespace {

constexpr ULONG kPixelBytes = 4;
constexpr double kFullCircle = 6.2831844;
constexpr double kFontSize = 12.0;
constexpr ULONG kPressedAlpha = 0xAAAAAAAA;
constexpr ULONG kOpaque = 0xFFFFFFFF;

// A UTF-8 copy of a text in the system's character set, in a block of the pad's
// pool that stays until the pad goes; NULL when it cannot be converted.
STRPTR ToUtf8(CONST_STRPTR text, DrumData* data)
{
    if (text == nullptr) {
        return nullptr;
    }
    const ULONG system = GetSystemCharset(nullptr, 0);
    if (system == 0) {
        return nullptr;
    }
    const LONG length = GetByteSize(text, -1, system, MIBENUM_UTF_8);
    if (length < 0) {
        return nullptr;
    }
    auto* block = static_cast<STRPTR>(AllocVecPooled(data->pool, ULONG(length) + 1));
    if (block == nullptr) {
        return nullptr;
    }
    if (ConvertText(text, -1, block, -1, system, MIBENUM_UTF_8) == -1) {
        FreeVecPooled(data->pool, block);
        return nullptr;
    }
    return block;
}

// A text centred across the pad, its baseline `lines` font heights below the top of
// a font-high line centred on the pad.
void ShowCentred(DrumData* data, CONST_STRPTR text, double lines)
{
    cairo_t* cr = data->context;
    STRPTR measured = ToUtf8(text, data);
    if (measured == nullptr) {
        return;
    }
    cairo_text_extents_t extents;
    cairo_font_extents_t font;
    cairo_text_extents(cr, measured, &extents);
    cairo_font_extents(cr, &font);
    FreeVecPooled(data->pool, measured);
    const double x = (double(data->width) - extents.x_advance) / 2;
    const double y = (double(data->height) - font.height) / 2 + lines * font.height;
    cairo_move_to(cr, x, y);
    if (STRPTR shown = ToUtf8(text, data)) {
        cairo_show_text(cr, shown);
        FreeVecPooled(data->pool, shown);
    }
}

} // namespace

void DrumMakePicture(DrumData* data)
{
    if (data->width <= 0 || data->height <= 0) {
        return;
    }
    const ULONG bytes = ULONG(data->width) * ULONG(data->height) * kPixelBytes;
    data->pixels = static_cast<ULONG*>(AllocVecPooled(data->pool, bytes));
    if (data->pixels == nullptr) {
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(data->pixels), CAIRO_FORMAT_ARGB32, data->width,
        data->height, data->width * kPixelBytes);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        data->context = cairo_create(surface);
    }
    cairo_surface_destroy(surface); // the context keeps its own reference
    DrumRenderPad(data);
}

void DrumRenderPad(DrumData* data)
{
    cairo_t* cr = data->context;
    if (cr == nullptr) {
        return;
    }
    const ULONG w = ULONG(data->width);
    const ULONG h = ULONG(data->height);
    const double cx = double(w >> 1);
    const double cy = double(h >> 1);
    cairo_save(cr);
    cairo_arc(cr, cx, cy, double(w >> 1), 0, kFullCircle);
    cairo_close_path(cr);
    cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    cairo_pattern_t* gold =
        cairo_pattern_create_radial(cx, cy, double(w >> 2), cx, cy, double(w >> 1));
    cairo_pattern_add_color_stop_rgb(gold, 0.8, 0.9, 0.7, 0.3);
    cairo_pattern_add_color_stop_rgb(gold, 1.0, 0.5, 0.4, 0.3);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    cairo_set_source_rgb(cr, 0, 0, 0);
    ShowCentred(data, data->path != nullptr ? FilePart(data->path) : nullptr, 1);
    ShowCentred(data, data->label, 2);
    cairo_restore(cr);
    cairo_surface_flush(cairo_get_target(cr));
}

void DrumFreePicture(DrumData* data)
{
    if (data->context != nullptr) {
        cairo_destroy(data->context);
        data->context = nullptr;
    }
}

IPTR DrumDraw(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    if ((reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT) == 0) {
        return 0;
    }
    const DrumData* data = DrumInst(cl, obj);
    if (data->pixels != nullptr && data->context != nullptr) {
        // The pad is laid out at exactly its picture's size; should a layout give it
        // more, only the picture is blended, never what lies past it.
        const ULONG width = std::min<ULONG>(ULONG(_mwidth(obj)), ULONG(data->width));
        const ULONG height = std::min<ULONG>(ULONG(_mheight(obj)), ULONG(data->height));
        WritePixelArrayAlpha(data->pixels, 0, 0, ULONG(data->width) * kPixelBytes, _rp(obj),
                             _mleft(obj), _mtop(obj), width, height,
                             data->pressed == 1 ? kPressedAlpha : kOpaque);
    }
    return 0;
}
