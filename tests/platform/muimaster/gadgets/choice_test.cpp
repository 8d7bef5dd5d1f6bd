// Cycle.mui, Numericbutton.mui and Slider.mui: a user's choice sets the value and
// notifies once; values stay within their limits.
#include "gadget_window.h"

#include <QComboBox>
#include <QImage>
#include <QSpinBox>
#include <climits>
#include <cstring>

namespace {

using Choices = GadgetWindow;

// The key goes to the real combo box rather than setting the attribute, so the notification comes
// from the user's path; a later program set must notify without coming back a second time through
// the widget.
TEST_F(Choices, CycleChosenByTheUserNotifiesOnce)
{
    // A writable array, so the test can overwrite the text after creation; a pointer to a literal
    // could not be changed.
    char first[] = "Mp3";
    CONST_STRPTR entries[] = {first, "Ogg", nullptr};
    Object* cycle = MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, entries, TAG_DONE);
    ASSERT_TRUE(Open({cycle}));
    // Overwriting the caller's text after Open shows whether the gadget kept its own copy of the
    // entries.
    std::strcpy(first, "xyz");
    EXPECT_EQ(TextOf(cycle), "Mp3") << "the entries are copied at creation";
    // Watching starts only after Open, so the value from creation is not counted in Seen.
    Watch(cycle, MUIA_Cycle_Active);

    auto* box = qobject_cast<QComboBox*>(QtGadgetOf(cycle));
    ASSERT_NE(box, nullptr);
    // The window is activated and the box focused so that the raw key reaches this gadget.
    box->window()->activateWindow();
    box->setFocus();
    // RAWKEY_DOWN moves from entry 0 to entry 1, so exactly one value, 1, must be recorded.
    ASSERT_TRUE(MuiTestRawKey(window, RAWKEY_DOWN, 0));
    Process();
    IPTR active = 0;
    GetAttr(MUIA_Cycle_Active, cycle, &active);
    EXPECT_EQ(active, 1U);
    ASSERT_EQ(Seen().size(), 1U);
    EXPECT_EQ(Seen()[0], 1U);
    EXPECT_EQ(TextOf(cycle), "Ogg");

    // Entry 1 is already active, so this set must not notify and Seen keeps one value.
    SetAttrs(cycle, MUIA_Cycle_Active, 1, TAG_DONE);
    EXPECT_EQ(Seen().size(), 1U) << "the entry it has already";
    // Going back to 0 is a real change and notifies; the widget must show index 0 at once, before
    // Process.
    SetAttrs(cycle, MUIA_Cycle_Active, 0, TAG_DONE);
    EXPECT_EQ(box->currentIndex(), 0) << "the program's set is shown";
    // Running the loop lets any widget signal caused by the program's set arrive; a count still at
    // 2 shows it was not reported again.
    Process();
    EXPECT_EQ(Seen().size(), 2U) << "and does not come back as a user's choice";
}

// Each case is checked twice, at creation and by a later set, for both numeric classes.
TEST_F(Choices, NumericValuesStayWithinTheirLimits)
{
    struct Case {
        const char* name;
        LONG min;
        LONG max;
        LONG set;
        LONG expected;
    };
    // For example "above" has limits 10 to 120 and asks for 500, which clamps to 120; "negative
    // range" asks 0 within -50 to -10 and gets -10; "huge" asks INT32_MAX and must not wrap below
    // 100.
    const Case cases[] = {
        {"within", 10, 120, 50, 50},      {"above", 10, 120, 500, 120},
        {"below", 10, 120, -5, 10},       {"lowest", 0, 30, 0, 0},
        {"huge", 0, 100, INT32_MAX, 100}, {"negative range", -50, -10, 0, -10},
    };
    for (CONST_STRPTR className : {MUIC_Numericbutton, MUIC_Slider}) {
        for (const Case& c : cases) {
            Object* numeric = MUI_NewObject(className, MUIA_Numeric_Min, c.min, MUIA_Numeric_Max,
                                            c.max, MUIA_Numeric_Value, c.set, TAG_DONE);
            ASSERT_NE(numeric, nullptr) << className << " " << c.name;
            IPTR value = 0;
            GetAttr(MUIA_Numeric_Value, numeric, &value);
            EXPECT_EQ(static_cast<LONG>(value), c.expected)
                << className << " at creation, " << c.name;
            // Setting the minimum first makes the following set a real change wherever c.set
            // differs from c.min.
            SetAttrs(numeric, MUIA_Numeric_Value, c.min, TAG_DONE);
            SetAttrs(numeric, MUIA_Numeric_Value, c.set, TAG_DONE);
            GetAttr(MUIA_Numeric_Value, numeric, &value);
            EXPECT_EQ(static_cast<LONG>(value), c.expected) << className << " set, " << c.name;
            MUI_DisposeObject(numeric);
        }
    }
}

