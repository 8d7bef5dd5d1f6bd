// The top-level widget of a window: menu bar, root object, close gadget and drops.
#include "application_private.h"
#include "mui_qt.h"
#include "window_private.h"

#include <QCloseEvent>
#include <QDropEvent>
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
