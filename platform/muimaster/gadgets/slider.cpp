// Slider.mui: a Numeric.mui shown as a knob in a recessed track; the knob carries the
// value. Dragging the knob, or pressing beside it, sets the value.
#include "gadgets_private.h"

#include <QFontMetrics>
#include <QPainter>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Per-object record, built in the instance memory by SliderNew and destroyed at OM_DISPOSE.
// `dragging` runs from a press inside the slider until the release or MUIM_Cleanup, and also draws
// the knob with a pressed frame. `grab` is the distance from the knob's start (its left edge, or
// its bottom edge when vertical) to the pointer. ValueAt subtracts it so the knob does not jump
// under the pointer.
struct SliderData {
    bool horiz = true;
    bool dragging = false;
    int grab = 0; // where in the knob the pointer holds it
    // Filled in by SliderNew, added to the window at MUIM_Setup and removed at MUIM_Cleanup.
    MUI_EventHandlerNode handler;
};

constexpr int kKnobPadding = 10;
const QColor kTrack(0xA8, 0xA8, 0xA8);

// A horizontal knob is as wide as the wider of the texts of the minimum and the maximum, plus the
// padding. Its size therefore does not follow the current value: with "0" at 7 px and "100" at 21
// px it is 31 px. A vertical knob is one text line plus 4 tall.
int KnobLength(Object* obj, const SliderData* slider)
{
    const NumericData* numeric = NumericOf(obj);
    const QFontMetrics metrics(GadgetFont());
    if (!slider->horiz) {
        return metrics.height() + 4;
    }
    const int widest = std::max(metrics.horizontalAdvance(NumericText(numeric, numeric->min)),
                                metrics.horizontalAdvance(NumericText(numeric, numeric->max)));
    return widest + kKnobPadding;
}

// How far the knob travels along the track.
int TrackLength(Object* obj, const SliderData* slider)
{
    const QRect box = InnerRect(obj);
    // This can be negative when the box is shorter than the knob. KnobRect clamps it to 0, and
    // ValueAt then keeps the current value.
    return (slider->horiz ? box.width() : box.height()) - KnobLength(obj, slider);
}

QRect KnobRect(Object* obj, const SliderData* slider)
{
    const NumericData* numeric = NumericOf(obj);
    const QRect box = InnerRect(obj);
    const int span = std::max(TrackLength(obj, slider), 0);
    // The range is taken in 64 bits because max minus min of two LONGs can overflow 32. For
    // example, min 0, max 100, value 25 and a span of 200 give an offset of 25*200/100 = 50.
    const qint64 range = qint64{numeric->max} - numeric->min;
    const int offset =
        range > 0 ? static_cast<int>((qint64{numeric->value} - numeric->min) * span / range) : 0;
    const int length = KnobLength(obj, slider);
    if (slider->horiz) {
        return QRect(box.left() + offset, box.top(), length, box.height());
    }
    // A vertical slider has its minimum at the bottom.
    return QRect(box.left(), box.bottom() - offset - length + 1, box.width(), length);
}

LONG ValueAt(Object* obj, const SliderData* slider, int x, int y)
{
    const NumericData* numeric = NumericOf(obj);
    const QRect box = InnerRect(obj);
    const int span = TrackLength(obj, slider);
    if (span <= 0) {
        return numeric->value;
    }
    // This is where the knob's start would lie, counted rightwards from the left edge or upwards
    // from the bottom edge, with the grab taken off.
    const int along =
        slider->horiz ? x - box.left() - slider->grab : box.bottom() - y - slider->grab;
    const qint64 range = qint64{numeric->max} - numeric->min;
    // Adding span/2 rounds to the nearest value. With span 200, range 100 and along 51:
    // (5100+100)/200 = 26. A negative along, or one past the span, gives a value outside the
    // limits, which the clamp pulls back.
    const qint64 value = numeric->min + (qint64{along} * range + span / 2) / span;
    return static_cast<LONG>(std::clamp<qint64>(value, numeric->min, numeric->max));
}

IPTR SliderNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    // A slider has its own frame unless it is given one.
    Object* obj = SuperNewWithFrame(cl, trueClass, msg, MUIV_Frame_Slider);
    if (obj == nullptr) {
        return 0;
    }
    // The instance memory is raw, so the record is constructed in place; OM_DISPOSE runs the
    // matching destructor.
    auto* data = new (INST_DATA(cl, obj)) SliderData;
    // Without the tag the slider is horizontal.
    data->horiz = GetTagData(MUIA_Slider_Horiz, TRUE, tags) != 0;
    data->handler.ehn_Object = obj;
    data->handler.ehn_Class = cl;
    // Both buttons and moves are asked for; SliderHandleEvent acts on moves only while dragging.
    data->handler.ehn_Events = IDCMP_MOUSEBUTTONS | IDCMP_MOUSEMOVE;
    return reinterpret_cast<IPTR>(obj);
}

