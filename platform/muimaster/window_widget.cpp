// The top-level widget of a window: menu bar, root object, close gadget and drops;
// opening it at its place, closing it, and its busy pointer.
#include "application_private.h"
#include "mui_qt.h"
#include "window_places.h"
#include "window_private.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

WindowWidget::WindowWidget(Object* obj) : m_object(obj), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setMouseTracking(true);
}

void WindowWidget::setRoot(QWidget* root)
{
    if (root != nullptr) {
        m_layout->addWidget(root);
        root->setVisible(true);
    }
}

QMenuBar* WindowWidget::menuBar()
{
    if (m_menuBar == nullptr) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setNativeMenuBar(false);
        m_layout->setMenuBar(m_menuBar);
    }
    return m_menuBar;
}

// The close gadget only asks: MUIA_Window_CloseRequest is set, and the window stays
// open unless a notification closes it.
void WindowWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_object != nullptr && !mui::WindowTakesNoInput(m_object)) {
        mui::QueuedInput input;
        input.kind = mui::QueuedInput::Kind::CloseRequest;
        mui::QueueInput(m_object, std::move(input));
    }
}

namespace {

// A longer path is not delivered: those who take a drop copy it into buffers of
// their own.
constexpr std::size_t kMaxDropPath = 1023;

std::vector<std::string> LocalFiles(const QMimeData* mime)
{
    std::vector<std::string> files;
    if (mime == nullptr || !mime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        // A file URL that names a host other than this one is no local file.
        if (!url.isLocalFile() ||
            !(url.host().isEmpty() || url.host() == QStringLiteral("localhost"))) {
            continue;
        }
        std::string path = url.path().toStdString();
        if (!path.empty() && path.size() <= kMaxDropPath && path.front() == '/' &&
            path.find('\0') == std::string::npos) {
            files.push_back(std::move(path));
        }
    }
    return files;
}

} // namespace

void WindowWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void WindowWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void WindowWidget::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files = LocalFiles(event->mimeData());
    if (files.empty() || m_object == nullptr || mui::WindowTakesNoInput(m_object)) {
        return;
    }
    event->acceptProposedAction();
    const QPoint pos = event->position().toPoint();
    mui::QueuedInput input;
    input.kind = mui::QueuedInput::Kind::Drop;
    input.target = mui::ObjectOfWidget(childAt(pos));
    input.targetAlive = mui::AliveToken(input.target);
    input.message.MouseX = static_cast<WORD>(pos.x());
    input.message.MouseY = static_cast<WORD>(pos.y());
    input.files = std::move(files);
    mui::QueueInput(m_object, std::move(input));
}

namespace mui {

namespace {

void MenuChosen(Object* item, void* ctx)
{
    QueuedInput input;
    input.kind = QueuedInput::Kind::MenuChoice;
    input.item = item;
    input.itemAlive = AliveToken(item);
    QueueInput(static_cast<Object*>(ctx), std::move(input));
}

void BuildMenuBar(Object* obj, WindowData* data)
{
    QMenuBar* bar = data->widget->menuBar();
    bar->clear();
    for (QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        delete menu;
    }
    data->menuActions.clear();
    if (data->menustrip == nullptr) {
        bar->hide();
        return;
    }
    FillMenuBar(data->menustrip, bar, MenuChosen, obj);
    for (QAction* action : bar->findChildren<QAction*>()) {
        if (auto* item = reinterpret_cast<Object*>(action->data().value<qulonglong>())) {
            data->menuActions.emplace_back(item, action);
        }
    }
    bar->show();
}

} // namespace

void ShowWindowWidget(Object* obj, WindowData* data)
{
    BuildMenuBar(obj, data);
    data->widget->setAcceptDrops(data->appWindow);
    data->widget->setWindowTitle(QString::fromUtf8(data->title.c_str()));
    // Sizes asked for just now replace what the layouts remembered.
    for (QWidget* widget : data->widget->findChildren<QWidget*>()) {
        widget->updateGeometry();
    }
    QRect place;
    if (FindWindowPlace(obj, data->id, &place)) {
        // A window is never smaller than its objects let it be: a place kept smaller
        // is fitted by the size the window takes, or it would grow past the screen's
        // edge from where it was put.
        place.setSize(QLayout::closestAcceptableSize(data->widget, place.size()));
        data->widget->setGeometry(FitToScreen(place));
    } else {
        data->widget->adjustSize();
        data->widget->resize(FirstSize(data->widget->size(), *data));
    }
    data->widget->show();
}

void PaintWindowWidget(WindowData* data)
{
    data->widget->repaint();
}

void HideWindowWidget(Object* obj, WindowData* data)
{
    KeepWindowPlace(obj, data->id, data->widget->geometry());
    data->widget->hide();
}

bool ShowBusyPointer(WindowData* data, bool busy)
{
    QWidget* widget = data->widget;
    if (busy ==
        (widget->cursor().shape() == Qt::WaitCursor && widget->testAttribute(Qt::WA_SetCursor))) {
        return false;
    }
    if (busy) {
        widget->setCursor(Qt::WaitCursor);
    } else {
        widget->unsetCursor();
    }
    return true;
}

} // namespace mui
