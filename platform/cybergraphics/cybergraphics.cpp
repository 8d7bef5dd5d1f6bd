// cybergraphics on the painter an object draws with during MUIM_Draw.
#include "cybergraphics.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <muimaster/mui_qt.h>

namespace {

// A box in 64-bit numbers, so that no sum of places and sizes overflows.
struct Span {
    long long left = 0;
    long long top = 0;
    long long right = 0; // one past the last pixel
    long long bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
};

// Only the part of the box that this paint can show is drawn, so that a box far
// outside it (a long clip scrolled away) costs nothing and never reaches the paint
// engine with coordinates it cannot take.
Span Clip(const RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height)
{
    const QRect& shown = rp->visible;
    const Span visible{shown.left(), shown.top(),
                       static_cast<long long>(shown.left()) + shown.width(),
                       static_cast<long long>(shown.top()) + shown.height()};
    Span box{destX, destY, static_cast<long long>(destX) + width,
             static_cast<long long>(destY) + height};
    box.left = std::max(box.left, visible.left);
    box.top = std::max(box.top, visible.top);
    box.right = std::min(box.right, visible.right);
    box.bottom = std::min(box.bottom, visible.bottom);
    return box;
}

QRect RectOf(const Span& span)
{
    return QRect(static_cast<int>(span.left), static_cast<int>(span.top),
                 static_cast<int>(span.right - span.left),
                 static_cast<int>(span.bottom - span.top));
}

} // namespace

ULONG FillPixelArray(RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height, ULONG argb)
{
    if (rp == nullptr || rp->painter == nullptr || width == 0 || height == 0) {
        return 0;
    }
    const Span box = Clip(rp, destX, destY, width, height);
    if (!box.Empty()) {
        const QColor colour((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
        rp->painter->fillRect(RectOf(box), colour);
    }
    return width * height;
}

ULONG WritePixelArrayAlpha(APTR source, ULONG sourceX, ULONG sourceY, ULONG sourceModulo,
                           RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height,
                           ULONG globalAlpha)
{
    if (source == nullptr || rp == nullptr || rp->painter == nullptr || width == 0 || height == 0 ||
        std::size_t{sourceModulo} < (std::size_t{sourceX} + width) * 4) {
        return 0;
    }
    const Span box = Clip(rp, destX, destY, width, height);
    if (!box.Empty()) {
        // cairo's ARGB32 rows, read in place from the first visible pixel on.
        const std::size_t row = std::size_t{sourceY} + static_cast<std::size_t>(box.top - destY);
        const std::size_t column =
            std::size_t{sourceX} + static_cast<std::size_t>(box.left - destX);
        const auto* first = static_cast<const uchar*>(source) + row * sourceModulo + column * 4;
        const QRect target = RectOf(box);
        const QImage image(first, target.width(), target.height(), sourceModulo,
                           QImage::Format_ARGB32_Premultiplied);
        QPainter* painter = rp->painter;
        const qreal opacity = painter->opacity();
        painter->setOpacity(opacity * ((globalAlpha >> 24) & 0xFF) / 255.0);
        painter->drawImage(target.topLeft(), image);
        painter->setOpacity(opacity);
    }
    return width * height;
}
