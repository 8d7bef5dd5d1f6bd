// cybergraphics on the painter an object draws with during MUIM_Draw.
#include "cybergraphics.h"

#include <QImage>
#include <QPainter>
#include <muimaster/mui_qt.h>

ULONG FillPixelArray(RastPort* rp, UWORD destX, UWORD destY, UWORD width, UWORD height, ULONG argb)
{
    if (rp == nullptr || rp->painter == nullptr || width == 0 || height == 0) {
        return 0;
    }
    const QColor colour((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    rp->painter->fillRect(destX, destY, width, height, colour);
    return ULONG{width} * height;
}

ULONG WritePixelArrayAlpha(APTR source, UWORD sourceX, UWORD sourceY, UWORD sourceModulo,
                           RastPort* rp, UWORD destX, UWORD destY, UWORD width, UWORD height,
                           ULONG globalAlpha)
{
    if (source == nullptr || rp == nullptr || rp->painter == nullptr || width == 0 || height == 0 ||
        std::size_t{sourceModulo} < (std::size_t{sourceX} + width) * 4) {
        return 0;
    }
    const auto* first = static_cast<const uchar*>(source) + std::size_t{sourceY} * sourceModulo +
                        std::size_t{sourceX} * 4;
    // cairo's ARGB32 rows, read in place.
    const QImage image(first, width, height, sourceModulo, QImage::Format_ARGB32_Premultiplied);
    QPainter* painter = rp->painter;
    const qreal opacity = painter->opacity();
    painter->setOpacity(opacity * ((globalAlpha >> 24) & 0xFF) / 255.0);
    painter->drawImage(destX, destY, image);
    painter->setOpacity(opacity);
    return ULONG{width} * height;
}
