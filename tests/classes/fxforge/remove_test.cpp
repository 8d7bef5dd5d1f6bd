// A clip's "Remove": the clip leaves its lane and is disposed, after its menu's
// notification has been delivered.
#include "fxforge_rig.h"

#include <classes/sound/sound.h>
#include <gtest/gtest.h>
#include <mcc/lamp.h>
#include <muimaster/muitest.h>
#include <support/player_rig.h>

namespace fxtest {
namespace {

void Remove(MixerRig& rig, Object* clip, ULONG track)
{
    DoMethod(rig.mixer, MUIM_Fxforge_RemoveClip, clip, rig.lanes[track]);
    rig.Serve();
}

TEST(FxforgeRemove, MiddleClipLeavesTheOthersInOrder)
{
    MixerRig rig;
    ExpectRequests();
    std::vector<std::vector<UBYTE>> pcm;
    for (int i = 0; i < 8; ++i) {
        pcm.push_back(PatternPcm(100, 2, i));
        AddClip(rig.lanes[3], NewClip(rig.mixer, rig.lanes[3], pcm.back(), 44100, 2));
    }
    const std::vector<Object*> clips = Clips(rig.lanes[3]);
    Remove(rig, clips[4], 3);
    std::vector<Object*> left = clips;
    left.erase(left.begin() + 4);
    EXPECT_EQ(Clips(rig.lanes[3]), left);
    // A second "Remove" of the same clip, already gone, changes nothing.
    Remove(rig, clips[4], 3);
    EXPECT_EQ(Clips(rig.lanes[3]), left);
    // A clip asked out of a lane that does not hold it stays.
    Remove(rig, clips[0], 4);
    EXPECT_EQ(Clips(rig.lanes[3]), left);
}

// The context menu's "Remove" while the clip plays itself, and while the tracks play.
TEST(FxforgeRemove, RemoveWhilePlaying)
{
    Capture capture;
    MixerRig rig;
    ExpectRequests();
    const std::vector<UBYTE> pcm = PatternPcm(44100, 2);
    AddClip(rig.lanes[0], NewClip(rig.mixer, rig.lanes[0], pcm, 44100, 2));
    AddClip(rig.lanes[0], NewClip(rig.mixer, rig.lanes[0], pcm, 44100, 2));
    rig.TrackOn(0);
    const std::size_t played = capture.FramesWritten();
    SetAttrs(rig.playLamp, MUIA_Lamp_State, 1, TAG_DONE);
    DoMethod(rig.mixer, MUIM_Fxforge_Play);
    Object* clip = Clips(rig.lanes[0])[0];
    DoMethod(clip, MUIM_Sound_Play);
    ASSERT_TRUE(ServeUntilSounding(rig.app, capture, played));
    ASSERT_TRUE(MuiTestChooseContextMenu(clip, 3));
    rig.Serve();
    EXPECT_EQ(Clips(rig.lanes[0]).size(), 1u);
    DoMethod(rig.mixer, MUIM_Fxforge_Stop);
    EXPECT_TRUE(ServeUntilSilent(rig.app, capture, played)) << "Stop ended what sounded";
    EXPECT_TRUE(capture.Finish());
}

} // namespace
} // namespace fxtest
