// The clip view through MUI: what it copies and answers, its bubble help, its
// context menu, and how the pointer selects and lights it.
#include "sound_rig.h"

#include <cstring>
#include <support/sound_check.h>

namespace {

// For example, i = 0 gives -9000 and i = 1 gives -8963; the cast keeps the low 16 bits, so a long
// ramp wraps around, which still differs from the 0x55 fill.
std::vector<UBYTE> Ramp(std::size_t samples)
{
    std::vector<std::int16_t> values(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        values[i] = static_cast<std::int16_t>(i * 37 - 9000);
    }
    return BigEndian(values);
}

IPTR Get(Object* obj, Tag attr)
{
    // The marker shows up when GetAttr leaves the value unset, so it can't pass as a plausible 0.
    IPTR value = 0xDEADBEEF;
    GetAttr(attr, obj, &value);
    return value;
}

std::string HelpOf(Object* clip)
{
    auto* help = reinterpret_cast<CONST_STRPTR>(Get(clip, MUIA_ShortHelp));
    // A clip without short help compares as the empty string instead of exposing a null pointer.
    return help != nullptr ? help : "";
}

TEST(SoundClip, KeepsACopyOfItsPcmAndAnswersItsSample)
{
    auto pcm = Ramp(4000);
    const auto original = pcm;
    PcmBufferDesc desc{pcm.data(), ULONG(pcm.size())};
    Object* clip = MUI_NewObject(MUIC_Sound, MUIA_Sound_Data, &desc, MUIA_Sound_Channels, 2,
                                 MUIA_Sound_Rate, 22050, MUIA_Sound_Bits, 16, MUIA_Sound_Length, 7,
                                 MUIA_Sound_Width, 40, MUIA_Sound_Height, 50, TAG_DONE);
    ASSERT_NE(clip, nullptr);
    // Overwriting the creator's buffer right after creation tells a copy apart from a kept
    // pointer.
    std::fill(pcm.begin(), pcm.end(), 0x55); // the creator reuses its buffer at once

    auto* copy = reinterpret_cast<const UBYTE*>(Get(clip, MUIA_Sound_Data));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, pcm.data()) << "the clip's own copy, not the creator's buffer";
    // Length 7 was passed, yet the clip must answer the 8000 bytes it copied: 4000 samples of two
    // bytes each.
    EXPECT_EQ(Get(clip, MUIA_Sound_Length), original.size()) << "the length given is ignored";
    EXPECT_EQ(std::memcmp(copy, original.data(), original.size()), 0);
    struct Case {
        const char* name;
        Tag attr;
        IPTR expected;
    };
    const Case cases[] = {
        {"channels", MUIA_Sound_Channels, 2}, {"rate", MUIA_Sound_Rate, 22050},
        {"bits", MUIA_Sound_Bits, 16},        {"volume", MUIA_Sound_Volume, 100},
        {"version", MUIA_Version, 1},         {"revision", MUIA_Revision, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Get(clip, c.attr), c.expected) << c.name;
    }
    SetAttrs(clip, MUIA_Sound_Volume, 50, TAG_DONE);
    EXPECT_EQ(Get(clip, MUIA_Sound_Volume), 50U);
    MUI_DisposeObject(clip);
}

TEST(SoundClip, WithoutPcmHasNoCopy)
{
    // A null descriptor, and one with no data but a size of 100, must both give no copy and length
    // 0.
    PcmBufferDesc empty{nullptr, 100};
    for (PcmBufferDesc* desc : {static_cast<PcmBufferDesc*>(nullptr), &empty}) {
        Object* clip = MUI_NewObject(MUIC_Sound, MUIA_Sound_Data, desc, MUIA_Sound_Channels, 2,
                                     MUIA_Sound_Width, 10, MUIA_Sound_Height, 50, TAG_DONE);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(Get(clip, MUIA_Sound_Data), 0U);
        EXPECT_EQ(Get(clip, MUIA_Sound_Length), 0U) << "never more than was copied";
        MUI_DisposeObject(clip);
    }
}

