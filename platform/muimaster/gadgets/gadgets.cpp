// The gadget classes' table and what they share.
#include "gadgets_private.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <utility/utility.h>

namespace mui {

namespace {

struct GadgetClassDef {
    CONST_STRPTR name;
    CONST_STRPTR superName;
    ULONG recordSize;
    ClassDispatcher dispatcher;
    // A member pointer into GadgetClasses that names where the class made from this entry is kept.
    Class* GadgetClasses::*slot;
};

// One table for the process, filled by RegisterGadgetClasses and read through Gadgets().
GadgetClasses g_classes;

} // namespace

void RegisterGadgetClasses()
{
    // Superclasses come before their subclasses.
    const GadgetClassDef defs[] = {
        {MUIC_Text, MUIC_Area, kTextRecordSize, TextDispatcher, &GadgetClasses::text},
        {MUIC_String, MUIC_Area, kStringRecordSize, StringDispatcher, &GadgetClasses::string},
        {MUIC_Popstring, MUIC_Group, kPopstringRecordSize, PopstringDispatcher,
         &GadgetClasses::popstring},
        {MUIC_Popasl, MUIC_Popstring, kPopaslRecordSize, PopaslDispatcher, &GadgetClasses::popasl},
        {MUIC_Cycle, MUIC_Area, kCycleRecordSize, CycleDispatcher, &GadgetClasses::cycle},
        {MUIC_Numeric, MUIC_Area, kNumericRecordSize, NumericDispatcher, &GadgetClasses::numeric},
        {MUIC_Slider, MUIC_Numeric, kSliderRecordSize, SliderDispatcher, &GadgetClasses::slider},
        {MUIC_Numericbutton, MUIC_Numeric, kNumericbuttonRecordSize, NumericbuttonDispatcher,
         &GadgetClasses::numericbutton},
        {MUIC_Gauge, MUIC_Area, kGaugeRecordSize, GaugeDispatcher, &GadgetClasses::gauge},
        {MUIC_Dtpic, MUIC_Area, kDtpicRecordSize, DtpicDispatcher, &GadgetClasses::dtpic},
        {MUIC_Image, MUIC_Area, kImageRecordSize, ImageDispatcher, &GadgetClasses::image},
    };
    for (const GadgetClassDef& def : defs) {
        // A class that was already made is skipped, so a second call makes no duplicates and
        // retries only the classes that failed.
        if (g_classes.*def.slot != nullptr) {
            continue;
        }
        // The superclass is looked up by its public name, which is why the order of the table
        // matters; for example, Popasl needs Popstring to have been added already.
        Class* cl = MakeClass(def.name, nullptr, FindClass(def.superName), def.recordSize, 0);
        if (cl == nullptr) {
            KPrintF("MUI: class %s cannot be made\n", def.name);
            continue;
        }
        cl->cl_Dispatcher = def.dispatcher;
        // Made public so that the later entries, and FindClass, can find it by name.
        AddClass(cl);
        g_classes.*def.slot = cl;
    }
}

const GadgetClasses& Gadgets()
{
    return g_classes;
}

SetList::SetList(TagItem* tags)
{
    TagItem* state = tags;
    // NextTagItem follows the list's control tags, so the copy holds only the data tags, one after
    // another.
    while (TagItem* tag = NextTagItem(&state)) {
        m_items.push_back(*tag);
    }
    // The closing TAG_DONE is kept as the last element, and end() stops just before it.
    m_items.push_back({TAG_DONE, 0});
}

void SetList::Append(Tag tag, IPTR value)
{
    // The new tag overwrites the closing TAG_DONE and a new end is added, so the list stays
    // terminated.
    m_items.back() = {tag, value};
    m_items.push_back({TAG_DONE, 0});
}

IPTR SetList::PassOn(Class* cl, Object* obj, opSet* msg)
{
    // The message is copied so the caller's opSet keeps its own tag list.
    opSet copy = *msg;
    copy.ops_AttrList = m_items.data();
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(&copy));
}

std::string TextValue(IPTR value)
{
    const auto* text = reinterpret_cast<CONST_STRPTR>(value);
    return text != nullptr ? std::string(text) : std::string();
}

QString QtText(const std::string& text)
{
    return QString::fromUtf8(text.c_str());
}

QFont GadgetFont()
{
    return QApplication::font();
}

QString FormatNumber(const std::string& format, LONG value)
{
    QString text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // "%ld" is tested before "%d" so the longer form wins; for example, "%ld%%" with 5 gives
        // "5%".
        if (format.compare(i, 3, "%ld") == 0) {
            text += QString::number(value);
            i += 2;
        } else if (format.compare(i, 2, "%d") == 0) {
            text += QString::number(value);
            i += 1;
        } else if (format.compare(i, 2, "%%") == 0) {
            text += QLatin1Char('%');
            i += 1;
        } else {
            // Any other run of text is copied up to the next '%'; a '%' that is not followed by d,
            // ld or % is copied as it is, so "%x" stays "%x".
            const std::size_t start = i;
            while (i + 1 < format.size() && format[i + 1] != '%') {
                ++i;
            }
            text += QString::fromUtf8(format.data() + start, static_cast<qsizetype>(i - start + 1));
        }
    }
    return text;
}

Object* SuperNewWithFrame(Class* cl, Object* trueClass, Msg msg, LONG frame)
{
    // The frame tag comes first and TAG_MORE chains on to the caller's list; the array lives on
    // the stack and is used only during SuperNew.
    IPTR withFrame[] = {MUIA_Frame, static_cast<IPTR>(frame), TAG_MORE,
                        reinterpret_cast<IPTR>(reinterpret_cast<opSet*>(msg)->ops_AttrList)};
    opSet newMsg = *reinterpret_cast<opSet*>(msg);
    newMsg.ops_AttrList = reinterpret_cast<TagItem*>(withFrame);
    return SuperNew(cl, trueClass, reinterpret_cast<Msg>(&newMsg));
}

void AddFixedSize(MUI_MinMax* mm, int width, int height)
{
    // Each side is clamped to 0..MUI_MAXMAX before it is narrowed to WORD.
    const auto w = static_cast<WORD>(std::clamp(width, 0, int{MUI_MAXMAX}));
    const auto h = static_cast<WORD>(std::clamp(height, 0, int{MUI_MAXMAX}));
    mm->MinWidth += w;
    mm->DefWidth += w;
    mm->MaxWidth += w;
    mm->MinHeight += h;
    mm->DefHeight += h;
    mm->MaxHeight += h;
}

void KeepFixedSize(Object* obj, MUI_MinMax* mm)
{
    const AreaData* area = AreaOf(obj);
    if (area == nullptr) {
        return;
    }
    // A value of zero or less means the side is not fixed.
    if (area->fixWidth > 0) {
        mm->MinWidth = mm->DefWidth = mm->MaxWidth = static_cast<WORD>(area->fixWidth);
    }
    if (area->fixHeight > 0) {
        mm->MinHeight = mm->DefHeight = mm->MaxHeight = static_cast<WORD>(area->fixHeight);
    }
}

void GadgetChanged(Object* obj)
{
    UpdateMinMaxTree(obj);
    if (QWidget* widget = AreaWidgetOf(obj)) {
        widget->update();
    }
}

QPainter* DrawPainter(Object* obj)
{
    RastPort* rp = _rp(obj);
    // NULL when the object has no rast port.
    return rp != nullptr ? rp->painter : nullptr;
}

QRect InnerRect(Object* obj)
{
    // Built from the object's inner left, top, width and height.
    return QRect(_mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
}

} // namespace mui
