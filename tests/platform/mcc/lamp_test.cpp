// Lamp.mcc: every set of the state notifies, also to the value it has; the two
// lights switch it on and the state 0 off again.
#include "gadget_window.h"

#include <mcc/lamp.h>

namespace {

using Lamp = GadgetWindow;

TEST_F(Lamp, StateNotifiesOnEverySetEvenToTheSameValue)
{
    Object* lamp = MUI_NewObject(MUIC_Lamp, TAG_DONE);
    ASSERT_NE(lamp, nullptr) << "Lamp.mcc is found in the drawer";
    Object* transport =
        MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    ASSERT_TRUE(Open({lamp, transport}));
    // Both lamps share one window; the transport type lays out wider than the default type.
    EXPECT_GT(_width(transport), _width(lamp)) << "the transport lamp is the larger one";
    Watch(lamp, MUIA_Lamp_State);

    // Repeated values are included on purpose: each of the five sets must give its own
    // notification, so Seen() equals this list exactly.
    const IPTR sets[] = {0, 0, 1, 1, 0};
    for (IPTR value : sets) {
        SetAttrs(lamp, MUIA_Lamp_State, value, TAG_DONE);
    }
    EXPECT_EQ(Seen(), std::vector<IPTR>(std::begin(sets), std::end(sets)));
}

TEST_F(Lamp, LightsAndStateZero)
{
    Object* rec = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    Object* play = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    ASSERT_TRUE(Open({rec, play}));
    struct Case {
        const char* name;
        Object* lamp;
        Tag light;
    };
    for (const Case& c :
         {Case{"record", rec, MUIA_Lamp_RecordLight}, Case{"play", play, MUIA_Lamp_PlayLight}}) {
        // Starts at 9 so that a GetAttr which writes nothing fails the check.
        IPTR state = 9;
        DoMethod(c.lamp, MUIM_Set, c.light, MUIV_Lamp_Light);
        GetAttr(MUIA_Lamp_State, c.lamp, &state);
        EXPECT_EQ(state, 1U) << c.name << " lit";
        DoMethod(c.lamp, MUIM_Set, MUIA_Lamp_State, 0);
        GetAttr(MUIA_Lamp_State, c.lamp, &state);
        EXPECT_EQ(state, 0U) << c.name << " off again";
        // Only MUIV_Lamp_Light lights the lamp; setting the light to 5 leaves the state at 0.
        DoMethod(c.lamp, MUIM_Set, c.light, 5);
        GetAttr(MUIA_Lamp_State, c.lamp, &state);
        EXPECT_EQ(state, 0U) << c.name << ": another value lights nothing";
    }
}

} // namespace