TEST(SoundClip, BubbleHelpNamesFormatChannelsRateAndBits)
{
    // At 150 characters the name is longer than the block, so the help must keep only the first
    // 99.
    const std::string longName(150, 'x');
    struct Case {
        const char* name;
        CONST_STRPTR given; // NULL: no MUIA_Sound_Name
        std::string expected;
    };
    const Case cases[] = {
        {"a format name", "WAVE", "WAVE - 1 Cannel - 8000 Hz - 16 bps"},
        {"no name", nullptr, " - 1 Cannel - 8000 Hz - 16 bps"},
        {"a name longer than its block is cut to 99 characters", longName.c_str(),
         std::string(99, 'x') + " - 1 Cannel - 8000 Hz - 16 bps"},
    };
    for (const Case& c : cases) {
        // TAG_IGNORE makes the tag list skip this pair, so a case without a name makes a clip as
        // if MUIA_Sound_Name were never given.
        Object* clip = MUI_NewObject(MUIC_Sound, c.given != nullptr ? MUIA_Sound_Name : TAG_IGNORE,
                                     c.given, MUIA_Sound_Channels, 1, MUIA_Sound_Rate, 8000,
                                     MUIA_Sound_Bits, 16, TAG_DONE);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(HelpOf(clip), c.expected) << c.name;
        MUI_DisposeObject(clip);
    }
}

TEST(SoundClip, ContextMenuOffersPlayStopAndRemove)
{
    Object* clip = MUI_NewObject(MUIC_Sound, TAG_DONE);
    ASSERT_NE(clip, nullptr);
    auto* strip = reinterpret_cast<Object*>(Get(clip, MUIA_ContextMenu));
    ASSERT_NE(strip, nullptr);
    // Items are found by their user data; 3, Remove, is the number the stage tests pass to
    // MuiTestChooseContextMenu.
    const std::pair<IPTR, const char*> items[] = {{1, "Play"}, {2, "Stop"}, {3, "Remove"}};
    for (const auto& [userData, title] : items) {
        auto* item = reinterpret_cast<Object*>(DoMethod(strip, MUIM_FindUData, userData));
        ASSERT_NE(item, nullptr) << title;
        char text[32] = {};
        ASSERT_TRUE(MuiTestGetText(item, text, sizeof(text))) << title;
        EXPECT_STREQ(text, title);
    }
    MUI_DisposeObject(clip);
}

class SoundStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two and a half slow waves a tile, so the saved picture shows a waveform.
        pcm = soundcheck::Tone(12.5, 44100, 2, 8820, 0.9);
        // Two lanes of three clips each, all of the same PCM, at the default width of 100 and two
        // channels.
        stage = OpenStage(pcm, 2, 3);
        ASSERT_NE(stage.app, nullptr);
    }
    void TearDown() override
    {
        CloseStage(stage);
        // Runs after CloseStage has disposed of the owner, so no object of the class is left.
        DeleteOwnerClass();
    }
    // The centre of the inner box in window coordinates; for example, left 10 and width 100 give
    // 60.
    static LONG CentreX(Object* obj) { return _mleft(obj) + _mwidth(obj) / 2; }
    static LONG CentreY(Object* obj) { return _mtop(obj) + _mheight(obj) / 2; }
    // The pixel at the clip's inner left top corner, which the waveform leaves white.
    std::uint32_t CornerOf(Object* clip)
    {
        Picture picture;
        EXPECT_TRUE(SaveAndRead(stage.window, "sound_stage.png", picture));
        // Each call saves the window again, so it shows the state after the last served event; a
        // failed save gives 0, which matches neither white nor the selected colour.
        return picture.pixels.empty() ? 0 : picture.At(_mleft(clip) + 1, _mtop(clip) + 1);
    }

    std::vector<UBYTE> pcm;
    Stage stage;
};

TEST_F(SoundStage, IsExactlyAsLargeAsItsTile)
{
    Object* clip = stage.clips[0][0];
    EXPECT_EQ(_mwidth(clip), 100);
    EXPECT_EQ(_mheight(clip), 50);
}

