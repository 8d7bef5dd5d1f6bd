// Qt input on the widgets of a window becomes intuition messages queued to the
// application: mouse buttons, pointer moves and raw keys.
#include "application_private.h"
#include "mui_qt.h"
#include "window_private.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <sys/time.h>

namespace mui {

namespace {

// One pairing of a Qt key with a raw key code. RawKeyOfQtKey and QtKeyOfRawKey search kRawKeys
// front to back, and the first match wins.
struct RawKey {
    int qtKey;
    UWORD raw;
};

// Letters and digits as on the layer's US keyboard rows; function keys, cursor keys
// and the editing keys with their own codes.
constexpr RawKey kRawKeys[] = {
    {Qt::Key_QuoteLeft, 0x00},
    {Qt::Key_1, 0x01},
    {Qt::Key_2, 0x02},
    {Qt::Key_3, 0x03},
    {Qt::Key_4, 0x04},
    {Qt::Key_5, 0x05},
    {Qt::Key_6, 0x06},
    {Qt::Key_7, 0x07},
    {Qt::Key_8, 0x08},
    {Qt::Key_9, 0x09},
    {Qt::Key_0, 0x0A},
    {Qt::Key_Minus, 0x0B},
    {Qt::Key_Equal, 0x0C},
    {Qt::Key_Backslash, 0x0D},
    {Qt::Key_Q, 0x10},
    {Qt::Key_W, 0x11},
    {Qt::Key_E, 0x12},
    {Qt::Key_R, 0x13},
    {Qt::Key_T, 0x14},
    {Qt::Key_Y, 0x15},
    {Qt::Key_U, 0x16},
    {Qt::Key_I, 0x17},
    {Qt::Key_O, 0x18},
    {Qt::Key_P, 0x19},
    {Qt::Key_BracketLeft, 0x1A},
    {Qt::Key_BracketRight, 0x1B},
    {Qt::Key_A, 0x20},
    {Qt::Key_S, 0x21},
    {Qt::Key_D, 0x22},
    {Qt::Key_F, 0x23},
    {Qt::Key_G, 0x24},
    {Qt::Key_H, 0x25},
    {Qt::Key_J, 0x26},
    {Qt::Key_K, 0x27},
    {Qt::Key_L, 0x28},
    {Qt::Key_Semicolon, 0x29},
    {Qt::Key_Apostrophe, 0x2A},
    {Qt::Key_Z, 0x31},
    {Qt::Key_X, 0x32},
    {Qt::Key_C, 0x33},
    {Qt::Key_V, 0x34},
    {Qt::Key_B, 0x35},
    {Qt::Key_N, 0x36},
    {Qt::Key_M, 0x37},
    {Qt::Key_Comma, 0x38},
    {Qt::Key_Period, 0x39},
    {Qt::Key_Slash, 0x3A},
    {Qt::Key_Space, RAWKEY_SPACE},
    {Qt::Key_Backspace, RAWKEY_BACKSPACE},
    {Qt::Key_Tab, RAWKEY_TAB},
    {Qt::Key_Enter, RAWKEY_ENTER},
    {Qt::Key_Return, RAWKEY_RETURN},
    {Qt::Key_Escape, RAWKEY_ESCAPE},
    {Qt::Key_Delete, RAWKEY_DELETE},
    {Qt::Key_Up, RAWKEY_UP},
    {Qt::Key_Down, RAWKEY_DOWN},
    {Qt::Key_Right, RAWKEY_RIGHT},
    {Qt::Key_Left, RAWKEY_LEFT},
    {Qt::Key_F1, 0x50},
    {Qt::Key_F2, 0x51},
    {Qt::Key_F3, 0x52},
    {Qt::Key_F4, 0x53},
    {Qt::Key_F5, 0x54},
    {Qt::Key_F6, 0x55},
    {Qt::Key_F7, 0x56},
    {Qt::Key_F8, 0x57},
    {Qt::Key_F9, 0x58},
    {Qt::Key_F10, 0x59},
    {Qt::Key_Help, RAWKEY_HELP},
};

// Qt hands an event that a widget ignores on to its parents; each reaches the filter
// again, and only the first counts.
struct Seen {
    // The type, Qt timestamp, detail (the button for a mouse event, the key for a key event) and
    // global place of the last event handled. Key events carry an empty point here.
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    int detail = 0;
    QPointF global;

