// Scrollgroup.mui: a view on a Virtgroup that may be larger than the window; the
// view's scroll bars are the window's border scrollers.
#include "group_private.h"
#include "mui_qt.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <utility/utility.h>

namespace mui {

namespace {

// A Scrollgroup's view asks for the room its contents would like, as far as the
// screen allows; the window's scroll bars show the rest.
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

IPTR ScrollgroupDispatcher(Class* cl, Object* obj, Msg msg)
{
    if (msg->MethodID != OM_NEW) {
        return DoSuperMethodA(cl, obj, msg);
    }
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    auto* contents = reinterpret_cast<Object*>(GetTagData(MUIA_Scrollgroup_Contents, 0, tags));
    if (contents == nullptr) {
        return 0;
    }
    Object* self = SuperNew(cl, obj, msg);
    if (self == nullptr) {
        MUI_DisposeObject(contents);
        return 0;
    }
    GroupData* data = GroupOf(self);
    data->useWinBorder = GetTagData(MUIA_Scrollgroup_UseWinBorder, FALSE, tags) != FALSE;
    data->scrollArea = new ScrollView;
    data->scrollArea->setParent(AreaWidgetOf(self));
    data->scrollArea->setWidgetResizable(true);
    data->scrollArea->setFrameShape(QFrame::NoFrame);
    if (GetTagData(MUIA_Scrollgroup_FreeHoriz, TRUE, tags) == FALSE) {
        data->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (GetTagData(MUIA_Scrollgroup_FreeVert, TRUE, tags) == FALSE) {
        data->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    static_cast<QBoxLayout*>(data->layout)->addWidget(data->scrollArea);
    AddGroupMember(self, data, contents);
    if (QWidget* widget = AreaWidgetOf(contents)) {
        data->scrollArea->setWidget(widget);
        widget->setVisible(AreaOf(contents)->showMe);
    }
    return reinterpret_cast<IPTR>(self);
}

} // namespace mui
