// What the built-in gadget classes share: their classes, the OM_SET filter that
// drops a value a gadget already holds, and small helpers. Private to platform/.
#pragma once

#include "../mui_qt.h"

#include <string>
#include <vector>

class QFont;

namespace mui {

// Makes the gadget classes (Text.mui, String.mui, ...) and makes them public; the
// core calls it once, after its own classes exist.
void RegisterGadgetClasses();

struct GadgetClasses {
    Class* text = nullptr;
    Class* string = nullptr;
    Class* popstring = nullptr;
    Class* popasl = nullptr;
    Class* cycle = nullptr;
    Class* numeric = nullptr;
    Class* slider = nullptr;
    Class* numericbutton = nullptr;
    Class* gauge = nullptr;
    Class* dtpic = nullptr;
    Class* image = nullptr;
};
const GadgetClasses& Gadgets();

// The classes' records are C++ objects made in place by each OM_NEW; their sizes
// come from the classes' own files.
extern const ULONG kTextRecordSize;
extern const ULONG kStringRecordSize;
extern const ULONG kPopstringRecordSize;
extern const ULONG kPopaslRecordSize;
extern const ULONG kCycleRecordSize;
extern const ULONG kNumericRecordSize;
extern const ULONG kSliderRecordSize;
extern const ULONG kNumericbuttonRecordSize;
extern const ULONG kGaugeRecordSize;
extern const ULONG kDtpicRecordSize;
extern const ULONG kImageRecordSize;

IPTR TextDispatcher(Class* cl, Object* obj, Msg msg);
IPTR StringDispatcher(Class* cl, Object* obj, Msg msg);
IPTR PopstringDispatcher(Class* cl, Object* obj, Msg msg);
IPTR PopaslDispatcher(Class* cl, Object* obj, Msg msg);
IPTR CycleDispatcher(Class* cl, Object* obj, Msg msg);
IPTR NumericDispatcher(Class* cl, Object* obj, Msg msg);
IPTR SliderDispatcher(Class* cl, Object* obj, Msg msg);
IPTR NumericbuttonDispatcher(Class* cl, Object* obj, Msg msg);
IPTR GaugeDispatcher(Class* cl, Object* obj, Msg msg);
IPTR DtpicDispatcher(Class* cl, Object* obj, Msg msg);
IPTR ImageDispatcher(Class* cl, Object* obj, Msg msg);

// MUI_MakeObject's ready-made gadgets (labels, buttons, pop-up buttons); NULL for a
// type that is not one of them.
Object* MakeGadgetObject(IPTR type, IPTR* params);

// Private methods of the gadget classes, in the layer's own range.
constexpr IPTR MUIM_Popstring_Open = 0x80420480; // the button was released

// A flat copy of an OM_SET tag list, so that a class can drop (TAG_IGNORE) or
// correct the values of its own attributes before its superclass, and with it
// Notify, sees them; the caller's list stays untouched.
class SetList {
public:
    explicit SetList(TagItem* tags);
    TagItem* begin() { return m_items.data(); }
    TagItem* end() { return m_items.data() + m_items.size() - 1; } // before TAG_DONE
    static void Drop(TagItem& item) { item.ti_Tag = TAG_IGNORE; }
    void Append(Tag tag, IPTR value);
    // Passes OM_SET with this list to the superclass.
    IPTR PassOn(Class* cl, Object* obj, opSet* msg);

private:
    std::vector<TagItem> m_items;
};

// Numeric.mui's record, read by its subclasses to show the value.
struct NumericData {
    LONG value = 0;
    LONG min = 0;
    LONG max = 100;
    LONG defaultValue = 0;
    std::string format = "%ld";
};
NumericData* NumericOf(Object* obj); // NULL for an object that is no Numeric.mui
QString NumericText(const NumericData* data, LONG value);
// A format with a number: "%ld" and "%d" stand for the number, "%%" for "%"; every
// other character is shown as it is.
QString FormatNumber(const std::string& format, LONG value);

// A copied text of a tag value; NULL is the empty text.
std::string TextValue(IPTR value);
QString QtText(const std::string& text);
// The font gadgets draw their texts with.
QFont GadgetFont();
// OM_NEW of the superclass with `frame` in front of the caller's tags, so a frame
// the caller gives wins.
Object* SuperNewWithFrame(Class* cl, Object* trueClass, Msg msg, LONG frame);
// Adds a size of its own to the minimum, default and maximum an object asks for.
void AddFixedSize(MUI_MinMax* mm, int width, int height);
// A size fixed with MUIA_FixWidth or MUIA_FixHeight wins over what a class adds.
void KeepFixedSize(Object* obj, MUI_MinMax* mm);
// Asks for the sizes again and paints at once, after a gadget's content changed.
void GadgetChanged(Object* obj);
// The painter of the MUIM_Draw being served (never NULL during MUIM_Draw).
QPainter* DrawPainter(Object* obj);
// The inner box of an object as a rectangle in window coordinates.
QRect InnerRect(Object* obj);

} // namespace mui
