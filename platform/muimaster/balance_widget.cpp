// The widget of Balance.mui: a grooved bar whose drags the balance shares out.
#include "group_private.h"
#include "mui_qt.h"

#include <QMouseEvent>
#include <QPainter>

namespace mui {

namespace {

// An AreaWidget that turns left-button drags into BalanceGrab, BalanceDrag and BalanceRelease for
// its object, and draws a line along its longer side over the area's own painting.
class BalanceWidget : public AreaWidget {
public:
    using AreaWidget::AreaWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        // Other buttons are still accepted, so they never reach the parent widgets.
        m_dragging = event->button() == Qt::LeftButton && object() != nullptr;
        if (!m_dragging) {
            return;
        }
        m_horizontal = BalanceIsHorizontal(object());
        // Global coordinates, because the bar itself moves while its neighbours resize.
        m_start = Along(event->globalPosition().toPoint());
        BalanceGrab(object());
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_dragging && object() != nullptr) {
            // The delta is measured from the press, not from the last move, since BalanceDrag
            // works from the sizes at grab; e.g. press at x 100, pointer at 130 gives 30.
            BalanceDrag(object(), Along(event->globalPosition().toPoint()) - m_start);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_dragging && object() != nullptr) {
            BalanceRelease(object());
        }
        m_dragging = false;
    }

    void paintEvent(QPaintEvent* event) override
    {
        AreaWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        const QRect r = rect();
        // The line's direction follows the widget's shape, not the group.
        if (width() > height()) {
            painter.drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
        } else {
            painter.drawLine(r.center().x(), r.top() + 2, r.center().x(), r.bottom() - 2);
        }
    }

    void showEvent(QShowEvent* event) override
    {
        AreaWidget::showEvent(event);
        // Set on show, once the bar has a parent group to take its direction from.
        setCursor(object() != nullptr && BalanceIsHorizontal(object()) ? Qt::SplitHCursor
                                                                       : Qt::SplitVCursor);
    }

private:
    int Along(const QPoint& p) const { return m_horizontal ? p.x() : p.y(); }

    bool m_dragging = false;
    bool m_horizontal = false;
    int m_start = 0;
};

} // namespace

AreaWidget* NewBalanceWidget(Object* obj)
{
    return new BalanceWidget(obj);
}

} // namespace mui
