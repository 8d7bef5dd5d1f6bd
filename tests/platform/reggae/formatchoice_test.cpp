// The format-choice group of the Save Music window and the encoder built from it.
#include <muimaster/mui.h>
#include <support/media_test.h>

namespace {

using mediatest::CycleOf;
using mediatest::PortAttr;

// Reads the group's chosen format name. It stays null if GetAttr fills in nothing.
CONST_STRPTR Chosen(Object* group)
{
    CONST_STRPTR name = nullptr;
    GetAttr(RGA_FormatName, group, reinterpret_cast<IPTR*>(&name));
    return name;
}

TEST(FormatChoice, OffersWaveAndAiffAndBuildsTheChosenEncoder)
{
    Object* group = ReggaeFormatChoice(RGA_ChoiceAudio, 1, RGA_ChoiceWritable, 1, RGA_ChoiceOptions,
                                       1, MUIA_Frame, MUIV_Frame_Group);
    ASSERT_NE(group, nullptr);
    Object* cycle = CycleOf(group);
    ASSERT_NE(cycle, nullptr);
    // Before any change, the group's choice is WAVE.
    EXPECT_STREQ(Chosen(group), "WAVE");

    // Only the encoder's port attributes are read, so eight zero bytes are enough as a source.
    const UBYTE pcm[8] = {};
    const UQUAD length = sizeof pcm;
    Object* stream =
        NewObject(nullptr, "memory.stream", RGA_MemoryAddress, pcm, RGA_MemoryLength, &length);
    Object* filter = NewObject(nullptr, "rawaudio.filter", RGA_Channels, 2, RGA_Rate, 44100);
    ASSERT_NE(ReggaeConnect(stream, 0, filter, 0, nullptr), 0u);
    // Choosing 1 and then 0 reads WAVE back after a change from AIFF, not just as the starting
    // choice.
    for (LONG choice : {1, 0}) {
        SetAttrs(cycle, MUIA_Cycle_Active, choice, TAG_DONE);
        const char* want = choice == 1 ? "AIFF" : "WAVE";
        EXPECT_STREQ(Chosen(group), want);
        TagItem none[] = {{TAG_DONE, 0}};
        Object* encoder = ReggaeEncoderFromChoice(group, filter, 1, none);
        ASSERT_NE(encoder, nullptr) << want;
        EXPECT_STREQ(PortAttr<CONST_STRPTR>(encoder, 1, RGA_FormatName), want);
        // Both choices give a 16-bit encoder.
        EXPECT_EQ(PortAttr<ULONG>(encoder, 1, RGA_Bits), 16u) << want;
        DisposeObject(encoder);
    }

    // A group without the choice cycle is refused with a nonzero error in the slot. A null group
    // is refused too.
    Object* plain = MUI_NewObject(MUIC_Group, MUIA_Group_Child,
                                  MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
    LONG error = 0;
    TagItem tags[] = {{RGA_ErrorSlot, IPTR(&error)}, {TAG_DONE, 0}};
    EXPECT_EQ(ReggaeEncoderFromChoice(plain, filter, 1, tags), nullptr) << "not a choice group";
    EXPECT_NE(error, 0);
    EXPECT_EQ(ReggaeEncoderFromChoice(nullptr, filter, 1, nullptr), nullptr);

    MUI_DisposeObject(plain);
    DisposeObject(filter);
    DisposeObject(stream);
    MUI_DisposeObject(group);
}

} // namespace
