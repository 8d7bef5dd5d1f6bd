// The track mixer's attributes: what setting them changes and what the exporter reads.
#include "fxforge_rig.h"

#include <classes/sound/sound.h>
#include <gtest/gtest.h>

namespace fxtest {
namespace {

// The three array pointers are read once, before any set, and are checked after the sets. The test
// passes only if the mixer writes into the same arrays rather than handing out new ones.
TEST(FxforgeAttributes, ArraysStayWhereTheyAreAndFollowTheSets)
{
    MixerRig rig;
    const IPTR lanes = Attr(rig.mixer, MUIA_Fxforge_TrackLanes);
    const auto* flags =
        reinterpret_cast<const LONG*>(Attr(rig.mixer, MUIA_Fxforge_TrackSelectedFlags));
    const auto* volumes = reinterpret_cast<const LONG*>(Attr(rig.mixer, MUIA_Fxforge_TrackVolumes));
    ASSERT_NE(flags, nullptr);
    ASSERT_NE(volumes, nullptr);
    // Lanes is an array of the objects the rig gave the mixer, at the same index. Flags start at 0
    // and volumes at 100.
    EXPECT_EQ(reinterpret_cast<Object**>(lanes)[7], rig.lanes[7]);
    EXPECT_EQ(flags[3], 0);
    EXPECT_EQ(volumes[19], 100);
    rig.TrackOn(3);
    // Each track has its own volume tag, counted up from TrackVolume0, so track 19's tag is
    // TrackVolume0 plus 19.
    SetAttrs(rig.mixer, MUIA_Fxforge_TrackVolume0 + 19, 40, TAG_DONE);
    EXPECT_EQ(flags[3], 1);
    EXPECT_EQ(volumes[19], 40);
    // Tags that are only read, and the gap among the players' tags, change nothing.
    for (Tag tag : {Tag{0xFFC5}, MUIA_Fxforge_TrackLanes, MUIA_Fxforge_TrackSelectedFlags,
                    MUIA_Fxforge_FormatGui, MUIA_Fxforge_TrackVolumes}) {
        SCOPED_TRACE(tag);
        // Setting each tag to 0 must leave all three pointers and the values written above
        // unchanged. If the mixer took the 0, flags[3] or volumes[19] would then read differently.
        SetAttrs(rig.mixer, tag, 0, TAG_DONE);
        EXPECT_EQ(Attr(rig.mixer, MUIA_Fxforge_TrackLanes), lanes);
        EXPECT_EQ(Attr(rig.mixer, MUIA_Fxforge_TrackSelectedFlags), reinterpret_cast<IPTR>(flags));
        EXPECT_EQ(Attr(rig.mixer, MUIA_Fxforge_TrackVolumes), reinterpret_cast<IPTR>(volumes));
        EXPECT_EQ(flags[3], 1);
        EXPECT_EQ(volumes[19], 40);
    }
    // The Save Music window's format choice, made when the window opened.
    EXPECT_NE(Attr(rig.mixer, MUIA_Fxforge_FormatGui), 0u);
    EXPECT_EQ(Attr(rig.mixer, MUIA_Version), 1u);
    EXPECT_EQ(Attr(rig.mixer, MUIA_Revision), 0u);
}

// Lane 2 gets three clips and lane 3 one clip, so setting one track's volume can be seen to miss
// its neighbour.
TEST(FxforgeAttributes, TrackVolumeReachesEveryClipOfItsLane)
{
    MixerRig rig;
    // 100 frames of stereo make 400 bytes. Every clip is built from these same bytes.
    const std::vector<UBYTE> pcm = PatternPcm(100, 2);
    for (int i = 0; i < 3; ++i) {
        AddClip(rig.lanes[2], NewClip(rig.mixer, rig.lanes[2], pcm, 44100, 2));
    }
    AddClip(rig.lanes[3], NewClip(rig.mixer, rig.lanes[3], pcm, 44100, 2));
    SetAttrs(rig.mixer, MUIA_Fxforge_TrackVolume0 + 2, 35, TAG_DONE);
    for (Object* clip : Clips(rig.lanes[2])) {
        EXPECT_EQ(static_cast<LONG>(Attr(clip, MUIA_Sound_Volume)), 35);
    }
    // Lane 3's clip keeps the default volume of 100.
    EXPECT_EQ(static_cast<LONG>(Attr(Clips(rig.lanes[3])[0], MUIA_Sound_Volume)), 100);
}

} // namespace
} // namespace fxtest