    // True only when all four fields match. An event handed on to a parent keeps its values, so
    // its second pass through the filter is dropped.
    bool Repeats(const Seen& other) const
    {
        return type == other.type && timestamp == other.timestamp && detail == other.detail &&
               global == other.global;
    }
};

// Uses the wall-clock time of the moment the message is built, not Qt's event timestamp. The
// seconds are cut to ULONG.
void StampTime(IntuiMessage& message)
{
    timeval now{};
    gettimeofday(&now, nullptr);
    message.Seconds = static_cast<ULONG>(now.tv_sec);
    message.Micros = static_cast<ULONG>(now.tv_usec);
}

// The buttons held during the event become qualifier bits. For example, left and right held give
// 0x4000 | 0x2000 = 0x6000.
UWORD ButtonQualifiers(Qt::MouseButtons buttons)
{
    UWORD qualifier = 0;
    if (buttons & Qt::LeftButton) {
        qualifier |= IEQUALIFIER_LEFTBUTTON;
    }
    if (buttons & Qt::RightButton) {
        qualifier |= IEQUALIFIER_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        qualifier |= IEQUALIFIER_MIDBUTTON;
    }
    return qualifier;
}

// Any button other than right or middle reports as the left one. A release adds IECODE_UP_PREFIX,
// so a right release gives 0x69 | 0x80 = 0xE9, which is MENUUP.
UWORD ButtonCode(Qt::MouseButton button, bool release)
{
    UWORD code = IECODE_LBUTTON;
    if (button == Qt::RightButton) {
        code = IECODE_RBUTTON;
    } else if (button == Qt::MiddleButton) {
        code = IECODE_MBUTTON;
    }
    return release ? static_cast<UWORD>(code | IECODE_UP_PREFIX) : code;
}

// The object whose context menu pops up, held by the menu, which may still be shown
// when the object is disposed.
struct PopupOwner : QObject {
    // `alive` is the owner's AliveToken. A choice is dropped when the token is empty or reads
    // false, so a menu outliving its object queues nothing.
    Object* owner = nullptr;
    std::shared_ptr<bool> alive;
};

// The callback of BuildPopupMenu, with ctx being the PopupOwner made by ContextMenuOf. The choice
// is queued to the owner's window rather than handled here. It carries alive tokens for both
// target and item, so whoever takes it from the queue can check that neither was disposed.
void ContextMenuChosen(Object* item, void* ctx)
{
    auto* popupOwner = static_cast<PopupOwner*>(ctx);
    if (!popupOwner->alive || !*popupOwner->alive) {
        return;
    }
    Object* target = popupOwner->owner;
    QueuedInput input;
    input.kind = QueuedInput::Kind::ContextMenuChoice;
    input.target = target;
    input.targetAlive = AliveToken(target);
    input.item = item;
    input.itemAlive = AliveToken(item);
    QueueInput(_win(target), std::move(input));
}

// Installed on the application, so it sees the events of every object before they arrive.
// Returning true swallows an event, and false lets Qt deliver it.
class InputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A double click is handled like a press. Leave is noted but never swallowed.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return Mouse(watched, static_cast<QMouseEvent*>(event));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return Key(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Leave:
            Left(watched);
            return false;
        default:
            return false;
        }
    }

private:
    // A watched object that is no widget yields NULL and leaves *top untouched. Otherwise *top is
    // the widget's top-level window, and the answer is that window's object, which may be NULL.
    static Object* WindowOfWatched(QObject* watched, QWidget** top)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) {
            return nullptr;
        }
        *top = widget->window();
        return WindowObjectOfWidget(*top);
    }

    bool Mouse(QObject* watched, QMouseEvent* event)
    {
        QWidget* top = nullptr;
        Object* window = WindowOfWatched(watched, &top);
        if (window == nullptr) {
            return false;
        }
        // m_last is updated before the no-input check, so the copies of a swallowed event are
        // recognised too.
        const Seen seen{event->type(), event->timestamp(), int(event->button()),
                        event->globalPosition()};
        if (seen.Repeats(m_last)) {
            return false;
        }
        m_last = seen;
        // Swallowed so that the widgets of a window taking no input do not react either.
        if (WindowTakesNoInput(window)) {
            return true;
        }
        auto* widget = static_cast<QWidget*>(watched);
        // Coordinates relative to the top-level widget are the window coordinates that
        // MouseX/MouseY expect.
        const QPoint pos = widget->mapTo(top, event->position().toPoint());
        QueuedInput input;
        input.kind = QueuedInput::Kind::Message;
        const bool release = event->type() == QEvent::MouseButtonRelease;
        // Moves carry no button code, only the held buttons in the qualifier.
        if (event->type() == QEvent::MouseMove) {
            input.message.Class = IDCMP_MOUSEMOVE;
            input.message.Code = IECODE_NOBUTTON;
        } else {
            input.message.Class = IDCMP_MOUSEBUTTONS;
            input.message.Code = ButtonCode(event->button(), release);
        }
        input.message.Qualifier = static_cast<UWORD>(IEQUALIFIER_RELATIVEMOUSE |
                                                     QualifierOfQtModifiers(event->modifiers()) |
                                                     ButtonQualifiers(event->buttons()));
        input.message.MouseX = static_cast<WORD>(pos.x());
        input.message.MouseY = static_cast<WORD>(pos.y());
        StampTime(input.message);
        // The target is the object of the deepest child widget under the pointer.
        input.target = ObjectOfWidget(top->childAt(pos));
        input.targetAlive = AliveToken(input.target);
        QueueInput(window, std::move(input));
        // The press is queued first, and only then does the menu pop up. When a menu is shown,
        // true keeps the press from the widget.
        if (event->type() == QEvent::MouseButtonPress && event->button() == Qt::RightButton) {
            return PopupContextMenu(ObjectOfWidget(top->childAt(pos)), event);
        }
        return false;
    }

    // The pointer left the window: its objects get one move at the pointer's place
    // outside, so that what lit up under the pointer goes dark again.
    static void Left(QObject* watched)
    {
        // Only a top-level widget's Leave counts. A Leave between inner widgets of one window
        // queues nothing.
        auto* top = qobject_cast<QWidget*>(watched);
        Object* window = top != nullptr && top->isWindow() ? WindowObjectOfWidget(top) : nullptr;
        if (window == nullptr || WindowTakesNoInput(window)) {
            return;
        }
        QPoint pos = top->mapFromGlobal(QCursor::pos());
        // If the cursor still maps inside the window, (-1, -1) is used, so the move lands outside
        // every object.
        if (top->rect().contains(pos)) {
            pos = QPoint(-1, -1); // the platform does not know where it went
        }
        QueuedInput input;
        input.kind = QueuedInput::Kind::Message;
        input.message.Class = IDCMP_MOUSEMOVE;
        input.message.Code = IECODE_NOBUTTON;
        input.message.Qualifier = static_cast<UWORD>(
            IEQUALIFIER_RELATIVEMOUSE | QualifierOfQtModifiers(QApplication::keyboardModifiers()) |
            ButtonQualifiers(QApplication::mouseButtons()));
        // The cursor may be far from the window, so the place is clamped to the WORD range before
        // the cast.
        input.message.MouseX = static_cast<WORD>(std::clamp(pos.x(), -32768, 32767));
        input.message.MouseY = static_cast<WORD>(std::clamp(pos.y(), -32768, 32767));
        StampTime(input.message);
        QueueInput(window, std::move(input));
    }

    static bool PopupContextMenu(Object* underMouse, QMouseEvent* event)
    {
        // The owner is the nearest object, from the one under the pointer upwards, that has a
        // context menu.
        Object* owner = ContextMenuOwner(underMouse);
        if (owner == nullptr) {
            return false;
        }
        QMenu* menu = ContextMenuOf(owner);
        if (menu == nullptr) {
            return false;
        }
        // The menu deletes itself once closed, and its PopupOwner child goes with it. popup()
        // returns at once; the choice arrives later through ContextMenuChosen.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPosition().toPoint());
        return true;
    }

    bool Key(QObject* watched, QKeyEvent* event)
    {
        QWidget* top = nullptr;
        Object* window = WindowOfWatched(watched, &top);
        if (window == nullptr) {
            return false;
        }
        // The same duplicate check as for the mouse, with the key as detail and no position. It
        // shares m_last with the mouse path.
        const Seen seen{event->type(), event->timestamp(), event->key(), QPointF()};
        if (seen.Repeats(m_last)) {
            return false;
        }
        m_last = seen;
        if (WindowTakesNoInput(window)) {
            return true;
        }
        const bool release = event->type() == QEvent::KeyRelease;
        // Keys outside kRawKeys answer -1 and reach the widget without a message being queued.
        const LONG raw = RawKeyOfQtKey(event->key());
        // A held key repeats its press; Qt's releases between the repeats are not keys.
        if (raw < 0 || (release && event->isAutoRepeat())) {
            return false;
        }
        QueuedInput input;
        input.kind = QueuedInput::Kind::Message;
        input.message.Class = IDCMP_RAWKEY;
        // For example, releasing Escape gives 0x45 | 0x80 = 0xC5. A repeated press keeps the down
        // code and gains IEQUALIFIER_REPEAT.
        input.message.Code = static_cast<UWORD>(raw | (release ? IECODE_UP_PREFIX : 0));
        input.message.Qualifier = static_cast<UWORD>(
            IEQUALIFIER_RELATIVEMOUSE | QualifierOfQtModifiers(event->modifiers()) |
            (event->isAutoRepeat() ? IEQUALIFIER_REPEAT : 0));
        // Key events have no position, so the cursor's current place in the window is used.
        const QPoint pos = top->mapFromGlobal(QCursor::pos());
        input.message.MouseX = static_cast<WORD>(pos.x());
        input.message.MouseY = static_cast<WORD>(pos.y());
        StampTime(input.message);
        QueueInput(window, std::move(input));
        // Never swallowed: the widget still gets the key after the message is queued.
        return false;
    }

    // The one last event seen, shared by the mouse and key paths.
    Seen m_last;
};

} // namespace

