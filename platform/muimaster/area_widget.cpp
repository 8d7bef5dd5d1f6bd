// The widget of an area: background, frame, MUIM_Draw in window coordinates, sizes
// from MUIM_AskMinMax, and the boxes of the accessors.
#include "group_private.h"
#include "mui_qt.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

// Connects a MUI area object to Qt and keeps the two in step. The widget paints the area's
// background and frame itself, then sends MUIM_Draw with a RastPort whose painter is moved into
// window coordinates. applyMinMax turns a clamped MUIM_AskMinMax result into Qt minimum, maximum
// and hint sizes. UpdateMinMaxTree visits members before their parent, because a group is then
// sized from its layout; a leaf's fixed balance size goes on after its min/max so it overrides the
// maximum. The free functions also create and delete widgets, push state changes, give boxes in
// window coordinates and paint backgrounds and frames.
AreaWidget::AreaWidget(Object* obj) : m_object(obj)
{
    // Pointer moves reach the window's event handlers without a button held too.
    setMouseTracking(true);
}

void AreaWidget::applyMinMax(const MUI_MinMax& mm)
{
    // A maximum equal to the minimum is a fixed size, however large (a long clip).
    auto limit = [](LONG max, LONG min) {
        // Any maximum other than such an open one is clipped to MUI_MAXSIZE so that it fits an
        // int.
        return max >= MUI_MAXMAX && max > min ? QWIDGETSIZE_MAX
                                              : static_cast<int>(std::min(max, MUI_MAXSIZE));
    };
    // Minimums are clipped the same way before the cast.
    setMinimumSize(static_cast<int>(std::min(mm.MinWidth, MUI_MAXSIZE)),
                   static_cast<int>(std::min(mm.MinHeight, MUI_MAXSIZE)));
    setMaximumSize(limit(mm.MaxWidth, mm.MinWidth), limit(mm.MaxHeight, mm.MinHeight));
    m_hint = QSize(static_cast<int>(std::min(mm.DefWidth, MUI_MAXSIZE)),
                   static_cast<int>(std::min(mm.DefHeight, MUI_MAXSIZE)));
    // From here on both size hints come from the MinMax, not from QWidget.
    m_hasHint = true;
    // Makes the parent layout read the new hints again.
    updateGeometry();
}

QSize AreaWidget::sizeHint() const
{
    return m_hasHint ? m_hint : QWidget::sizeHint();
}

QSize AreaWidget::minimumSizeHint() const
{
    // A layout cannot squeeze the widget below the minimum set by applyMinMax.
    return m_hasHint ? minimumSize() : QWidget::minimumSizeHint();
}

void AreaWidget::paintEvent(QPaintEvent* event)
{
    mui::AreaData* data = mui::AreaOf(m_object);
    if (data == nullptr) {
        return;
    }
    QPainter painter(this);
    // The background is painted when the area asks for a fill or names a background (background >=
    // 0).
    if (data->fillArea || data->background >= 0) {
        mui::PaintBackground(painter, rect(), data->background, data->selected);
    }
    if (data->frame != MUIV_Frame_None) {
        // Only a selected object that takes input looks pushed in; a selected display object keeps
        // a raised frame.
        const bool pushed = data->selected && data->inputMode != MUIV_InputMode_None;
        mui::PaintFrame(painter, rect(), data->frame, pushed,
                        QString::fromUtf8(data->frameTitle.c_str()),
                        data->background >= 0 ? data->background : MUII_GroupBack);
    }
    // The object draws in window coordinates, as into the window's rastport.
    const QPoint origin = mapTo(window(), QPoint(0, 0));
    // The clip is the damaged rectangle moved into window coordinates, to match the painter's
    // translation below.
    RastPort rastPort{&painter, event->rect().translated(origin)};
    // The translation is undone before returning, because subclasses (BalanceWidget) paint after
    // this in widget coordinates.
    painter.save();
    painter.translate(-origin);
    data->drawing = &rastPort;
    // RepaintArea sets redrawFlags only around a synchronous repaint; any other Qt paint draws the
    // whole object.
    const ULONG flags = data->redrawFlags != 0 ? data->redrawFlags : MADF_DRAWOBJECT;
    // Taken before the draw because MUIM_Draw may dispose the object; data is then not touched
    // again.
    std::shared_ptr<bool> alive = mui::AliveToken(m_object);
    DoMethod(m_object, MUIM_Draw, flags);
    if (alive && *alive) {
        data->drawing = nullptr;
    }
    painter.restore();
}

