// The test interface: input synthesized through Qt, texts and pictures (the
// requesters' answers are in muitest_answers.cpp).
#include "muitest.h"

#include "application_private.h"
#include "mui_qt.h"
#include "window_places.h"
#include "window_private.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

using namespace mui;

namespace {

// This bound stops MuiTestProcess even when handled input keeps producing new input.
constexpr int kMaxRounds = 10000;

// The widget a held button went down on, as Qt grabs the mouse.
QPointer<QWidget> g_grab;
// Buttons held across calls. Each synthesized event must carry the whole set that is down, as Qt's
// own events do.
Qt::MouseButtons g_buttons;
// Synthesized events carry times of their own, so that no two look alike.
quint64 g_timestamp = 1;

// Answers NULL for a non-window or a closed window. Every input function below refuses such a
// window through this.
QWidget* OpenWindowWidget(Object* window)
{
    WindowData* data = WindowOf(window);
    return data != nullptr && data->open ? data->widget : nullptr;
}

// The lock is needed because other tasks may fill the push-method queue while the main task reads
// it. Input counts as pending while any of the three queues holds something.
bool PendingInput(Object* app)
{
    ApplicationData* data = ApplicationOf(app);
    if (data == nullptr) {
        return false;
    }
    std::lock_guard guard(data->pushLock);
    return !data->input.empty() || !data->returnIDs.empty() || !data->pushed.empty();
}

// Builds one mouse event in window coordinates and sends it straight to a widget. The target is
// found in this order: the widget the held button went down on, then the widget under pos, then
// the window itself. The button set is updated before the event is sent, so a press carries its
// own button and a release no longer does.
BOOL SendMouse(Object* window, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    QWidget* top = OpenWindowWidget(window);
    if (top == nullptr) {
        return FALSE;
    }
    QWidget* target = g_grab;
    // A grab left in another window is ignored.
    if (target == nullptr || target->window() != top) {
        target = top->childAt(pos);
        if (target == nullptr) {
            target = top;
        }
    }
    if (type == QEvent::MouseButtonPress) {
        g_buttons |= button;
    } else if (type == QEvent::MouseButtonRelease) {
        g_buttons &= ~Qt::MouseButtons(button);
    }
    const QPointF local = target->mapFrom(top, pos);
    QMouseEvent event(type, local, QPointF(pos), QPointF(top->mapToGlobal(pos)), button, g_buttons,
                      Qt::NoModifier);
    event.setTimestamp(++g_timestamp);
    // The target may be deleted while it handles the event. The QPointer then turns NULL, and no
    // stale grab is kept.
    QPointer<QWidget> guard(target);
    QApplication::sendEvent(target, &event);
    // For example, press left and then press right: the grab stays on the widget that took the
    // first press. Releasing left keeps it, because right is still down. Releasing right clears
    // it.
    if (type == QEvent::MouseButtonPress && g_grab == nullptr) {
        g_grab = guard;
    } else if (g_buttons == Qt::NoButton) {
        g_grab = nullptr;
    }
    return TRUE;
}

// Example: a box with left 10 and width 41 gives x = 10 + 20 = 30. Integer division rounds toward
// the left and the top.
QPoint Centre(Object* obj)
{
    const Box box = OuterBox(obj);
    return QPoint(box.left + box.width / 2, box.top + box.height / 2);
}

// Refuses an object outside any window or one with no area. Its centre is only meaningful for an
// area in a window.
BOOL ButtonAtObject(Object* obj, UWORD code)
{
    Object* window = _win(obj);
    if (window == nullptr || AreaOf(obj) == nullptr) {
        return FALSE;
    }
    const QPoint pos = Centre(obj);
    return MuiTestMouseButton(window, pos.x(), pos.y(), code);
}

QRect g_screenArea;

// The rectangle the real finder would be given is ignored. The size comes from
// MuiTestSetScreenSize.
QRect MadeUpScreenArea(const QRect&)
{
    return g_screenArea;
}

// findChildren is recursive, so actions in sub-menus made by addMenu are found too. Separators
// carry no data, so they read as 0 and never match a non-NULL item.
BOOL TriggerAction(QMenu* menu, Object* item)
{
    for (QAction* action : menu->findChildren<QAction*>()) {
        if (reinterpret_cast<Object*>(action->data().value<qulonglong>()) == item) {
            action->trigger();
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace

// Alternates Qt's events with MUIM_Application_NewInput until no queue holds anything, or until
// kMaxRounds is reached. The answer is the first non-zero result. For example, rounds answering 0,
// 5 and 7 give 5. The last processEvents lets Qt show what the final round changed.
IPTR MuiTestProcess(Object* app)
{
    if (ApplicationOf(app) == nullptr) {
        return 0;
    }
    IPTR first = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        QCoreApplication::processEvents();
        ULONG sigs = 0;
        const IPTR result = DoMethod(app, MUIM_Application_NewInput, &sigs);
        if (first == 0) {
            first = result;
        }
        if (!PendingInput(app)) {
            break;
        }
    }
    QCoreApplication::processEvents();
    return first;
}

BOOL MuiTestPress(Object* obj)
{
    return ButtonAtObject(obj, SELECTDOWN);
}

BOOL MuiTestRelease(Object* obj)
{
    return ButtonAtObject(obj, SELECTUP);
}

// The release is sent only when the press succeeded.
BOOL MuiTestClick(Object* obj)
{
    return MuiTestPress(obj) && MuiTestRelease(obj);
}

BOOL MuiTestRightClick(Object* obj)
{
    return ButtonAtObject(obj, MENUDOWN) && ButtonAtObject(obj, MENUUP);
}

BOOL MuiTestMouseButton(Object* window, LONG x, LONG y, UWORD button)
{
    // The up bit marks a release, and the rest of the code picks the button. Any other button code
    // is refused.
    const bool release = (button & IECODE_UP_PREFIX) != 0;
    Qt::MouseButton which = Qt::LeftButton;
    switch (button & static_cast<UWORD>(~IECODE_UP_PREFIX)) {
    case IECODE_LBUTTON:
        which = Qt::LeftButton;
        break;
    case IECODE_RBUTTON:
        which = Qt::RightButton;
        break;
    case IECODE_MBUTTON:
        which = Qt::MiddleButton;
        break;
    default:
        return FALSE;
    }
    return SendMouse(window, release ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress,
                     QPoint(x, y), which);
}

BOOL MuiTestMouseMove(Object* window, LONG x, LONG y)
{
    return SendMouse(window, QEvent::MouseMove, QPoint(x, y), Qt::NoButton);
}

BOOL MuiTestMouseLeave(Object* window)
{
    QWidget* top = OpenWindowWidget(window);
    if (top == nullptr) {
        return FALSE;
    }
    // The real cursor is moved just above and to the left of the window. A later hover check then
    // does not find it inside, and the window gets its Leave.
    QCursor::setPos(top->mapToGlobal(QPoint(-1, -1)));
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(top, &event);
    return TRUE;
}

BOOL MuiTestRawKey(Object* window, UWORD code, UWORD qualifier)
{
    QWidget* top = OpenWindowWidget(window);
    const int key = QtKeyOfRawKey(code);
    if (top == nullptr || key == Qt::Key_unknown) {
        return FALSE;
    }
    // Keys go to the focused widget only when it lies in this window; otherwise they go to the
    // window.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != top) {
        target = top;
    }
    const bool release = (code & IECODE_UP_PREFIX) != 0;
    QKeyEvent event(release ? QEvent::KeyRelease : QEvent::KeyPress, key,
                    QtModifiersOfQualifier(qualifier), QString(),
                    (qualifier & IEQUALIFIER_REPEAT) != 0);
    event.setTimestamp(++g_timestamp);
    QApplication::sendEvent(target, &event);
    return TRUE;
}

BOOL MuiTestTypeText(Object* obj, CONST_STRPTR text)
{
    AreaData* area = AreaOf(obj);
    QWidget* gadget = area != nullptr ? area->content : nullptr;
    if (gadget == nullptr || text == nullptr || OpenWindowWidget(_win(obj)) == nullptr) {
        return FALSE;
    }
    // The gadget is activated and focused first, so it takes the keys as typed input. Each
    // character is sent as a press and a release with Key_unknown, so only its text counts.
    gadget->window()->activateWindow();
    gadget->setFocus(Qt::MouseFocusReason);
    for (const QChar c : QString::fromUtf8(text)) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, QString(c));
            event.setTimestamp(++g_timestamp);
            QApplication::sendEvent(gadget, &event);
        }
    }
    return TRUE;
}

