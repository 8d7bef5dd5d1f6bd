// The Qt side of the MUI layer: the widgets behind areas and windows, and what a
// built-in class needs to wrap a Qt gadget. Private to platform/.
//
// A built-in gadget class (Text.mui, Cycle.mui, ...) is a subclass of Area.mui. In
// its OM_NEW, after the superclass made the object, it makes its Qt gadget and hands
// it over with AreaSetContent(obj, gadget): the gadget then fills the area's inner
// box (inside the frame that Area draws) and its sizes become the area's. The class
// keeps its value in its own record; when the user changes the gadget, the class
// calls QueueSet / QueueSetText from the Qt signal, so that the attribute is set in
// the main task inside MUIM_Application_NewInput, where its OM_SET drops a value equal
// to the one it holds and otherwise stores it and lets Notify fire. OM_SET from the
// program updates the gadget under a QSignalBlocker, so no set comes back. Tests read
// a gadget's value with GetAttr and its text through MUIM_GetText, which the class
// answers with CopyText.
#pragma once

#include "area_private.h"

#include <QWidget>

class QMenu;
class QPainter;

// A rastport: the painter of the widget being drawn, in window coordinates, and the
// part of the window that this paint can change (what lies outside is not drawn).
struct RastPort {
    QPainter* painter = nullptr;
    QRect visible;
};

// The widget of an area: paints its background and frame, then lets the object draw
// itself with MUIM_Draw; its sizes come from MUIM_AskMinMax.
class AreaWidget : public QWidget {
public:
    explicit AreaWidget(Object* obj);
    Object* object() const { return m_object; }
    void forgetObject() { m_object = nullptr; }
    // The sizes of MUIM_AskMinMax, applied to the widget.
    void applyMinMax(const MUI_MinMax& minMax);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Object* m_object;
    QSize m_hint;
    bool m_hasHint = false;
};

// The top-level widget of a window: its menu bar and root object; the close gadget
// and drops of files become input of the application.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Object* obj);
    Object* object() const { return m_object; }
    void forgetObject() { m_object = nullptr; }
    void setRoot(QWidget* root);
    class QMenuBar* menuBar();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Object* m_object;
    class QVBoxLayout* m_layout;
    class QMenuBar* m_menuBar = nullptr;
};

namespace mui {

QWidget* AreaWidgetOf(Object* obj);
// The widget of a Balance.mui object.
AreaWidget* NewBalanceWidget(Object* obj);
// Hands a Qt gadget to an area (see above); the area owns it from then on.
void AreaSetContent(Object* obj, QWidget* content);
// The object whose area widget is `widget` or holds it, or NULL.
Object* ObjectOfWidget(QWidget* widget);
// The window object of a top-level widget, or NULL.
Object* WindowObjectOfWidget(QWidget* widget);
// Frame and background painting, shared with gadgets that paint themselves.
void PaintFrame(QPainter& painter, const QRect& rect, LONG frame, bool pressed,
                const QString& title, LONG background = MUII_GroupBack);
void PaintBackground(QPainter& painter, const QRect& rect, LONG background, bool selected);
// The pop-up menu of an object's context menu strip (the caller owns it); choosing
// an item queues the choice for the object.
QMenu* ContextMenuOf(Object* owner);
// The innermost object from `obj` up that has a context menu, or NULL.
Object* ContextMenuOwner(Object* obj);
// Installs the application-wide filter that turns Qt input into intuition messages.
void InstallInputFilter();
// Raw key code of a Qt key, or -1; and back.
LONG RawKeyOfQtKey(int qtKey);
int QtKeyOfRawKey(UWORD rawKey);
UWORD QualifierOfQtModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers QtModifiersOfQualifier(UWORD qualifier);

} // namespace mui