// Walks up through _parent. The walk ends with NULL at the first object that has no area data,
// even if an object above it has a menu.
Object* ContextMenuOwner(Object* obj)
{
    for (Object* o = obj; o != nullptr; o = _parent(o)) {
        AreaData* area = AreaOf(o);
        if (area == nullptr) {
            break;
        }
        if (area->contextMenu != nullptr) {
            return o;
        }
    }
    return nullptr;
}

// A new menu is built on each call. The PopupOwner is freed at once if building fails, otherwise
// it becomes the menu's child and dies with it.
QMenu* ContextMenuOf(Object* owner)
{
    AreaData* area = AreaOf(owner);
    if (area == nullptr) {
        return nullptr;
    }
    auto* popupOwner = new PopupOwner;
    popupOwner->owner = owner;
    popupOwner->alive = AliveToken(owner);
    QMenu* menu = BuildPopupMenu(area->contextMenu, ContextMenuChosen, popupOwner);
    if (menu == nullptr) {
        delete popupOwner;
        return nullptr;
    }
    popupOwner->setParent(menu);
    return menu;
}

void InstallInputFilter()
{
    // A function-local static, so the filter lives until the program ends and outlives every
    // window.
    static InputFilter filter;
    QCoreApplication::instance()->installEventFilter(&filter);
}

