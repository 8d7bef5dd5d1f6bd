// Lamp.mcc: a round lamp, dark when off. Its state is passed on at every set, even
// to the value it holds, because the system listens for "switched off" as an event.
#include "lamp.h"

#include <QPainter>
#include <QRadialGradient>
#include <classlib/classlib.h>
#include <muimaster/gadgets/gadgets_private.h>
#include <muimaster/mui.h>
#include <new>
#include <utility/utility.h>

namespace {

// Transport lamps are drawn at 16; every other type value is drawn at 10.
constexpr int kSmallDiameter = 10;
constexpr int kTransportDiameter = 16;

const QColor kOn(0x40, 0xD0, 0x40);
const QColor kRecord(0xE8, 0x30, 0x28);
const QColor kPlay(0x30, 0xD8, 0x40);
const QColor kOff(0x50, 0x50, 0x48);

// State is kept as 0 or 1 whatever value was set. lit is the colour shown while on and stays kOn
// until a record or play light is set.
struct LampData {
    LONG type = 0;
    LONG state = 0;
    QColor lit = kOn;
};

int Diameter(const LampData* data)
{
    return data->type == MUIV_Lamp_Type_Transport ? kTransportDiameter : kSmallDiameter;
}

bool Lights(IPTR value)
{
    // Only the exact value MUIV_Lamp_Light lights the lamp, compared as a ULONG.
    return static_cast<ULONG>(value) == MUIV_Lamp_Light;
}

IPTR LampNew(Class* cl, Object* trueClass, Msg msg)
{
    auto* obj = reinterpret_cast<Object*>(DoSuperMethodA(cl, trueClass, msg));
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) LampData;
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    // The type is stored as given, so any value other than MUIV_Lamp_Type_Transport draws small.
    data->type = static_cast<LONG>(GetTagData(MUIA_Lamp_Type, 0, tags));
    data->state = GetTagData(MUIA_Lamp_State, 0, tags) != 0 ? 1 : 0;
    return reinterpret_cast<IPTR>(obj);
}

IPTR LampSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<LampData>(cl, obj);
    bool changed = false;
    TagItem* state = msg->ops_AttrList;
    // Tags are applied in order, so the last one wins. Example: RecordLight then State FALSE
    // leaves the lamp off with lit back at kOn.
    while (TagItem* tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Lamp_State:
            data->state = tag->ti_Data != 0 ? 1 : 0;
            // However it was lit, it is the plain lamp again.
            data->lit = kOn;
            changed = true;
            break;
        case MUIA_Lamp_RecordLight:
        case MUIA_Lamp_PlayLight:
            // Any other value is ignored: it neither switches the lamp off nor marks a change.
            if (Lights(tag->ti_Data)) {
                data->state = 1;
                data->lit = tag->ti_Tag == MUIA_Lamp_RecordLight ? kRecord : kPlay;
                changed = true;
            }
            break;
        default:
            break;
        }
    }
    // A MUIA_Lamp_State tag marks a change even when the value is the same. The whole list goes to
    // the superclass either way.
    if (changed) {
        MUI_Redraw(obj, MADF_DRAWUPDATE);
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

IPTR LampAskMinMax(Class* cl, Object* obj, MUIP_AskMinMax* msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    // The 2 leaves room around the bulb: 18 by 18 for a transport lamp, 12 by 12 otherwise.
    const int size = Diameter(InstData<LampData>(cl, obj)) + 2;
    mui::AddFixedSize(msg->MinMaxInfo, size, size);
    return 0;
}

IPTR LampDraw(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    QPainter* rastPainter = mui::DrawPainter(obj);
    // With no painter only the superclass's drawing is done.
    if (rastPainter == nullptr) {
        return 0;
    }
    const auto* data = InstData<LampData>(cl, obj);
    QPainter& painter = *rastPainter;
    const int diameter = Diameter(data);
    QRectF lamp(0, 0, diameter, diameter);
    // The bulb keeps its diameter and is centred in the object's inner box, whatever size layout
    // gave it.
    lamp.moveCenter(QRectF(_mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj)).center());
    const QColor colour = data->state != 0 ? data->lit : kOff;
    // A glass bulb: lighter towards the upper left, in a dark rim.
    QRadialGradient glass(lamp.center() - QPointF(diameter / 5.0, diameter / 5.0), diameter / 1.4);
    glass.setColorAt(0, colour.lighter(data->state != 0 ? 160 : 130));
    glass.setColorAt(1, colour.darker(data->state != 0 ? 110 : 120));
    // save and restore keep the render hint, pen and brush from outlasting this draw.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    painter.setBrush(glass);
    // The half-pixel inset keeps the 1-pixel rim inside the lamp rectangle.
    painter.drawEllipse(lamp.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
    return 0;
}

IPTR LampGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<LampData>(cl, obj);
    switch (msg->opg_AttrID) {
    // Answers 0 or 1; the lit colour cannot be read back.
    case MUIA_Lamp_State:
        *msg->opg_Storage = static_cast<IPTR>(data->state);
        return TRUE;
    case MUIA_Lamp_Type:
        *msg->opg_Storage = static_cast<IPTR>(data->type);
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR LampDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return LampNew(cl, obj, msg);
    case OM_DISPOSE:
        InstData<LampData>(cl, obj)->~LampData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        return LampSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return LampGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_AskMinMax:
        return LampAskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        return LampDraw(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

const ClassLibraryInfo kClassLibraryInfo = {sizeof(LampData), LampDispatcher};
