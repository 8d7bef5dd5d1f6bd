// cybergraphics on the painter an object draws with during MUIM_Draw.
#include "cybergraphics.h"

#include <QImage>
#include <QPainter>
#include <climits>
#include <muimaster/mui_qt.h>

namespace {

// Qt measures in int; a box beyond that is no box the rastport could show.
bool DrawableSize(ULONG width, ULONG height)
{
    return width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX;
}

} // namespace

ULONG FillPixelArray(RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height, ULONG argb)
{
    if (rp == nullptr || rp->painter == nullptr || !DrawableSize(width, height)) {
        return 0;
    }
    const QColor colour((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    rp->painter->fillRect(destX, destY, int(width), int(height), colour);
    return ULONG{width} * height;
}

ULONG WritePixelArrayAlpha(APTR source, ULONG sourceX, ULONG sourceY, ULONG sourceModulo,
                           RastPort* rp, LONG destX, LONG destY, ULONG width, ULONG height,
                           ULONG globalAlpha)
{
    if (source == nullptr || rp == nullptr || rp->painter == nullptr ||
        !DrawableSize(width, height) ||
        std::size_t{sourceModulo} < (std::size_t{sourceX} + width) * 4) {
        return 0;
    }
    const auto* first = static_cast<const uchar*>(source) + std::size_t{sourceY} * sourceModulo +
                        std::size_t{sourceX} * 4;
    // cairo's ARGB32 rows, read in place.
    const QImage image(first, int(width), int(height), sourceModulo,
                       QImage::Format_ARGB32_Premultiplied);
    QPainter* painter = rp->painter;
    const qreal opacity = painter->opacity();
    painter->setOpacity(opacity * ((globalAlpha >> 24) & 0xFF) / 255.0);
    painter->drawImage(destX, destY, image);
    painter->setOpacity(opacity);
    return ULONG{width} * height;
}
