// The QApplication of the MUI layer and the main task's Wait, which runs Qt's loop.
#include "mui_qt.h"
#include "window_places.h"
#include "window_private.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <cstdlib>
#include <utility/utility.h>

namespace mui {

namespace {

Task* g_mainTask = nullptr;

// Wait in the main task: Qt's loop runs until an awaited signal arrives; Signal from
// any task wakes the loop through the event dispatcher, which is safe from any thread.
class QtTaskWaiter : public TaskWaiter {
public:
    void Block(const std::function<bool()>& ready) override
    {
        while (!ready()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }

    void Wake() override
    {
        if (QAbstractEventDispatcher* dispatcher =
                QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())) {
            dispatcher->wakeUp();
        }
    }
};

void ServeWindowPointer(Window* window, TagItem* tags)
{
    Object* obj = WindowObjectOf(window);
    WindowData* data = WindowOf(obj);
    if (data == nullptr) {
        return;
    }
    TagItem* busy = FindTagItem(WA_BusyPointer, tags);
    if (busy != nullptr) {
        data->busyPointer = busy->ti_Data != 0;
        UpdateWindowCursor(obj);
    }
}

BOOL ServeScreenSize(LONG* width, LONG* height)
{
    const QRect area = DefaultScreenArea();
    if (area.isEmpty()) {
        return FALSE;
    }
    *width = area.width();
    *height = area.height();
    return TRUE;
}

QtMessageHandler g_qtMessages = nullptr;

// The off-screen platform tells of every window feature it lacks, and Qt of a session
// without a runtime folder (dos makes its own); neither is news.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QStringLiteral("This plugin does not support")) ||
        text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) {
        return;
    }
    if (g_qtMessages != nullptr) {
        g_qtMessages(type, context, text);
    }
}

} // namespace

void EnsureQt()
{
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Without any display Qt would abort; draw off screen instead.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
        std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    static int argc = 1;
    static char name[] = "Harmorel";
    static char* argv[] = {name, nullptr};
    g_qtMessages = qInstallMessageHandler(FilterQtMessages);
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    g_mainTask = FindTask(nullptr);
    static QtTaskWaiter waiter;
    SetTaskWaiter(g_mainTask, &waiter);
    ExecBreakSignalsToTask(g_mainTask);
    SetWindowPointerHandler(ServeWindowPointer);
    SetScreenSizeHandler(ServeScreenSize);
    InstallInputFilter();
}

Task* MainTask()
{
    return g_mainTask;
}

bool InMainTask()
{
    return g_mainTask != nullptr && FindTask(nullptr) == g_mainTask;
}

void ProcessQtEvents()
{
    if (QCoreApplication::instance() != nullptr && InMainTask()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void ShowChangesNow()
{
    if (QCoreApplication::instance() != nullptr && InMainTask()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace mui
