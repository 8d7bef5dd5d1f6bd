// A fixture with an application and one window around the objects under test.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <muimaster/mui.h>
#include <muimaster/muitest.h>
#include <string>
#include <utility/hooks.h>
#include <vector>

class QImage;
class QWidget;

class GadgetWindow : public ::testing::Test {
protected:
    // An application with one open window whose root is a vertical group of `members`.
    // FALSE when something could not be made.
    bool Open(std::initializer_list<Object*> members);
    void TearDown() override;

    // Counts the sets of an attribute on an object, with their values.
    void Watch(Object* obj, Tag attribute);
    const std::vector<IPTR>& Seen() const { return m_seen; }
    void Process() { MuiTestProcess(app); }
    std::string TextOf(Object* obj);
    // The folder where tests leave pictures for a person to look at.
    static std::string OutputPath(const std::string& fileName);

    Object* app = nullptr;
    Object* window = nullptr;
    std::string appBase = "GADGETTEST"; // names the stored settings

private:
    std::vector<IPTR> m_seen;
    Hook m_hook;
};

// The Qt gadget inside a built-in gadget's area, to act on it as a user would.
QWidget* QtGadgetOf(Object* obj);
// What a window shows now: its backing store, not a fresh rendering.
QImage Shown(Object* window);
// Types a text into the widget that has the keyboard, key by key.
void TypeText(QWidget* widget, const std::string& text);