// Compares MUIA_UserData of the window's menu items in the order of menuActions, and triggers the
// first match only.
BOOL MuiTestChooseMenu(Object* window, IPTR userData)
{
    WindowData* data = WindowOf(window);
    if (data == nullptr || !data->open) {
        return FALSE;
    }
    for (const auto& [item, action] : data->menuActions) {
        IPTR itemData = 0;
        GetAttr(MUIA_UserData, item, &itemData);
        if (itemData == userData) {
            action->trigger();
            return TRUE;
        }
    }
    return FALSE;
}

// The item is looked up in the owner's context strip. MenuitemOf refuses a menu or strip that
// matched instead. The pop-up is then built as a right click would build it, and the action is
// triggered. Its handler runs inside trigger, before the menu is deleted.
BOOL MuiTestChooseContextMenu(Object* obj, IPTR userData)
{
    Object* owner = ContextMenuOwner(obj);
    if (owner == nullptr) {
        return FALSE;
    }
    auto* item =
        reinterpret_cast<Object*>(DoMethod(AreaOf(owner)->contextMenu, MUIM_FindUData, userData));
    if (MenuitemOf(item) == nullptr) {
        return FALSE;
    }
    QMenu* menu = ContextMenuOf(owner);
    if (menu == nullptr) {
        return FALSE;
    }
    const BOOL chosen = TriggerAction(menu, item);
    delete menu;
    return chosen;
}

