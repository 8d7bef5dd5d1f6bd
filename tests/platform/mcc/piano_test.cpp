// Piano.mcc: six octaves from note 36; a click on a key reaches a subclass made on
// the class's name as {note, 1} and {note, 0} before the class itself sees it.
#include "gadget_window.h"

#include <QImage>
#include <mcc/piano.h>
#include <muimaster/mui_qt.h>
#include <muimaster/window_private.h>
#include <utility/utility.h>

namespace {

struct KeyEvent {
    LONG note;
    LONG state;
};

// Every MUIM_Piano_Key the subclass sees, in order; SetUp clears it, and each case clears it
// again.
std::vector<KeyEvent> g_events;
bool g_swallow = false; // the subclass keeps the key events from Piano.mcc

struct SubData {
    IPTR owner;
};

IPTR KeyboardDispatcher(Class* cl, Object* obj, Msg msg)
{
    // Each key message is recorded before deciding; returning 0 without calling the superclass
    // keeps Piano.mcc from seeing it.
    if (msg->MethodID == MUIM_Piano_Key) {
        auto* key = reinterpret_cast<MUIP_Piano_Key*>(msg);
        g_events.push_back({static_cast<LONG>(key->note), static_cast<LONG>(key->state)});
        if (g_swallow) {
            return 0;
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

class Piano : public GadgetWindow {
protected:
    void SetUp() override
    {
        g_events.clear();
        g_swallow = false;
        // The subclass is made on Piano.mcc by its name, with SubData as its instance size.
        keyboardClass = MUI_CreateCustomClass(nullptr, MUIC_Piano, nullptr, sizeof(SubData),
                                              KeyboardDispatcher);
        ASSERT_NE(keyboardClass, nullptr) << "Piano.mcc is found in the drawer";
        keyboard = NewObject(keyboardClass->mcc_Class, nullptr, MUIA_Piano_Octaves, 6, TAG_DONE);
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(Open({keyboard}));
    }

    void TearDown() override
    {
        // The class is deleted only after the base tear-down, because MUI_DeleteCustomClass fails
        // while objects of the class still exist.
        GadgetWindow::TearDown();
        EXPECT_TRUE(MUI_DeleteCustomClass(keyboardClass));
    }

    MUI_CustomClass* keyboardClass = nullptr;
    Object* keyboard = nullptr;
};

TEST_F(Piano, SubclassSeesPressAndReleaseOfTheClickedKey)
{
    IPTR octaves = 0;
    GetAttr(MUIA_Piano_Octaves, keyboard, &octaves);
    EXPECT_EQ(octaves, 6U);
    struct Case {
        const char* name;
        double across; // share of the width
        double down;   // share of the height
        LONG note;
    };
    // Six octaves of seven white keys give 42 white keys across the width.
    const double white = 1.0 / 42;
    // At 0.9 of the height a click hits the lower part, where only white keys lie; at 0.3 it hits
    // a black key. E is at 2.5 white widths, the third white key, so 36 + 4 = 40. The G is 25.5
    // widths in: fourth octave, fifth white key, so 36 + 36 + 7 = 79. The last white key is 36 +
    // 72 - 1 = 107.
    const Case cases[] = {
        {"lowest C", white / 2, 0.9, 36},
        {"C sharp", white, 0.3, 37},
        {"E", 2.5 * white, 0.9, 40},
        {"middle of the range, a G", (3 * 7 + 4.5) * white, 0.9, 36 + 36 + 7},
        {"highest B", 1 - white / 2, 0.9, 107},
    };
    for (const Case& c : cases) {
        g_events.clear();
        const LONG x = _mleft(keyboard) + static_cast<LONG>(c.across * _mwidth(keyboard));
        const LONG y = _mtop(keyboard) + static_cast<LONG>(c.down * _mheight(keyboard));
        ASSERT_TRUE(MuiTestMouseButton(window, x, y, SELECTDOWN)) << c.name;
        Process();
        ASSERT_TRUE(MuiTestMouseButton(window, x, y, SELECTUP)) << c.name;
        Process();
        // One click gives exactly two events: the press as {note, 1}, then the release as {note,
        // 0}.
        ASSERT_EQ(g_events.size(), 2U) << c.name;
        EXPECT_EQ(g_events[0].note, c.note) << c.name;
        EXPECT_EQ(g_events[0].state, 1) << c.name;
        EXPECT_EQ(g_events[1].note, c.note) << c.name;
        EXPECT_EQ(g_events[1].state, 0) << c.name;
    }
}

TEST_F(Piano, TheSubclassDecidesWhetherPianoShowsTheKey)
{
    // A white key is 1/42 of the width, so width / 84 is the middle of the lowest C; 4 pixels
    // above the bottom lies below the black keys.
    const LONG x = _mleft(keyboard) + _mwidth(keyboard) / 84; // the lowest C
    const LONG y = _mbottom(keyboard) - 4;
    // Grabs the window widget and checks whether the lowest C is drawn white, that is, not shown
    // held.
    auto shownWhite = [&] {
        const QImage image = mui::WindowOf(window)->widget->grab().toImage();
        return image.pixelColor(x, y) == QColor(Qt::white);
    };
    EXPECT_TRUE(shownWhite());
    for (bool swallow : {true, false}) {
        g_swallow = swallow;
        g_events.clear();
        ASSERT_TRUE(MuiTestMouseButton(window, x, y, SELECTDOWN));
        Process();
        ASSERT_EQ(g_events.size(), 1U);
        // A swallowed press never reaches Piano.mcc, so the key stays white; a press passed on
        // shows the key held.
        EXPECT_EQ(shownWhite(), swallow) << (swallow ? "kept from Piano.mcc" : "passed on");
        ASSERT_TRUE(MuiTestMouseButton(window, x, y, SELECTUP));
        Process();
        EXPECT_TRUE(shownWhite());
    }
}

TEST_F(Piano, ReleaseOutsideStillReleasesTheKey)
{
    // The press is on the lowest C; the pointer is then dragged 20 pixels above the keyboard and
    // released there.
    const LONG x = _mleft(keyboard) + 3;
    const LONG y = _mbottom(keyboard) - 3;
    ASSERT_TRUE(MuiTestMouseButton(window, x, y, SELECTDOWN));
    ASSERT_TRUE(MuiTestMouseMove(window, x, _mtop(keyboard) - 20));
    ASSERT_TRUE(MuiTestMouseButton(window, x, _mtop(keyboard) - 20, SELECTUP));
    Process();
    ASSERT_EQ(g_events.size(), 2U);
    // The release still names note 36, the key that was pressed.
    EXPECT_EQ(g_events[1].note, 36);
    EXPECT_EQ(g_events[1].state, 0);
}

TEST_F(Piano, TakesUserDataAndContextMenuAsAnyArea)
{
    Object* strip = MUI_NewObject(MUIC_Menustrip, TAG_DONE);
    SetAttrs(keyboard, MUIA_UserData, 0x1234, MUIA_ContextMenu, strip, TAG_DONE);
    IPTR value = 0;
    GetAttr(MUIA_UserData, keyboard, &value);
    EXPECT_EQ(value, 0x1234U);
    GetAttr(MUIA_ContextMenu, keyboard, &value);
    EXPECT_EQ(value, reinterpret_cast<IPTR>(strip));
    // The context menu is cleared before the strip is disposed, so the keyboard keeps no pointer
    // to it.
    SetAttrs(keyboard, MUIA_ContextMenu, nullptr, TAG_DONE);
    MUI_DisposeObject(strip);
}

} // namespace
