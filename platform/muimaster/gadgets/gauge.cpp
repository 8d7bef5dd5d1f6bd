// Gauge.mui: a bar that fills from 0 to its maximum, with an information text in
// which "%ld" stands for the current value. Every change is painted at once, so the
// gauge moves while the main task is busy with the work it shows.
#include "gadgets_private.h"

#include <QFontMetrics>
#include <QPainter>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// The per-object record. GaugeNew builds it in the object's instance space by placement new, and
// OM_DISPOSE tears it down by an explicit destructor call because infoText owns heap memory.
struct GaugeData {
    // The upper end of the bar. A zero or negative value draws an empty bar instead of being
    // divided by.
    LONG max = 100;
    LONG current = 0;
    // FormatNumber fills the current value into this text. When it is empty, no text is drawn and
    // the gauge keeps its bare thickness.
    std::string infoText;
    // Fixed at creation, because OM_SET does not handle it.
    bool horiz = false;
};

const QColor kFilled(0x4A, 0x6E, 0xA8);
const QColor kEmpty(0xE6, 0xE6, 0xE6);
constexpr int kThickness = 8; // the bar across, without text

IPTR GaugeNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    // A gauge is recessed unless it is given a frame of its own.
    Object* obj = SuperNewWithFrame(cl, trueClass, msg, MUIV_Frame_Gauge);
    if (obj == nullptr) {
        return 0;
    }
    // The superclass has built the object, so the instance space exists. Any value missing from
    // the tags keeps the defaults 100, 0, empty and vertical.
    auto* data = new (INST_DATA(cl, obj)) GaugeData;
    data->max = static_cast<LONG>(GetTagData(MUIA_Gauge_Max, 100, tags));
    data->current = static_cast<LONG>(GetTagData(MUIA_Gauge_Current, 0, tags));
    data->infoText = TextValue(GetTagData(MUIA_Gauge_InfoText, 0, tags));
    data->horiz = GetTagData(MUIA_Gauge_Horiz, FALSE, tags) != 0;
    return reinterpret_cast<IPTR>(obj);
}

// A value equal to the stored one is dropped from the list before it goes on, so only real changes
// reach the superclass. Any real change repaints at once with MADF_DRAWUPDATE.
IPTR GaugeSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<GaugeData>(cl, obj);
    SetList list(msg->ops_AttrList);
    bool changed = false;
    for (TagItem& tag : list) {
        // Current and Max share one path by pointing at the field to update. Any other tag, Horiz
        // included, falls to the InfoText test or passes on untouched.
        LONG* number = tag.ti_Tag == MUIA_Gauge_Current ? &data->current
                       : tag.ti_Tag == MUIA_Gauge_Max   ? &data->max
                                                        : nullptr;
        if (number != nullptr) {
            const auto value = static_cast<LONG>(tag.ti_Data);
            if (value == *number) {
                SetList::Drop(tag);
                continue;
            }
            *number = value;
            changed = true;
        } else if (tag.ti_Tag == MUIA_Gauge_InfoText) {
            std::string text = TextValue(tag.ti_Data);
            if (text == data->infoText) {
                SetList::Drop(tag);
                continue;
            }
            data->infoText = std::move(text);
            changed = true;
        }
    }
    if (changed) {
        MUI_Redraw(obj, MADF_DRAWUPDATE);
    }
    return list.PassOn(cl, obj, msg);
}

