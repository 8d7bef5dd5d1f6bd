// The widget side of Scrollgroup.mui: a Qt scroll area showing the contents' widget,
// whose scroll bars move the Virtgroup's place.
#include "group_private.h"
#include "mui_qt.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace mui {

namespace {

// A Scrollgroup's view asks for the room its contents would like, as far as the
// screen allows; the scroll bars show the rest.
class ScrollView : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        QSize hint = QScrollArea::sizeHint();
        if (QWidget* contents = widget()) {
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            hint = hint.expandedTo(contents->sizeHint() + QSize(bar, bar));
        }
        QSize limit(1024, 768);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            limit = screen->availableSize() * 3 / 4;
        }
        return hint.boundedTo(limit);
    }
};

} // namespace

void MakeScrollView(Object* scrollgroup, ScrollgroupData* data)
{
    auto* view = new ScrollView;
    view->setParent(AreaWidgetOf(scrollgroup));
    view->setWidgetResizable(true);
    view->setFrameShape(QFrame::NoFrame);
    if (!data->freeHoriz) {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (!data->freeVert) {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Pointer moves over the bars reach the window too, so that a clip the pointer
    // left for a bar goes dark.
    for (QWidget* part : {static_cast<QWidget*>(view), view->viewport(),
                          static_cast<QWidget*>(view->horizontalScrollBar()),
                          static_cast<QWidget*>(view->verticalScrollBar())}) {
        part->setMouseTracking(true);
    }
    static_cast<QBoxLayout*>(GroupOf(scrollgroup)->layout)->addWidget(view);
    Object* contents = data->contents;
    if (QWidget* widget = AreaWidgetOf(contents)) {
        view->setWidget(widget);
        widget->setVisible(AreaOf(contents)->showMe);
    }
    // The user's scrolling moves the Virtgroup's place; the contents go before the
    // view when the Scrollgroup is disposed, and the bars move as they leave.
    auto moved = [view, contents, alive = AliveToken(contents)](int) {
        if (alive && *alive) {
            VirtgroupMoved(contents, view->horizontalScrollBar()->value(),
                           view->verticalScrollBar()->value());
        }
    };
    QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, view, moved);
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, view, moved);
    data->view = view;
}

void ScrollViewTo(ScrollgroupData* data, LONG* left, LONG* top)
{
    if (data->view == nullptr) {
        return;
    }
    QScrollBar* horizontal = data->view->horizontalScrollBar();
    QScrollBar* vertical = data->view->verticalScrollBar();
    horizontal->setValue(static_cast<int>(*left));
    vertical->setValue(static_cast<int>(*top));
    *left = horizontal->value();
    *top = vertical->value();
}

} // namespace mui