TEST_F(SoundStage, AClickSelectsOneClipAndTellsTheOwnerItsPlaceInTheLane)
{
    OwnerRecord& record = Record(stage.owner);
    Object* third = stage.clips[1][2];
    Object* first = stage.clips[0][0];
    constexpr std::uint32_t kWhite = 0xFFFFFF;
    // Blended at 204/255 over the fill: white over red, white over black.
    constexpr std::uint32_t kSelected = 0xFFCCCC;
    // A tolerance of 2 per channel absorbs rounding in the blend.
    auto near = [](std::uint32_t got, std::uint32_t want) {
        return std::abs(Red(got) - Red(want)) <= 2 && std::abs(Green(got) - Green(want)) <= 2 &&
               std::abs(Blue(got) - Blue(want)) <= 2;
    };
    EXPECT_PRED2(near, CornerOf(third), kWhite);

    ClickAt(stage.app, stage.window, CentreX(third), CentreY(third));
    // Index 2 counts within the clip's own lane, not across the window.
    ASSERT_EQ(record.selected, std::vector<LONG>{2}) << "the third clip of its lane";
    EXPECT_PRED2(near, CornerOf(third), kSelected);

    ClickAt(stage.app, stage.window, CentreX(third), CentreY(third));
    EXPECT_PRED2(near, CornerOf(third), kSelected) << "a second click keeps it selected";

    ClickAt(stage.app, stage.window, CentreX(first), CentreY(first));
    // Clicking the selected clip again still reports it, so the record reads 2, 2 and then 0.
    EXPECT_EQ(record.selected, (std::vector<LONG>{2, 2, 0}));
    EXPECT_PRED2(near, CornerOf(first), kSelected);
    // The pointer still rests on the first clip, so only the third shows plain.
    EXPECT_PRED2(near, CornerOf(third), kWhite) << "a click on another clip deselects";

    // Press on the room, then release over the first clip: the press alone must deselect, and the
    // release must report nothing even though it lands on a clip.
    MuiTestMouseButton(stage.window, CentreX(stage.room), CentreY(stage.room), SELECTDOWN);
    MuiTestProcess(stage.app);
    EXPECT_PRED2(near, CornerOf(first), kWhite) << "a click on empty space deselects all";
    MuiTestMouseButton(stage.window, CentreX(first), CentreY(first), SELECTUP);
    MuiTestProcess(stage.app);
    EXPECT_EQ(record.selected.size(), 3U) << "a release selects nothing";
}

TEST_F(SoundStage, ThePointerLightsTheClipItRestsOn)
{
    Object* clip = stage.clips[0][1];
    MuiTestMouseMove(stage.window, CentreX(clip), CentreY(clip));
    MuiTestProcess(stage.app);
    const std::uint32_t lit = CornerOf(clip); // white at 204/255 over black
    EXPECT_NEAR(Red(lit), 0xCC, 2);
    EXPECT_NEAR(Green(lit), 0xCC, 2);
    EXPECT_NEAR(Blue(lit), 0xCC, 2);
    MuiTestMouseMove(stage.window, CentreX(stage.room), CentreY(stage.room));
    MuiTestProcess(stage.app);
    // With the pointer gone the corner must be pure white, with no tolerance.
    EXPECT_EQ(CornerOf(clip), 0xFFFFFFU);
}

TEST_F(SoundStage, AClipAddedToAnOpenWindowTakesClicksAndItsMenu)
{
    OwnerRecord& record = Record(stage.owner);
    Object* lane = stage.lanes[1];
    ClipForm form;
    form.pcm = &pcm;
    form.owner = stage.owner;
    form.lane = lane;
    Object* added = NewClip(form);
    ASSERT_NE(added, nullptr);
    // A clip joins a lane in an open window only between InitChange and ExitChange; the events are
    // then served so it is laid out before the click.
    ASSERT_TRUE(DoMethod(lane, MUIM_Group_InitChange));
    DoMethod(lane, OM_ADDMEMBER, added);
    DoMethod(lane, MUIM_Group_ExitChange);
    MuiTestProcess(stage.app);
    ClickAt(stage.app, stage.window, CentreX(added), CentreY(added));
    // Lane 1 already holds three clips, so the added one is at index 3.
    EXPECT_EQ(record.selected, std::vector<LONG>{3});
    // Item 3 is Remove, which must reach the owner with the clip that was added.
    ASSERT_TRUE(MuiTestChooseContextMenu(added, 3));
    MuiTestProcess(stage.app);
    ASSERT_EQ(record.removals.size(), 1U);
    EXPECT_EQ(record.removals[0].first, added);
}

TEST_F(SoundStage, RemoveReachesTheOwnerWhichTakesTheClipOut)
{
    OwnerRecord& record = Record(stage.owner);
    Object* lane = stage.lanes[0];
    Object* middle = stage.clips[0][1];
    ASSERT_TRUE(MuiTestChooseContextMenu(middle, 3));
    MuiTestProcess(stage.app);
    ASSERT_EQ(record.removals.size(), 1U);
    EXPECT_EQ(record.removals[0].first, middle);
    EXPECT_EQ(record.removals[0].second, lane);
    EXPECT_EQ(record.removalTask, FindTask(nullptr)) << "in the main task";

    std::vector<Object*> left;
    // The middle clip must be gone and the other two must keep their order.
    ForEachMember(lane, [&](Object* member) { left.push_back(member); });
    EXPECT_EQ(left, (std::vector<Object*>{stage.clips[0][0], stage.clips[0][2]}));

    // The clip after it now counts one place further left.
    Object* last = stage.clips[0][2];
    ClickAt(stage.app, stage.window, CentreX(last), CentreY(last));
    // The former third clip now answers index 1, not 2.
    EXPECT_EQ(record.selected.back(), 1);
}

} // namespace
