// Balance.mui: a bar between two members of a group; dragging it gives room of one
// neighbour to the other.
#include "group_private.h"
#include "mui_qt.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace mui {

namespace {

constexpr WORD kThickness = 6;

bool ParentIsHorizontal(Object* obj)
{
    GroupData* group = GroupOf(_parent(obj));
    return group != nullptr && group->horiz;
}

// While the bar is dragged, every member of the group is weighted with its size at
// the start, so that only the two neighbours change.
class BalanceWidget : public AreaWidget {
public:
    using AreaWidget::AreaWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        m_layout = qobject_cast<QBoxLayout*>(parentWidget() ? parentWidget()->layout() : nullptr);
        if (m_layout == nullptr || event->button() != Qt::LeftButton) {
            m_layout = nullptr;
            return;
        }
        m_horizontal = m_layout->direction() == QBoxLayout::LeftToRight ||
                       m_layout->direction() == QBoxLayout::RightToLeft;
        m_start = Along(event->globalPosition().toPoint());
        const int self = m_layout->indexOf(this);
        m_previous = Neighbour(self, -1);
        m_next = Neighbour(self, +1);
        m_sizes.clear();
        for (int i = 0; i < m_layout->count(); ++i) {
            QWidget* widget = m_layout->itemAt(i)->widget();
            const int size = widget != nullptr ? Along(widget->size()) : 0;
            m_sizes.push_back(size);
            m_layout->setStretch(i, std::max(size, 1));
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        event->accept();
        if (m_layout == nullptr || m_previous < 0 || m_next < 0) {
            return;
        }
        const int delta = Along(event->globalPosition().toPoint()) - m_start;
        const int previous = std::max(m_sizes[m_previous] + delta, 1);
        const int next = std::max(m_sizes[m_next] - delta, 1);
        m_layout->setStretch(m_previous, previous);
        m_layout->setStretch(m_next, next);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        m_layout = nullptr;
    }

    void paintEvent(QPaintEvent* event) override
    {
        AreaWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        const QRect r = rect();
        if (width() > height()) {
            painter.drawLine(r.left() + 2, r.center().y(), r.right() - 2, r.center().y());
        } else {
            painter.drawLine(r.center().x(), r.top() + 2, r.center().x(), r.bottom() - 2);
        }
    }

private:
    int Along(const QPoint& p) const { return m_horizontal ? p.x() : p.y(); }
    int Along(const QSize& s) const { return m_horizontal ? s.width() : s.height(); }

    int Neighbour(int from, int step) const
    {
        for (int i = from + step; i >= 0 && i < m_layout->count(); i += step) {
            QWidget* widget = m_layout->itemAt(i)->widget();
            if (widget != nullptr && !widget->isHidden()) {
                return i;
            }
        }
        return -1;
    }

    QBoxLayout* m_layout = nullptr;
    bool m_horizontal = false;
    int m_start = 0;
    int m_previous = -1;
    int m_next = -1;
    std::vector<int> m_sizes;
};

} // namespace

AreaWidget* NewBalanceWidget(Object* obj)
{
    auto* widget = new BalanceWidget(obj);
    widget->setCursor(Qt::SplitVCursor);
    return widget;
}

IPTR BalanceDispatcher(Class* cl, Object* obj, Msg msg)
{
    const IPTR result = DoSuperMethodA(cl, obj, msg);
    if (msg->MethodID == MUIM_AskMinMax) {
        MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
        if (mm != nullptr && ParentIsHorizontal(obj)) {
            mm->MinWidth = mm->DefWidth = mm->MaxWidth = kThickness;
            mm->MaxHeight = MUI_MAXMAX;
            AreaWidgetOf(obj)->setCursor(Qt::SplitHCursor);
        } else if (mm != nullptr) {
            mm->MinHeight = mm->DefHeight = mm->MaxHeight = kThickness;
            mm->MaxWidth = MUI_MAXMAX;
        }
    }
    return result;
}

} // namespace mui
