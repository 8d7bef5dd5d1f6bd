// Piano.mcc: piano keys, white ones with the black ones between them, from note 36
// (a C) upwards, twelve per octave. A press on a key sends the object MUIM_Piano_Key
// {note, 1} and the release {note, 0} through DoMethod, so that a subclass sees them
// before this class, which shows the key pressed or released.
#include "piano.h"

#include <QPainter>
#include <bitset>
#include <classlib/classlib.h>
#include <muimaster/gadgets/gadgets_private.h>
#include <muimaster/mui.h>
#include <new>
#include <utility/utility.h>

namespace {

constexpr LONG kDefaultOctaves = 6;
// PianoNew clamps MUIA_Piano_Octaves into 1..kMaxOctaves, so the highest key is at most 36 + 12 *
// 7 - 1 = 119. That keeps every key inside the 128 bits of PianoData::pressed.
constexpr LONG kMaxOctaves = 7; // notes up to 119
constexpr int kWhitesPerOctave = 7;
// These are pixels. PianoAskMinMax adds them per white key, or once for the height, to what the
// superclass asks for.
constexpr int kMinWhiteWidth = 8;
constexpr int kDefWhiteWidth = 14;
constexpr int kMinHeight = 40;
constexpr int kDefHeight = 80;
constexpr int kMaxHeight = 160;
// NoteAt answers this for a point off the keyboard. PianoData::held keeps it while no mouse press
// is in progress.
constexpr LONG kNoKey = -1;

// Per semitone of an octave: the white key it lies on (or after, for a black key)
// and whether it is black.
constexpr int kWhiteIndex[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr bool kBlack[12] = {false, true,  false, true,  false, false,
                             true,  false, true,  false, true,  false};

// PianoDraw uses these for a key whose bit is set in pressed, and plain white or black otherwise.
const QColor kPressedWhite(0xA8, 0xC4, 0xE8);
const QColor kPressedBlack(0x40, 0x60, 0x98);

// PianoNew builds this with placement new in the instance memory, and OM_DISPOSE destroys it by
// hand. kClassLibraryInfo reserves sizeof(PianoData) for it.
struct PianoData {
    LONG octaves = kDefaultOctaves;
    // Indexed by the note number itself, not by its offset from the lowest note.
    std::bitset<128> pressed; // the notes shown pressed
    LONG held = kNoKey;       // the note the mouse holds down
    // PianoNew fills it in for mouse buttons. MUIM_Setup adds it to the window and MUIM_Cleanup
    // removes it.
    MUI_EventHandlerNode handler;
};

QRectF Keyboard(Object* obj)
{
    return QRectF(_mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj));
}

// Fractional. For example, an inner width of 588 with 6 octaves gives 588 / 42 = 14.0 per white
// key.
double WhiteWidth(Object* obj, const PianoData* data)
{
    return Keyboard(obj).width() / (data->octaves * kWhitesPerOctave);
}

// The caller must pass a note from MUIV_Piano_LowestNote up. Example with white = 14: note 50 has
// index 14, octave 1 and semitone 2, so it lies on white key 7 + 1 = 8, at left + 112.
QRectF KeyRect(Object* obj, const PianoData* data, LONG note)
{
    const QRectF board = Keyboard(obj);
    const double white = WhiteWidth(obj, data);
    const LONG index = note - MUIV_Piano_LowestNote;
    const int semitone = static_cast<int>(index % 12);
    const double left =
        board.left() + ((index / 12) * kWhitesPerOctave + kWhiteIndex[semitone]) * white;
    if (!kBlack[semitone]) {
        return QRectF(left, board.top(), white, board.height());
    }
    // A black key is 60% as wide and as tall as a white one, centred on the right edge of the
    // white key it follows. Note 37 at white = 14 is 8.4 wide and starts at left + 9.8.
    const double width = white * 0.6;
    return QRectF(left + white - width / 2, board.top(), width, board.height() * 0.6);
}

LONG NoteAt(Object* obj, const PianoData* data, const QPointF& at)
{
    const LONG first = MUIV_Piano_LowestNote;
    // One past the highest key.
    const LONG last = first + 12 * data->octaves;
    if (!Keyboard(obj).contains(at)) {
        return kNoKey;
    }
    // Black keys lie on top of the white ones.
    for (LONG note = first; note < last; ++note) {
        if (kBlack[(note - first) % 12] && KeyRect(obj, data, note).contains(at)) {
            return note;
        }
    }
    // Only points outside every black key reach this pass, so the first white key that contains
    // the point is the answer.
    for (LONG note = first; note < last; ++note) {
        if (!kBlack[(note - first) % 12] && KeyRect(obj, data, note).contains(at)) {
            return note;
        }
    }
    return kNoKey;
}

IPTR PianoNew(Class* cl, Object* trueClass, Msg msg)
{
    // The superclass creates the object first. On failure nothing of PianoData exists yet.
    auto* obj = reinterpret_cast<Object*>(DoSuperMethodA(cl, trueClass, msg));
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) PianoData;
    const auto octaves = static_cast<LONG>(GetTagData(MUIA_Piano_Octaves, kDefaultOctaves,
                                                      reinterpret_cast<opSet*>(msg)->ops_AttrList));
    // For example, 0 becomes 1 and 10 becomes 7.
    data->octaves = std::clamp<LONG>(octaves, 1, kMaxOctaves);
    data->handler.ehn_Object = obj;
    data->handler.ehn_Class = cl;
    data->handler.ehn_Events = IDCMP_MOUSEBUTTONS;
    return reinterpret_cast<IPTR>(obj);
}