IPTR GaugeGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<GaugeData>(cl, obj);
    IPTR* store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_Gauge_Max:
        *store = static_cast<IPTR>(static_cast<SIPTR>(data->max));
        return TRUE;
    case MUIA_Gauge_Current:
        *store = static_cast<IPTR>(static_cast<SIPTR>(data->current));
        return TRUE;
    case MUIA_Gauge_InfoText:
        *store = reinterpret_cast<IPTR>(data->infoText.c_str());
        return TRUE;
    case MUIA_Gauge_Horiz:
        *store = data->horiz;
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR GaugeAskMinMax(Class* cl, Object* obj, MUIP_AskMinMax* msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    const auto* data = InstData<GaugeData>(cl, obj);
    const QFontMetrics metrics(GadgetFont());
    // With text, the bar is as thick as one line of the gadget font so the text fits. Without
    // text, it is kThickness pixels.
    const auto across = static_cast<WORD>(data->infoText.empty() ? kThickness : metrics.height());
    MUI_MinMax* mm = msg->MinMaxInfo;
    // Horizontal: at least 16 pixels long, 128 by default and stretchable without bound, with the
    // thickness fixed at across. Vertical: 16 and 128 high and unbounded, 8 to 16 wide, and the
    // text height is not added.
    if (data->horiz) {
        mm->MinWidth += 2 * kThickness;
        mm->DefWidth += 16 * kThickness;
        mm->MaxWidth = MUI_MAXMAX;
        mm->MinHeight += across;
        mm->DefHeight += across;
        mm->MaxHeight += across;
    } else {
        mm->MinHeight += 2 * kThickness;
        mm->DefHeight += 16 * kThickness;
        mm->MaxHeight = MUI_MAXMAX;
        mm->MinWidth += kThickness;
        mm->DefWidth += 2 * kThickness;
        mm->MaxWidth += 2 * kThickness;
    }
    KeepFixedSize(obj, mm);
    return 0;
}

IPTR GaugeDraw(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    QPainter* painter = DrawPainter(obj);
    if (painter == nullptr) {
        return 0;
    }
    const auto* data = InstData<GaugeData>(cl, obj);
    const QRect box = InnerRect(obj);
    // Current is held within 0..max, or at 0 when max is negative, so the 64-bit product below
    // cannot overflow. Example: max 100, current 30 and a 200-pixel-wide horizontal box give
    // filled = 30*200/100 = 60.
    const qint64 current = std::clamp<qint64>(data->current, 0, std::max<LONG>(data->max, 0));
    const qint64 length = data->horiz ? box.width() : box.height();
    const int filled = data->max > 0 ? static_cast<int>(current * length / data->max) : 0;
    QRect bar = box;
    if (data->horiz) {
        bar.setWidth(filled);
    } else {
        // A vertical bar grows up from the bottom. With filled 0, top becomes bottom+1 and the
        // rect is empty.
        bar.setTop(box.bottom() - filled + 1);
    }
    painter->fillRect(box, kEmpty);
    painter->fillRect(bar, kFilled);
    if (data->infoText.empty()) {
        return 0;
    }
    // The text is shrunk to a low gauge, and drawn light over the filled part.
    QFont font = GadgetFont();
    // The font shrinks only when the box is more than 4 pixels high, so the pixel size stays at
    // least 4.
    if (QFontMetrics(font).height() > box.height() && box.height() > 4) {
        font.setPixelSize(box.height() - 1);
    }
    painter->setFont(font);
    const QString text = FormatNumber(data->infoText, data->current);
    // The text is drawn twice: black over the whole box, then white clipped to the filled bar, so
    // each glyph changes colour where the fill ends. save and restore keep the clip and pen from
    // reaching later drawing.
    painter->save();
    painter->setClipRect(box);
    painter->setPen(Qt::black);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->setClipRect(bar);
    painter->setPen(Qt::white);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
    return 0;
}

} // namespace

// The size of each gauge's instance record, the space in which GaugeNew places a GaugeData.
const ULONG kGaugeRecordSize = sizeof(GaugeData);

IPTR GaugeDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return GaugeNew(cl, obj, msg);
    case OM_DISPOSE:
        InstData<GaugeData>(cl, obj)->~GaugeData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        return GaugeSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return GaugeGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_AskMinMax:
        return GaugeAskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        return GaugeDraw(cl, obj, msg);
    // The text as the gauge shows it, with the current value filled in, copied into the caller's
    // buffer of get->size bytes.
    case MUIM_GetText: {
        auto* data = InstData<GaugeData>(cl, obj);
        auto* get = reinterpret_cast<MUIP_GetText*>(msg);
        CopyText(FormatNumber(data->infoText, data->current).toUtf8().constData(), get->buffer,
                 get->size);
        return TRUE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