// Mouse input is taken here, so that Qt does not hand it on to the parent widgets
// (the window's event filter has seen it already).
void AreaWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void AreaWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void AreaWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

namespace mui {

void MakeAreaWidget(Object* obj, AreaData* data)
{
    // Balance objects get the widget that turns drags into balance calls.
    data->widget = IsInstance(obj, Builtin().balance) ? NewBalanceWidget(obj) : new AreaWidget(obj);
    LONG insets[4];
    // The insets go in as left, top, right, bottom; InnerBox later reads them back through
    // contentsRect.
    AreaInsets(data, insets);
    data->widget->setContentsMargins(insets[0], insets[1], insets[2], insets[3]);
    // Hidden at creation; kAreaShown is not passed below because the widget has no parent yet.
    if (!data->showMe) {
        data->widget->hide();
    }
    // Groups and gadgets are sized by Qt; a fixed size holds for them too.
    if (data->fixWidth > 0) {
        data->widget->setFixedWidth(data->fixWidth);
    }
    if (data->fixHeight > 0) {
        data->widget->setFixedHeight(data->fixHeight);
    }
    // Only enabled state and help are applied now; showing waits for the group.
    ShowAreaState(data, kAreaEnabled | kAreaHelp);
}

void DeleteAreaWidget(AreaData* data)
{
    if (data->widget != nullptr) {
        data->widget->forgetObject();
        delete data->widget;
        // Cleared so a second call does nothing.
        data->widget = nullptr;
    }
}

void ShowAreaState(AreaData* data, ULONG changes)
{
    AreaWidget* widget = data->widget;
    if (widget == nullptr) {
        return;
    }
    // A widget without a parent would show as a window of its own; its group shows it.
    if ((changes & kAreaShown) != 0 && widget->parentWidget() != nullptr) {
        widget->setVisible(data->showMe);
    }
    if ((changes & kAreaEnabled) != 0) {
        widget->setEnabled(!data->disabled);
    }
    if ((changes & kAreaHelp) != 0) {
        widget->setToolTip(QString::fromUtf8(data->shortHelp.c_str()));
    }
    // Only schedules a Qt paint, unlike RepaintArea, which paints at once.
    if ((changes & kAreaLook) != 0) {
        widget->update();
    }
}

void AddContentMinMax(const AreaData* data, MUI_MinMax* mm)
{
    const QWidget* content = data->content;
    if (content == nullptr) {
        return;
    }
    // Each value is clipped to 0..MUI_MAXSIZE and so is the sum, so a QWIDGETSIZE_MAX maximum
    // saturates instead of overflowing; e.g. MinWidth 4 plus a content minimum of 100 gives 104.
    auto add = [](LONG& size, int value) {
        size = std::clamp<LONG>(size + std::clamp<LONG>(value, 0, MUI_MAXSIZE), 0, MUI_MAXSIZE);
    };
    // The larger of the hint and the explicit minimum; the hint is then raised to at least that.
    const QSize min = content->minimumSizeHint().expandedTo(content->minimumSize());
    const QSize hint = content->sizeHint().expandedTo(min);
    const QSize max = content->maximumSize();
    add(mm->MinWidth, min.width());
    add(mm->MinHeight, min.height());
    add(mm->DefWidth, hint.width());
    add(mm->DefHeight, hint.height());
    add(mm->MaxWidth, max.width());
    add(mm->MaxHeight, max.height());
}

QWidget* AreaWidgetOf(Object* obj)
{
    AreaData* data = AreaOf(obj);
    return data != nullptr ? data->widget : nullptr;
}

void AreaSetContent(Object* obj, QWidget* content)
{
    AreaData* data = AreaOf(obj);
    if (data == nullptr || content == nullptr) {
        return;
    }
    // The layout is made on the first content and reused after.
    auto* layout = qobject_cast<QVBoxLayout*>(data->widget->layout());
    if (layout == nullptr) {
        layout = new QVBoxLayout(data->widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Content that is already there is deleted and replaced.
    if (data->content != nullptr) {
        delete data->content;
    }
    data->content = content;
    layout->addWidget(content);
}

namespace {

// The rect is in widget coordinates; only its corner is mapped to the window, and width and height
// stay. A null widget gives a default Box.
Box BoxOf(QWidget* widget, const QRect& rect)
{
    Box box;
    if (widget == nullptr) {
        return box;
    }
    const QPoint origin = widget->mapTo(widget->window(), rect.topLeft());
    box.left = origin.x();
    box.top = origin.y();
    box.width = rect.width();
    box.height = rect.height();
    return box;
}

} // namespace

Box OuterBox(Object* obj)
{
    QWidget* widget = AreaWidgetOf(obj);
    return widget != nullptr ? BoxOf(widget, widget->rect()) : Box{};
}

Box InnerBox(Object* obj)
{
    QWidget* widget = AreaWidgetOf(obj);
    // The contents rect is the widget less the margins from AreaInsets.
    return widget != nullptr ? BoxOf(widget, widget->contentsRect()) : Box{};
}

void UpdateMinMaxTree(Object* obj)
{
    AreaData* data = AreaOf(obj);
    if (data == nullptr) {
        return;
    }
    // Members first, so that a group's layout sees their new sizes.
    ForEachMember(MemberList(obj), UpdateMinMaxTree);
    // Groups are sized by their layouts and gadgets by their Qt widgets.
    if (GroupOf(obj) != nullptr) {
        LimitGroupToLayout(obj);
        return;
    }
    // Areas holding a Qt content widget are sized by that widget.
    if (data->content != nullptr) {
        return;
    }
    MUI_MinMax mm;
    DoMethod(obj, MUIM_AskMinMax, &mm);
    // Order matters: min into 0..MUI_MAXSIZE, max raised to min, default into min..max; e.g. Min
    // -5, Max 3, Def 50 give 0, 3, 3.
    mm.MinWidth = std::clamp<LONG>(mm.MinWidth, 0, MUI_MAXSIZE);
    mm.MinHeight = std::clamp<LONG>(mm.MinHeight, 0, MUI_MAXSIZE);
    mm.MaxWidth = std::max(mm.MaxWidth, mm.MinWidth);
    mm.MaxHeight = std::max(mm.MaxHeight, mm.MinHeight);
    mm.DefWidth = std::clamp(mm.DefWidth, mm.MinWidth, mm.MaxWidth);
    mm.DefHeight = std::clamp(mm.DefHeight, mm.MinHeight, mm.MaxHeight);
    data->minMax = mm;
    data->widget->applyMinMax(mm);
    // After applyMinMax, because the fixed size must override the maximum that it just set.
    HoldBalancedSize(obj);
}

void HoldBalancedSize(Object* obj)
{
    AreaData* data = AreaOf(obj);
    GroupData* group = GroupOf(_parent(obj));
    // A balancedSize of 0 or less means no size from a balance; BalanceDrag sets it.
    if (data == nullptr || data->balancedSize <= 0 || group == nullptr) {
        return;
    }
    const int size = static_cast<int>(std::min(data->balancedSize, MUI_MAXSIZE));
    // Fixed along the parent group's direction only; the other side stays free.
    if (group->horiz) {
        data->widget->setFixedWidth(size);
    } else {
        data->widget->setFixedHeight(size);
    }
}

void SetupTree(Object* obj, MUI_RenderInfo* info)
{
    AreaData* data = AreaOf(obj);
    // MUIM_Setup goes only to obj, and only if it is not set up yet.
    if (data != nullptr && !data->setup) {
        DoMethod(obj, MUIM_Setup, info);
    }
}

void CleanupTree(Object* obj)
{
    AreaData* data = AreaOf(obj);
    if (data != nullptr && data->setup) {
        DoMethod(obj, MUIM_Cleanup);
    }
}

Object* ObjectOfWidget(QWidget* widget)
{
    // Climbs parents to the first area widget that still has an object, stopping at the top-level
    // window so another window's widgets never match.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* area = dynamic_cast<AreaWidget*>(w)) {
            if (area->object() != nullptr) {
                return area->object();
            }
        }
        // Tested after the area check, so a top-level widget that is an area still counts.
        if (w->isWindow()) {
            break;
        }
    }
    return nullptr;
}

Object* WindowObjectOfWidget(QWidget* widget)
{
    // Only the widget itself is tested; no parents are climbed.
    auto* window = dynamic_cast<WindowWidget*>(widget);
    return window != nullptr ? window->object() : nullptr;
}

void RepaintArea(Object* obj, ULONG flags)
{
    AreaData* data = AreaOf(obj);
    // Nothing is painted before setup or while hidden.
    if (data == nullptr || !data->setup || !data->widget->isVisible()) {
        return;
    }
    // paintEvent reads these flags during repaint(); they are reset so that later Qt paints draw
    // the whole object.
    data->redrawFlags = flags;
    data->widget->repaint();
    data->redrawFlags = 0;
}

void PaintBackground(QPainter& painter, const QRect& rect, LONG background, bool selected)
{
    QColor colour;
    switch (background) {
    case MUII_ButtonBack:
        colour = QColor(0xD6, 0xD6, 0xD6);
        break;
    case MUII_TextBack:
        colour = QColor(0xE6, 0xE6, 0xE6);
        break;
    case MUII_StringBack:
        colour = QColor(0xFF, 0xFF, 0xFF);
        break;
    case MUII_GroupBack:
        colour = QColor(0xC8, 0xC8, 0xC8);
        break;
    default:
        colour = QColor(0xBE, 0xBE, 0xBE);
        break;
    }
    // Selected areas are drawn darker (factor 125).
    painter.fillRect(rect, selected ? colour.darker(125) : colour);
}

void PaintFrame(QPainter& painter, const QRect& rect, LONG frame, bool pressed,
                const QString& title, LONG background)
{
    const QColor light(0xF8, 0xF8, 0xF8);
    const QColor dark(0x60, 0x60, 0x60);
    // Shrunk by one so that right and bottom lines fall inside rect.
    const QRect box = rect.adjusted(0, 0, -1, -1);
    // Raised gives light top and left edges with dark bottom and right; sunken swaps them.
    auto bevel = [&](const QRect& r, bool raised) {
        painter.setPen(raised ? light : dark);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(raised ? dark : light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    switch (frame) {
    case MUIV_Frame_Button:
    case MUIV_Frame_ImageButton:
        bevel(box, !pressed);
        break;
    case MUIV_Frame_Group: {
        // The groove is a sunken bevel with a raised one one pixel inside it.
        QRect groove = box.adjusted(1, 1, -1, -1);
        if (!title.isEmpty()) {
            // With a title the groove starts 7 pixels lower, inside the 14-pixel title strip.
            groove.setTop(groove.top() + 7);
        }
        bevel(groove, false);
        bevel(groove.adjusted(1, 1, -1, -1), true);
        if (!title.isEmpty()) {
            // The title interrupts the groove: its box gets the area's background first.
            const QRect space(box.left() + 8, box.top(), box.width() - 16, 14);
            const QRect text =
                painter.fontMetrics().boundingRect(space, Qt::AlignHCenter | Qt::AlignTop, title);
            // Widened by 3 pixels on each side and clipped to the strip, so the groove line stops
            // short of the text.
            PaintBackground(painter, text.adjusted(-3, 0, 3, 0).intersected(space), background,
                            false);
            painter.setPen(Qt::black);
            painter.drawText(space, Qt::AlignHCenter | Qt::AlignTop, title);
        }
        break;
    }
    default:
        bevel(box, false);
        break;
    }
}

} // namespace mui
