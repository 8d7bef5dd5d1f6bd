// Image.mui: one of MUI's small built-in images by number, drawn in the gadget style
// (the pop-up file image shows a drawer with a sheet in it).
#include "gadgets_private.h"

#include <QPainter>
#include <QPainterPath>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Holds only the image number. It is read once at creation, and OM_SET does not change it.
struct ImageData {
    IPTR imageId = 0;
};

// The image's size in pixels. AskMinMax reserves it, and ImageDraw centres a box of this size.
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 14;

void DrawPopFile(QPainter& painter, const QRect& box)
{
    const QColor ink(0x30, 0x30, 0x30);
    // A drawer with its tab, and a sheet standing in it.
    const QRectF drawer(box.left() + 1.5, box.top() + 4.5, box.width() - 3, box.height() - 6);
    // The tab rises 2 pixels from the drawer's top left, runs 5 across and slopes back down to 6.
    QPainterPath tab;
    tab.moveTo(drawer.left(), drawer.top());
    tab.lineTo(drawer.left(), drawer.top() - 2);
    tab.lineTo(drawer.left() + 5, drawer.top() - 2);
    tab.lineTo(drawer.left() + 6, drawer.top());
    painter.setPen(QPen(ink, 1));
    painter.setBrush(QColor(0xF0, 0xD0, 0x70));
    painter.drawRect(drawer);
    painter.drawPath(tab);
    painter.setBrush(Qt::white);
    // The sheet is drawn last, so it covers the drawer's top edge and stands 3 pixels above it.
    painter.drawRect(QRectF(drawer.left() + 3, drawer.top() - 3, drawer.width() - 6, 5));
}

void DrawArrow(QPainter& painter, const QRect& box)
{
    const QPointF centre = QRectF(box).center();
    // A downward triangle 8 wide and 5 high around the box centre. Every image number other than
    // MUII_PopFile gets it.
    const QPointF points[] = {centre + QPointF(-4, -2), centre + QPointF(4, -2),
                              centre + QPointF(0, 3)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.drawPolygon(points, 3);
}

IPTR ImageAskMinMax(Class* cl, Object* obj, MUIP_AskMinMax* msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    MUI_MinMax* mm = msg->MinMaxInfo;
    AddFixedSize(mm, kImageWidth, kImageHeight);
    KeepFixedSize(obj, mm);
    return 0;
}

IPTR ImageDraw(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    QPainter* painter = DrawPainter(obj);
    if (painter == nullptr) {
        return 0;
    }
    // The image keeps its fixed size, centred in a larger gadget. When pressed or selected, it
    // moves one pixel down and right to look pushed in.
    QRect box(QPoint(), QSize(kImageWidth, kImageHeight));
    box.moveCenter(InnerRect(obj).center());
    const AreaData* area = AreaOf(obj);
    if (area->pressed || area->selected) {
        box.translate(1, 1);
    }
    // save and restore keep the antialiasing hint and brush from reaching later drawing on the
    // shared painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (InstData<ImageData>(cl, obj)->imageId == static_cast<IPTR>(MUII_PopFile)) {
        DrawPopFile(*painter, box);
    } else {
        DrawArrow(*painter, box);
    }
    painter->restore();
    return 0;
}

} // namespace

const ULONG kImageRecordSize = sizeof(ImageData);

IPTR ImageDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        Object* made = SuperNew(cl, obj, msg);
        if (made != nullptr) {
            // Only creation reads MUIA_Image_Spec, and a missing tag leaves 0.
            InstData<ImageData>(cl, made)->imageId =
                GetTagData(MUIA_Image_Spec, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList);
        }
        return reinterpret_cast<IPTR>(made);
    }
    case MUIM_AskMinMax:
        return ImageAskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        return ImageDraw(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