LONG RawKeyOfQtKey(int qtKey)
{
    // A linear search over the table. For example, Qt::Key_Escape answers RAWKEY_ESCAPE (0x45).
    for (const RawKey& key : kRawKeys) {
        if (key.qtKey == qtKey) {
            return key.raw;
        }
    }
    return -1;
}

int QtKeyOfRawKey(UWORD rawKey)
{
    // Clearing the up prefix lets a press and its release map back to the same Qt key: 0xC5
    // becomes 0x45, which is Qt::Key_Escape. Unknown codes answer Qt::Key_unknown.
    const UWORD code = rawKey & static_cast<UWORD>(~IECODE_UP_PREFIX);
    for (const RawKey& key : kRawKeys) {
        if (key.raw == code) {
            return key.qtKey;
        }
    }
    return Qt::Key_unknown;
}

// Qt does not tell left from right here, so only the left-hand bits are set. Caps lock and the
// button bits never come from modifiers.
UWORD QualifierOfQtModifiers(Qt::KeyboardModifiers modifiers)
{
    UWORD qualifier = 0;
    if (modifiers & Qt::ShiftModifier) {
        qualifier |= IEQUALIFIER_LSHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        qualifier |= IEQUALIFIER_CONTROL;
    }
    if (modifiers & Qt::AltModifier) {
        qualifier |= IEQUALIFIER_LALT;
    }
    if (modifiers & Qt::MetaModifier) {
        qualifier |= IEQUALIFIER_LCOMMAND;
    }
    if (modifiers & Qt::KeypadModifier) {
        qualifier |= IEQUALIFIER_NUMERICPAD;
    }
    return qualifier;
}

// Either the left or the right bit gives one Qt modifier, so a round trip turns RSHIFT into
// LSHIFT. Caps lock, repeat and button bits are dropped.
Qt::KeyboardModifiers QtModifiersOfQualifier(UWORD qualifier)
{
    Qt::KeyboardModifiers modifiers;
    if (qualifier & (IEQUALIFIER_LSHIFT | IEQUALIFIER_RSHIFT)) {
        modifiers |= Qt::ShiftModifier;
    }
    if (qualifier & IEQUALIFIER_CONTROL) {
        modifiers |= Qt::ControlModifier;
    }
    if (qualifier & (IEQUALIFIER_LALT | IEQUALIFIER_RALT)) {
        modifiers |= Qt::AltModifier;
    }
    if (qualifier & (IEQUALIFIER_LCOMMAND | IEQUALIFIER_RCOMMAND)) {
        modifiers |= Qt::MetaModifier;
    }
    if (qualifier & IEQUALIFIER_NUMERICPAD) {
        modifiers |= Qt::KeypadModifier;
    }
    return modifiers;
}

} // namespace mui