IPTR SliderAskMinMax(Class* cl, Object* obj, MUIP_AskMinMax* msg)
{
    // The superclass goes first so its sizes are already in the record; the slider adds its own to
    // them.
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    const auto* data = InstData<SliderData>(cl, obj);
    const int knob = KnobLength(obj, data);
    const QFontMetrics metrics(GadgetFont());
    const auto across = static_cast<WORD>(metrics.height() + 4);
    MUI_MinMax* mm = msg->MinMaxInfo;
    if (data->horiz) {
        // Along the track the minimum is twice the knob and the default six times, and the maximum
        // is unbounded.
        mm->MinWidth += static_cast<WORD>(2 * knob);
        mm->DefWidth += static_cast<WORD>(6 * knob);
        mm->MaxWidth = MUI_MAXMAX;
        mm->MinHeight += across;
        mm->DefHeight += across;
        mm->MaxHeight += across;
    } else {
        mm->MinHeight += static_cast<WORD>(2 * knob);
        mm->DefHeight += static_cast<WORD>(6 * knob);
        mm->MaxHeight = MUI_MAXMAX;
        // Across a vertical slider the width is the text of the maximum plus padding, the same
        // allowance as a horizontal knob's.
        const auto width = static_cast<WORD>(
            metrics.horizontalAdvance(NumericText(NumericOf(obj), NumericOf(obj)->max)) +
            kKnobPadding);
        mm->MinWidth += width;
        mm->DefWidth += width;
        mm->MaxWidth += width;
    }
    KeepFixedSize(obj, mm);
    return 0;
}

IPTR SliderDraw(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    QPainter* painter = DrawPainter(obj);
    if (painter == nullptr) {
        return 0;
    }
    const auto* data = InstData<SliderData>(cl, obj);
    // The whole inner box is the track; the knob is painted over it.
    painter->fillRect(InnerRect(obj), kTrack);
    const QRect knob = KnobRect(obj, data);
    PaintBackground(*painter, knob, MUII_ButtonBack, false);
    PaintFrame(*painter, knob, MUIV_Frame_Button, data->dragging, QString());
    painter->setFont(GadgetFont());
    painter->setPen(Qt::black);
    painter->drawText(knob, Qt::AlignCenter, NumericText(NumericOf(obj), NumericOf(obj)->value));
    return 0;
}

IPTR SliderHandleEvent(Class* cl, Object* obj, MUIP_HandleEvent* msg)
{
    auto* data = InstData<SliderData>(cl, obj);
    const IntuiMessage* imsg = msg->imsg;
    if (imsg == nullptr) {
        return 0;
    }
    const QPoint at(imsg->MouseX, imsg->MouseY);
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTDOWN) {
        // A press outside the slider is not eaten, so it stays free for other handlers.
        if (!InnerRect(obj).contains(at)) {
            return 0;
        }
        const QRect knob = KnobRect(obj, data);
        if (knob.contains(at)) {
            // A press on the knob keeps the pointer at its spot on the knob.
            data->grab = data->horiz ? at.x() - knob.left() : knob.bottom() - at.y();
        } else {
            // A press beside the knob centres the knob on the pointer, so the value jumps there.
            data->grab = KnobLength(obj, data) / 2;
        }
        data->dragging = true;
        // The value goes through SetAttrs, so OM_SET below redraws on a change. The extra redraw
        // shows the pressed frame even when the value stays.
        SetAttrs(obj, MUIA_Numeric_Value, ValueAt(obj, data, at.x(), at.y()), TAG_DONE);
        MUI_Redraw(obj, MADF_DRAWUPDATE);
        return MUI_EventHandlerRC_Eat;
    }
    // Moves and releases are ignored unless the press began in this slider.
    if (!data->dragging) {
        return 0;
    }
    if (imsg->Class == IDCMP_MOUSEMOVE) {
        // No redraw here: OM_SET redraws when the value actually changes.
        SetAttrs(obj, MUIA_Numeric_Value, ValueAt(obj, data, at.x(), at.y()), TAG_DONE);
        return MUI_EventHandlerRC_Eat;
    }
    if (imsg->Class == IDCMP_MOUSEBUTTONS && imsg->Code == SELECTUP) {
        data->dragging = false;
        MUI_Redraw(obj, MADF_DRAWUPDATE);
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

} // namespace

const ULONG kSliderRecordSize = sizeof(SliderData);

IPTR SliderDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return SliderNew(cl, obj, msg);
    case OM_DISPOSE:
        // This matches the placement new in SliderNew and runs before the superclass releases the
        // memory.
        InstData<SliderData>(cl, obj)->~SliderData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        // New limits move the knob, and a new format changes its text, even when the
        // value stays.
        const NumericData before = *NumericOf(obj);
        const IPTR result = DoSuperMethodA(cl, obj, msg);
        const NumericData* after = NumericOf(obj);
        if (after->value != before.value || after->min != before.min || after->max != before.max ||
            after->format != before.format) {
            MUI_Redraw(obj, MADF_DRAWUPDATE);
        }
        return result;
    }
    case MUIM_AskMinMax:
        return SliderAskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        return SliderDraw(cl, obj, msg);
    case MUIM_Setup:
        if (!DoSuperMethodA(cl, obj, msg)) {
            return FALSE;
        }
        // The handler is added only after the superclass's setup succeeds, when the window is
        // known.
        DoMethod(_win(obj), MUIM_Window_AddEventHandler, &InstData<SliderData>(cl, obj)->handler);
        return TRUE;
    case MUIM_Cleanup: {
        auto* data = InstData<SliderData>(cl, obj);
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
        // A drag cut short by cleanup must not carry over into the next setup.
        data->dragging = false;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_HandleEvent:
        return SliderHandleEvent(cl, obj, reinterpret_cast<MUIP_HandleEvent*>(msg));
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
