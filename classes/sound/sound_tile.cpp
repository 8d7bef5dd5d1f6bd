// The waveform tile of a clip: drawn once with cairo into an ARGB buffer when the
// clip is made; showing the clip only fills its box and blends the buffer over it.
#include "sound_private.h"

#include <algorithm>
#include <climits>
#include <cybergraphics/cybergraphics.h>

namespace {

constexpr ULONG kSelectedFill = 0x00FF0000;
constexpr ULONG kPlainFill = 0x00000000;
// A lit tile (under the pointer or selected) lets a fifth of the fill show through.
constexpr ULONG kLitAlpha = 0xCCCCCCCC;
constexpr ULONG kOpaque = 0xFFFFFFFF;
constexpr ULONG kPixelBytes = 4;
constexpr ULONG kSampleBytes = 2;
constexpr double kLineWidth = 0.7;
// Each channel's band lies between 5 pixels below its half's top and 5 pixels above
// its bottom, less another 5: for a height of 50, y = 5 to 20 and 30 to 45.
constexpr LONG kBaselineLift = 5;
constexpr LONG kBandMargin = 10;
constexpr double kFullScale = 32768.0;
// cairo makes no image surface wider than this; a wider tile is drawn in strips of
// the one buffer.
constexpr ULONG kMaxSurfaceWidth = 32767;

// How the samples of a clip become points: one every `step` frames, x one pixel
// apart; a sample's signed value s lies at middle - s * scale, full scale spanning
// the band.
struct Wave {
    ULONG step;      // frames per point, at least 1
    ULONG frameSize; // bytes
    double baseline; // the band's lower edge
    double middle;   // where silence lies
    double scale;    // pixels per unit of a sample
};

// A clip with fewer frames than its tile has pixels gets one point per frame, and
// is drawn as far as it goes rather than never.
Wave WaveOf(const SoundData* data)
{
    Wave wave;
    wave.frameSize = kSampleBytes * data->channels;
    const ULONG perPixel = data->length / data->width;
    wave.step = std::max<ULONG>(perPixel / wave.frameSize, 1);
    const LONG half = static_cast<LONG>(data->height / 2);
    const LONG band = std::max<LONG>(half - kBandMargin, 0);
    wave.baseline = half - kBaselineLift;
    wave.middle = wave.baseline - band / 2.0;
    wave.scale = band / 2.0 / kFullScale;
    return wave;
}

WORD SampleAt(const UBYTE* bytes)
{
    return static_cast<WORD>((bytes[0] << 8) | bytes[1]);
}

// One channel's polyline over the points from `first` to `last` (a strip's share,
// with a point either side so the line runs on across the strips' seams). Each
// segment is stroked on its own: one stroke of the whole zigzag costs cairo three
// times as much (it works out where the line crosses itself), and at this width the
// joins look the same.
void StrokeChannel(cairo_t* cairo, const SoundData* data, const Wave& wave, ULONG channel,
                   ULONG first, ULONG last)
{
    cairo_set_line_width(cairo, kLineWidth);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    bool started = first == 0;
    double x = 0;
    double y = wave.middle;
    for (ULONG i = first; i <= last; ++i) {
        const UQUAD offset = UQUAD{i} * wave.step * wave.frameSize + kSampleBytes * channel;
        if (offset + kSampleBytes > data->length) {
            break;
        }
        const double nextY = wave.middle - SampleAt(data->data + offset) * wave.scale;
        if (started) {
            cairo_move_to(cairo, x, y);
            cairo_line_to(cairo, i, nextY);
            cairo_stroke(cairo);
        }
        started = true;
        x = i;
        y = nextY;
    }
}

// The strip of the tile from x = `left` on, `width` pixels wide: white, then the
// first channel in the upper half and the second in the lower half. A clip of more
// channels shows its first two; one of none, or without a whole frame, shows white.
void RenderStrip(cairo_t* cairo, const SoundData* data, ULONG left, ULONG width)
{
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_GRAY);
    cairo_translate(cairo, -static_cast<double>(left), 0);
    cairo_save(cairo);
    cairo_rectangle(cairo, left, 0, width, data->height);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_fill(cairo);
    cairo_restore(cairo);
    // Without a whole frame of PCM there is no point to draw.
    if (data->data == nullptr || data->channels == 0 ||
        data->channels > data->length / kSampleBytes) {
        return;
    }
    const Wave wave = WaveOf(data);
    const ULONG first = left > 0 ? left - 1 : 0;
    const ULONG last = left + width;
    StrokeChannel(cairo, data, wave, 0, first, last);
    if (data->channels >= 2) {
        cairo_translate(cairo, 0, data->height / 2);
        StrokeChannel(cairo, data, wave, 1, first, last);
    }
}

// A context on the buffer's columns from `left` on; NULL when cairo refuses the
// surface. The surface stays with the context (released at teardown).
cairo_t* NewStripContext(SoundData* data, ULONG left, ULONG width)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(data->pixels + left), CAIRO_FORMAT_ARGB32,
        static_cast<int>(width), static_cast<int>(data->height),
        static_cast<int>(data->width * kPixelBytes));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return cairo_create(surface);
}

void DestroyContext(cairo_t* cairo)
{
    cairo_surface_t* surface = cairo_get_target(cairo);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return;
    }
    if (cairo_status(cairo) == CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cairo);
    }
    cairo_surface_destroy(surface);
}

// A buffer of width x height pixels, when its rows and its size can be addressed.
bool TileFits(const SoundData* data)
{
    const UQUAD bytes = UQUAD{data->width} * data->height * kPixelBytes;
    return data->width > 0 && data->height > 0 && data->height <= INT_MAX &&
           UQUAD{data->width} * kPixelBytes <= INT_MAX && bytes <= ULONG_MAX;
}

} // namespace

void MakeTile(SoundData* data)
{
    if (!TileFits(data)) {
        return;
    }
    data->pixels =
        static_cast<ULONG*>(AllocVecPooled(data->pool, data->width * data->height * kPixelBytes));
    if (data->pixels == nullptr) {
        return;
    }
    for (ULONG left = 0; left < data->width; left += kMaxSurfaceWidth) {
        const ULONG width = std::min(kMaxSurfaceWidth, data->width - left);
        cairo_t* cairo = NewStripContext(data, left, width);
        if (cairo == nullptr) {
            continue;
        }
        RenderStrip(cairo, data, left, width);
        // The first strip's context is the clip's, kept until the clip goes; the
        // others of a wide tile are done with once drawn.
        if (left == 0) {
            data->cairo = cairo;
        } else {
            DestroyContext(cairo);
        }
    }
}

void FreeTile(SoundData* data)
{
    if (data->cairo != nullptr) {
        DestroyContext(data->cairo);
        data->cairo = nullptr;
    }
}

IPTR DrawTile(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    if ((reinterpret_cast<MUIP_Draw*>(msg)->flags & MADF_DRAWOBJECT) == 0) {
        return 0;
    }
    const SoundData* data = InstData<SoundData>(cl, obj);
    FillPixelArray(_rp(obj), _mleft(obj), _mtop(obj), data->width, _mheight(obj),
                   data->selected == 1 ? kSelectedFill : kPlainFill);
    if (data->pixels != nullptr) {
        WritePixelArrayAlpha(data->pixels, 0, 0, data->width * kPixelBytes, _rp(obj), _mleft(obj),
                             _mtop(obj), data->width, data->height,
                             data->hover == 1 || data->selected == 1 ? kLitAlpha : kOpaque);
    }
    return 0;
}