IPTR PianoAskMinMax(Class* cl, Object* obj, MUIP_AskMinMax* msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    const int whites = InstData<PianoData>(cl, obj)->octaves * kWhitesPerOctave;
    MUI_MinMax* mm = msg->MinMaxInfo;
    // With 6 octaves (42 white keys) this adds 336 to the minimum width and 588 to the default.
    // The maximum width has no limit.
    mm->MinWidth += static_cast<WORD>(whites * kMinWhiteWidth);
    mm->DefWidth += static_cast<WORD>(whites * kDefWhiteWidth);
    mm->MaxWidth = MUI_MAXMAX;
    mm->MinHeight += kMinHeight;
    mm->DefHeight += kDefHeight;
    mm->MaxHeight += kMaxHeight;
    return 0;
}

IPTR PianoDraw(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    QPainter* rastPainter = mui::DrawPainter(obj);
    // Without a painter nothing is drawn beyond what the superclass drew.
    if (rastPainter == nullptr) {
        return 0;
    }
    const auto* data = InstData<PianoData>(cl, obj);
    QPainter& painter = *rastPainter;
    const LONG first = MUIV_Piano_LowestNote;
    const LONG last = first + 12 * data->octaves;
    painter.save();
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    // White keys are drawn in pass 0 and black keys in pass 1, so each black key is painted over
    // the white keys it overlaps.
    for (int pass = 0; pass < 2; ++pass) {
        const bool black = pass == 1;
        for (LONG note = first; note < last; ++note) {
            if (kBlack[(note - first) % 12] != black) {
                continue;
            }
            const bool down = data->pressed.test(static_cast<std::size_t>(note));
            const QColor colour =
                black ? (down ? kPressedBlack : Qt::black) : (down ? kPressedWhite : Qt::white);
            // Whole pixels, so neighbouring keys share one line.
            const QRect key = KeyRect(obj, data, note).toRect().adjusted(0, 0, -1, -1);
            painter.setBrush(colour);
            painter.drawRect(key);
        }
    }
    painter.restore();
    return 0;
}

// The key shown pressed follows the key events, whoever sent them.
IPTR PianoKey(Class* cl, Object* obj, MUIP_Piano_Key* msg)
{
    auto* data = InstData<PianoData>(cl, obj);
    // A note outside 0..127 changes nothing and causes no redraw.
    if (msg->note < 0 || msg->note >= static_cast<SIPTR>(data->pressed.size())) {
        return 0;
    }
    data->pressed.set(static_cast<std::size_t>(msg->note), msg->state != 0);
    // Only the pressed state changed, so an update redraw is asked for.
    MUI_Redraw(obj, MADF_DRAWUPDATE);
    return 0;
}

IPTR PianoHandleEvent(Class* cl, Object* obj, MUIP_HandleEvent* msg)
{
    auto* data = InstData<PianoData>(cl, obj);
    const IntuiMessage* imsg = msg->imsg;
    if (imsg == nullptr || imsg->Class != IDCMP_MOUSEBUTTONS) {
        return 0;
    }
    if (imsg->Code == SELECTDOWN) {
        // The half pixel tests the centre of the mouse pixel against the fractional key edges.
        const LONG note = NoteAt(obj, data, QPointF(imsg->MouseX + 0.5, imsg->MouseY + 0.5));
        if (note == kNoKey) {
            return 0;
        }
        data->held = note;
        // Sent through DoMethod rather than by calling PianoKey, so a subclass's dispatcher gets
        // the press before this class marks the key.
        DoMethod(obj, MUIM_Piano_Key, note, 1);
        return MUI_EventHandlerRC_Eat;
    }
    // A release without a recorded press is not eaten. A recorded one releases the held note even
    // when the mouse is no longer over it.
    if (imsg->Code == SELECTUP && data->held != kNoKey) {
        const LONG note = data->held;
        // Cleared before sending, so held is already kNoKey while the release is handled.
        data->held = kNoKey;
        DoMethod(obj, MUIM_Piano_Key, note, 0);
        return MUI_EventHandlerRC_Eat;
    }
    return 0;
}

IPTR PianoDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return PianoNew(cl, obj, msg);
    case OM_DISPOSE:
        // The destructor runs before the superclass frees the instance memory it lives in.
        InstData<PianoData>(cl, obj)->~PianoData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        if (get->opg_AttrID == MUIA_Piano_Octaves) {
            *get->opg_Storage = static_cast<IPTR>(InstData<PianoData>(cl, obj)->octaves);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_AskMinMax:
        return PianoAskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        return PianoDraw(cl, obj, msg);
    case MUIM_Setup:
        // The handler is added only after the superclass's setup succeeded, since it goes to the
        // object's window.
        if (!DoSuperMethodA(cl, obj, msg)) {
            return FALSE;
        }
        DoMethod(_win(obj), MUIM_Window_AddEventHandler, &InstData<PianoData>(cl, obj)->handler);
        return TRUE;
    case MUIM_Cleanup: {
        auto* data = InstData<PianoData>(cl, obj);
        DoMethod(_win(obj), MUIM_Window_RemEventHandler, &data->handler);
        // A release after a later MUIM_Setup then sends nothing for a press made before this
        // cleanup.
        data->held = kNoKey;
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_HandleEvent:
        return PianoHandleEvent(cl, obj, reinterpret_cast<MUIP_HandleEvent*>(msg));
    case MUIM_Piano_Key:
        return PianoKey(cl, obj, reinterpret_cast<MUIP_Piano_Key*>(msg));
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

// The class library learns the instance size and the dispatcher from this.
const ClassLibraryInfo kClassLibraryInfo = {sizeof(PianoData), PianoDispatcher};
