// Dtpic.mui: a picture from an image file; a relative name is taken from the current
// directory. With an input mode it is a button whose picture moves in while pressed.
#include "gadgets_private.h"

#include <QImage>
#include <QPainter>
#include <climits>
#include <dos/dos.h>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// name is the name as given, empty when none was given; image is null when the name is empty,
// cannot be resolved, or names a file that does not load.
struct DtpicData {
    std::string name;
    QImage image;
};

QImage LoadImage(const std::string& name)
{
    char path[PATH_MAX];
    // An empty name, or one that ResolvePath cannot turn into a path, gives a null image without a
    // message; only a resolved file that fails to load is logged.
    if (name.empty() || !ResolvePath(name.c_str(), path, sizeof(path))) {
        return QImage();
    }
    QImage image(QString::fromUtf8(path));
    if (image.isNull()) {
        KPrintF("Dtpic: cannot load %s\n", name.c_str());
    }
    return image;
}

IPTR DtpicNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    // Constructed in place in the instance memory; OM_DISPOSE runs its destructor by hand.
    auto* data = new (INST_DATA(cl, obj)) DtpicData;
    // Without MUIA_Dtpic_Name the name is empty and there is no picture.
    data->name =
        TextValue(GetTagData(MUIA_Dtpic_Name, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList));
    data->image = LoadImage(data->name);
    return reinterpret_cast<IPTR>(obj);
}

IPTR DtpicSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<DtpicData>(cl, obj);
    SetList list(msg->ops_AttrList);
    for (TagItem& tag : list) {
        if (tag.ti_Tag != MUIA_Dtpic_Name) {
            continue;
        }
        std::string name = TextValue(tag.ti_Data);
        // An unchanged name is dropped, so the file is not loaded again and no notification goes
        // out.
        if (name == data->name) {
            SetList::Drop(tag);
            continue;
        }
        data->name = std::move(name);
        data->image = LoadImage(data->name);
        // The new picture may have another size, so the sizes are asked for again and the gadget
        // is repainted.
        GadgetChanged(obj);
    }
    return list.PassOn(cl, obj, msg);
}

IPTR DtpicAskMinMax(Class* cl, Object* obj, MUIP_AskMinMax* msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // Each side is bounded to half of MUI_MAXMAX, and a null image adds nothing; for example, a
    // 64x32 picture adds 64 to the minimum, default and maximum width and 32 to each height.
    const QSize size =
        InstData<DtpicData>(cl, obj)->image.size().boundedTo(QSize(MUI_MAXMAX / 2, MUI_MAXMAX / 2));
    MUI_MinMax* mm = msg->MinMaxInfo;
    AddFixedSize(mm, size.width(), size.height());
    // A fixed width or height then replaces the sum.
    KeepFixedSize(obj, mm);
    return 0;
}

IPTR DtpicDraw(Class* cl, Object* obj, Msg msg)
{
    // The superclass draws first, so the picture is painted over what it draws.
    DoSuperMethodA(cl, obj, msg);
    QPainter* painter = DrawPainter(obj);
    const auto* data = InstData<DtpicData>(cl, obj);
    if (painter == nullptr || data->image.isNull()) {
        return 0;
    }
    const QRect box = InnerRect(obj);
    QRect target(QPoint(), data->image.size());
    // The picture keeps its own size and is centred on the inner box, without scaling.
    target.moveCenter(box.center());
    const AreaData* area = AreaOf(obj);
    // Only a gadget with an input mode shows a press: while it is pressed or selected, the picture
    // moves one pixel down and right and gets a translucent black cover.
    const bool pressed =
        area->inputMode != MUIV_InputMode_None && (area->pressed || area->selected);
    if (pressed) {
        target.translate(1, 1);
    }
    painter->drawImage(target, data->image);
    if (pressed) {
        painter->fillRect(target, QColor(0, 0, 0, 40));
    }
    return 0;
}

} // namespace

const ULONG kDtpicRecordSize = sizeof(DtpicData);

IPTR DtpicDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return DtpicNew(cl, obj, msg);
    case OM_DISPOSE:
        InstData<DtpicData>(cl, obj)->~DtpicData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        return DtpicSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        if (get->opg_AttrID == MUIA_Dtpic_Name) {
            *get->opg_Storage = reinterpret_cast<IPTR>(InstData<DtpicData>(cl, obj)->name.c_str());
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_AskMinMax:
        return DtpicAskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        return DtpicDraw(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