TEST_F(Choices, NumericbuttonStepsNotifyAndStopAtTheMaximum)
{
    // Starting at 99 under a maximum of 100 leaves room for exactly one step up.
    Object* button = MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Min, 0, MUIA_Numeric_Max, 100,
                                   MUIA_Numeric_Value, 99, TAG_DONE);
    ASSERT_TRUE(Open({button}));
    Watch(button, MUIA_Numeric_Value);
    auto* box = qobject_cast<QSpinBox*>(QtGadgetOf(button));
    ASSERT_NE(box, nullptr);
    box->window()->activateWindow();
    box->setFocus();
    // The first up key reaches 100; the other two are held at the maximum and must not notify.
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(MuiTestRawKey(window, RAWKEY_UP, 0));
        Process();
    }
    IPTR value = 0;
    GetAttr(MUIA_Numeric_Value, button, &value);
    EXPECT_EQ(value, 100U);
    ASSERT_EQ(Seen().size(), 1U) << "one step up, then the maximum holds";
    EXPECT_EQ(Seen()[0], 100U);
    // The trigger value is the clamped one, not the one given.
    SetAttrs(button, MUIA_Numeric_Value, 0, TAG_DONE);
    // The set to 0 above notifies, making two values; -20 clamps to the minimum 0, which is no
    // change, so the count stays 2 and the spin box still shows 0.
    SetAttrs(button, MUIA_Numeric_Value, -20, TAG_DONE);
    EXPECT_EQ(Seen().size(), 2U);
    EXPECT_EQ(box->value(), 0);
}

TEST_F(Choices, SliderFollowsTheMouse)
{
    Object* slider = MUI_NewObject(MUIC_Slider, MUIA_Slider_Horiz, TRUE, MUIA_Numeric_Max, 100,
                                   MUIA_Numeric_Value, 50, TAG_DONE);
    ASSERT_TRUE(Open({slider}));
    Watch(slider, MUIA_Numeric_Value);
    // The vertical middle of the inner area keeps all three mouse events on the track.
    const LONG y = _mtop(slider) + _mheight(slider) / 2;
    // Pressing one pixel inside the left edge gives the lowest value 0, the first one recorded.
    ASSERT_TRUE(MuiTestMouseButton(window, _mleft(slider) + 1, y, SELECTDOWN));
    // Dragging 40 pixels past the right edge must clamp to the maximum 100.
    ASSERT_TRUE(MuiTestMouseMove(window, _mright(slider) + 40, y));
    ASSERT_TRUE(MuiTestMouseButton(window, _mright(slider) + 40, y, SELECTUP));
    Process();
    IPTR value = 0;
    GetAttr(MUIA_Numeric_Value, slider, &value);
    EXPECT_EQ(value, 100U) << "dragged past the right end";
    ASSERT_FALSE(Seen().empty());
    EXPECT_EQ(Seen().front(), 0U) << "pressed at the left end";
    EXPECT_EQ(Seen().back(), 100U);
}

TEST_F(Choices, SliderShowsNewLimitsThatKeepItsValue)
{
    Object* slider = MUI_NewObject(MUIC_Slider, MUIA_Slider_Horiz, TRUE, MUIA_Numeric_Max, 100,
                                   MUIA_Numeric_Value, 50, TAG_DONE);
    ASSERT_TRUE(Open({slider}));
    // Captured before the limit changes, to compare with the picture after.
    const QImage before = Shown(window);
    // The main task does not come back to its loop: the slider paints itself.
    SetAttrs(slider, MUIA_Numeric_Max, 1000, TAG_DONE);
    // Raising the maximum from 100 to 1000 keeps the value 50, which now lies a twentieth of the
    // way along the track instead of at its middle.
    IPTR value = 0;
    GetAttr(MUIA_Numeric_Value, slider, &value);
    EXPECT_EQ(value, 50U);
    EXPECT_NE(Shown(window), before) << "the knob moved to the new place of 50";
}

} // namespace
