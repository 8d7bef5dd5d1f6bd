/*
 * Builds the fixture's application around the objects under test, tears it down, and gives helpers
 * to watch notifications, read a gadget's text, reach the Qt widget behind a gadget, grab what a
 * window shows and send keys. Open must succeed before Process, Shown or any raw input, since they
 * act on app and window. Watch routes every notification through one hook into m_seen, which
 * Record fills and Seen reads. TearDown closes the window and disposes only the application,
 * relying on it to free the window and every member passed to Open.
 */
#include "gadget_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <muimaster/area_private.h>
#include <muimaster/mui_qt.h>
#include <muimaster/window_private.h>

namespace {

// Runs through MUIM_CallHook, whose message points at the trigger value; that value is appended to
// the vector held in h_Data.
IPTR Record(Hook* hook, APTR, APTR message)
{
    static_cast<std::vector<IPTR>*>(hook->h_Data)->push_back(*static_cast<IPTR*>(message));
    return 0;
}

} // namespace

bool GadgetWindow::Open(std::initializer_list<Object*> members)
{
    // A flat tag list of Child/object pairs ended by TAG_DONE, so the members appear in the group
    // in the order given.
    std::vector<IPTR> tags;
    for (Object* member : members) {
        tags.push_back(Child);
        tags.push_back(reinterpret_cast<IPTR>(member));
    }
    tags.push_back(TAG_DONE);
    // The zero after TAG_DONE completes the last pair, so the list is made of whole TagItems.
    tags.push_back(0);
    Object* root = MUI_NewObjectA(MUIC_Group, reinterpret_cast<TagItem*>(tags.data()));
    window =
        MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Gadgets", WindowContents, root, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "GadgetTest",
                        MUIA_Application_Base, appBase.c_str(), SubWindow, window, TAG_DONE);
    // Only a null app makes Open return false; root and window are not checked on their own.
    if (app == nullptr) {
        return false;
    }
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // One pass of the event loop puts the open state in place before it is read back.
    Process();
    IPTR open = FALSE;
    GetAttr(MUIA_Window_Open, window, &open);
    return open != FALSE;
}

void GadgetWindow::TearDown()
{
    if (app != nullptr) {
        SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
        MUI_DisposeObject(app);
    }
    // Runs even when Open failed and app stayed null.
    MuiTestResetAnswers();
}

void GadgetWindow::Watch(Object* obj, Tag attribute)
{
    // Every Watch call reuses the same hook and vector, so values from several watched objects
    // land together in Seen.
    m_hook.h_Entry = Record;
    m_hook.h_Data = &m_seen;
    DoMethod(obj, MUIM_Notify, attribute, MUIV_EveryTime, MUIV_Notify_Self, 3, MUIM_CallHook,
             &m_hook, MUIV_TriggerValue);
}

std::string GadgetWindow::TextOf(Object* obj)
{
    char buffer[1024] = {};
    MuiTestGetText(obj, buffer, sizeof(buffer));
    return buffer;
}

std::string GadgetWindow::OutputPath(const std::string& fileName)
{
    const char* folder = std::getenv("HARMOREL_TEST_OUTPUT");
    // Without the variable the file goes into the current directory.
    return std::string(folder != nullptr ? folder : ".") + "/" + fileName;
}

QWidget* QtGadgetOf(Object* obj)
{
    mui::AreaData* area = mui::AreaOf(obj);
    return area != nullptr ? area->content : nullptr;
}

QImage Shown(Object* window)
{
    QWidget* widget = mui::WindowOf(window)->widget;
    // grabWindow reads the screen contents of the widget's native window.
    return QGuiApplication::primaryScreen()->grabWindow(widget->winId()).toImage();
}

void TypeText(QWidget* widget, const std::string& text)
{
    for (char c : text) {
        const QString key(QChar::fromLatin1(c));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &release);
    }
}