// Takes either a window or an object inside one; for an object, the drop lands on the object's
// centre. An enter event is followed by the drop, with no move events between them. The answer is
// whether the window accepted the drop.
BOOL MuiTestDropFiles(Object* windowOrObject, const char* const* paths, ULONG count)
{
    const bool isWindow = WindowOf(windowOrObject) != nullptr;
    Object* window = isWindow ? windowOrObject : _win(windowOrObject);
    QWidget* top = OpenWindowWidget(window);
    if (top == nullptr || paths == nullptr || !top->acceptDrops()) {
        return FALSE;
    }
    const QPoint pos = isWindow ? top->rect().center() : Centre(windowOrObject);
    QList<QUrl> urls;
    for (ULONG i = 0; i < count; ++i) {
        urls.append(QUrl::fromLocalFile(QString::fromUtf8(paths[i])));
    }
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(top, &enter);
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(top, &drop);
    return drop.isAccepted() ? TRUE : FALSE;
}

BOOL MuiTestCloseGadget(Object* window)
{
    QWidget* top = OpenWindowWidget(window);
    if (top == nullptr) {
        return FALSE;
    }
    // close() goes through the window widget's closeEvent, which turns the close into application
    // input. MuiTestProcess then handles it.
    top->close();
    return TRUE;
}

ULONG MuiTestInputHandlers(Object* app)
{
    ApplicationData* data = ApplicationOf(app);
    return data != nullptr ? static_cast<ULONG>(data->inputHandlers.size()) : 0;
}

BOOL MuiTestGetText(Object* obj, STRPTR buffer, ULONG size)
{
    if (buffer == nullptr || size == 0) {
        return FALSE;
    }
    return DoMethod(obj, MUIM_GetText, buffer, size) != 0 ? TRUE : FALSE;
}

// WA_SetCursor is set only when a cursor was given explicitly. A default arrow therefore never
// counts, and only an explicit wait cursor does.
BOOL MuiTestBusyPointer(Object* window)
{
    WindowData* data = WindowOf(window);
    return data != nullptr && data->widget->testAttribute(Qt::WA_SetCursor) &&
                   data->widget->cursor().shape() == Qt::WaitCursor
               ? TRUE
               : FALSE;
}

BOOL MuiTestSaveWindowPng(Object* window, CONST_STRPTR path)
{
    QWidget* top = OpenWindowWidget(window);
    if (top == nullptr || path == nullptr) {
        return FALSE;
    }
    return top->grab().save(QString::fromUtf8(path), "PNG") ? TRUE : FALSE;
}

// Draws a grey picture of the screen area. Each open window is painted at its place in the
// application's window order, so later windows cover earlier ones, and each gets a one-pixel black
// frame.
BOOL MuiTestSaveScreenPng(Object* app, CONST_STRPTR path)
{
    ApplicationData* data = ApplicationOf(app);
    const QRect area = DefaultScreenArea();
    if (data == nullptr || path == nullptr || area.isEmpty()) {
        return FALSE;
    }
    QImage screen(area.size(), QImage::Format_ARGB32);
    screen.fill(QColor(60, 60, 60));
    QPainter painter(&screen);
    painter.setPen(QColor(0, 0, 0));
    ForEachMember(&data->windows, [&](Object* window) {
        if (QWidget* top = OpenWindowWidget(window)) {
            // Example: with the area at (100, 50) and a window at (300, 200), the window is drawn
            // at (200, 150).
            const QRect place = top->geometry().translated(-area.topLeft());
            painter.drawPixmap(place.topLeft(), top->grab());
            painter.drawRect(place.adjusted(0, 0, -1, -1));
        }
    });
    painter.end();
    return screen.save(QString::fromUtf8(path), "PNG") ? TRUE : FALSE;
}

BOOL MuiTestResizeWindow(Object* window, LONG width, LONG height)
{
    QWidget* top = OpenWindowWidget(window);
    if (top == nullptr || width <= 0 || height <= 0) {
        return FALSE;
    }
    top->resize(width, height);
    return TRUE;
}

// A size that is zero or negative puts the real screen finder back.
void MuiTestSetScreenSize(LONG width, LONG height)
{
    if (width > 0 && height > 0) {
        g_screenArea = QRect(0, 0, width, height);
        SetScreenAreaFinder(MadeUpScreenArea);
    } else {
        SetScreenAreaFinder(nullptr);
    }
}
