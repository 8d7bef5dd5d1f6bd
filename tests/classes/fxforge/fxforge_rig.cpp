/*
 * A test application is built around a track mixer, and its pieces are read back. The MixerRig
 * constructor makes the mixer and FXFORGE_TRACKS hidden players as children of the root group,
 * then the lanes (placed in a scrolling virtual group when asked), the two lamps, the gauge, the
 * window and the application. Only after that does it hand each piece to the mixer by tag and open
 * the window. Free helpers build pattern PCM, files and clips, and read clips back as bytes.
 * ExpectRequests must run before RequestsShown, which counts only the requests shown since then.
 */
#include "fxforge_rig.h"

#include <classes/sound/sound.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mcc/lamp.h>
#include <muimaster/muitest.h>
#include <sndfile.h>
#include <support/pcm.h>
#include <support/sound_file.h>
#include <thread>

namespace fxtest {

namespace {

// Each ExpectRequests queues this many answers of 0, one for each requester the mixer shows before
// the next call.
constexpr int kSpareAnswers = 8;
// The "request" shown count taken at the last ExpectRequests. RequestsShown subtracts it.
ULONG g_shownBefore = 0;

} // namespace

MixerRig::MixerRig(bool scrolled)
{
    mixer = MUI_NewObject(MUIC_Fxforge, MUIA_ShowMe, FALSE, TAG_DONE);
    Object* root = MUI_NewObject(MUIC_Group, Child, mixer, TAG_DONE);
    for (ULONG i = 0; i < FXFORGE_TRACKS; ++i) {
        players[i] = MUI_NewObject("player.mcc", MUIA_ShowMe, FALSE, TAG_DONE);
        DoMethod(root, OM_ADDMEMBER, players[i]);
    }
    // When scrolled, the lanes go into a virtual group that a scroll group wraps below. Otherwise
    // they go straight into the root.
    Object* laneGroup = scrolled ? MUI_NewObject(MUIC_Virtgroup, TAG_DONE) : root;
    for (ULONG i = 0; i < FXFORGE_TRACKS; ++i) {
        // A horizontal group with no spacing, so the clips sit edge to edge in the order they were
        // added.
        lanes[i] =
            MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_HorizSpacing, 0, TAG_DONE);
        DoMethod(laneGroup, OM_ADDMEMBER, lanes[i]);
    }
    if (scrolled) {
        DoMethod(root, OM_ADDMEMBER,
                 MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_UseWinBorder, TRUE,
                               MUIA_Scrollgroup_Contents, laneGroup, TAG_DONE));
    }
    playLamp = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    recordLamp = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    gauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, TAG_DONE);
    DoMethod(root, OM_ADDMEMBER, playLamp);
    DoMethod(root, OM_ADDMEMBER, recordLamp);
    DoMethod(root, OM_ADDMEMBER, gauge);
    window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Fxforgetest", MUIA_Window_AppWindow,
                           TRUE, WindowContents, root, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Fxforgetest", SubWindow, window,
                        TAG_DONE);
    // If no application was made, nothing is wired and the window stays shut. The destructor then
    // disposes nothing, because it checks app.
    if (app == nullptr) {
        ADD_FAILURE() << "the application was not made";
        return;
    }
    for (ULONG i = 0; i < FXFORGE_TRACKS; ++i) {
        // Lane tags count up from TrackLane0. Player tags come from FxforgeTrackPlayerTag instead.
        SetAttrs(mixer, MUIA_Fxforge_TrackLane0 + i, lanes[i], TAG_DONE);
        SetAttrs(mixer, FxforgeTrackPlayerTag(i), players[i], TAG_DONE);
    }
    SetAttrs(mixer, MUIA_Fxforge_PlayLamp, playLamp, MUIA_Fxforge_RecordLamp, recordLamp,
             MUIA_Fxforge_Gauge, gauge, TAG_DONE);
    // As the program does: the first player to end tells the mixer through the lamp.
    DoMethod(playLamp, MUIM_Notify, MUIA_Lamp_State, 0, mixer, 3, MUIM_Set, MUIA_Fxforge_Playing,
             0);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
}

MixerRig::~MixerRig()
{
    // Disposing the application also disposes its window and every object placed in it. Nothing
    // else is freed.
    if (app != nullptr) {
        SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
        MUI_DisposeObject(app);
    }
    // Clears answers left unused, so none of them reach the next rig.
    MuiTestResetAnswers();
}

void MixerRig::TrackOn(ULONG track, bool on)
{
    // Any track outside the range would give a tag past the last TrackSelected tag.
    SetAttrs(mixer, MUIA_Fxforge_TrackSelected0 + track, on ? 1 : 0, TAG_DONE);
}

void MixerRig::Serve(int rounds)
{
    // Each round processes what is pending once, then sleeps 2 ms. The default of 5 rounds
    // therefore waits about 10 ms plus the processing time.
    for (int i = 0; i < rounds; ++i) {
        MuiTestProcess(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::vector<UBYTE> PatternPcm(ULONG frames, ULONG channels, int seed)
{
    // Two bytes per sample for each channel, so 100 stereo frames take 400 bytes.
    std::vector<UBYTE> pcm(std::size_t{frames} * channels * 2);
    for (std::size_t i = 0; i < std::size_t{frames} * channels; ++i) {
        // Never silent, different in every frame and channel.
        const auto v = static_cast<WORD>(
            (i % 2 == 0 ? 1 : -1) * (3000 + static_cast<int>((i * 7919 + seed * 104729) % 9000)));
        testsupport::PutBigEndian16(&pcm[2 * i], v);
    }
    return pcm;
}

std::vector<UBYTE> WriteSound(const std::filesystem::path& path, ULONG frames, ULONG rate,
                              ULONG channels, int format)
{
    const std::vector<UBYTE> pcm = PatternPcm(frames, channels);
    if (!testsupport::WritePcmFile(path, pcm, static_cast<int>(rate), static_cast<int>(channels),
                                   format)) {
        // An empty result means the file was not written.
        return {};
    }
    return pcm;
}

IPTR Attr(Object* obj, Tag attr)
{
    // Starts at 0, so an attribute that GetAttr leaves unwritten reads as 0.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

std::vector<Object*> Clips(Object* lane)
{
    std::vector<Object*> clips;
    ForEachMember(lane, [&](Object* clip) { clips.push_back(clip); });
    return clips;
}

std::vector<UBYTE> ClipData(Object* clip)
{
    const auto* data = reinterpret_cast<const UBYTE*>(Attr(clip, MUIA_Sound_Data));
    const auto length = static_cast<std::size_t>(Attr(clip, MUIA_Sound_Length));
    // A clip with no data yields an empty vector, and nothing is read.
    return data != nullptr ? std::vector<UBYTE>(data, data + length) : std::vector<UBYTE>{};
}

std::vector<UBYTE> Joined(Object* lane)
{
    std::vector<UBYTE> joined;
    for (Object* clip : Clips(lane)) {
        const std::vector<UBYTE> data = ClipData(clip);
        // Clips are concatenated in member order. Comparing the result with the source PCM shows
        // whether any bytes were lost, reordered or duplicated between the clips.
        joined.insert(joined.end(), data.begin(), data.end());
    }
    return joined;
}

Object* NewClip(Object* mixer, Object* lane, const std::vector<UBYTE>& pcm, ULONG rate,
                ULONG channels, ULONG width)
{
    // The descriptor points at the caller's vector. The cast only fits the descriptor's field
    // type.
    PcmBufferDesc desc = {const_cast<UBYTE*>(pcm.data()), static_cast<ULONG>(pcm.size())};
    // Frames are the byte count divided by two times the channels. For example, 400 stereo bytes
    // make 100 frames, and a partial frame is dropped.
    return MUI_NewObject(MUIC_Sound, MUIA_Sound_Data, &desc, MUIA_Sound_Frames,
                         pcm.size() / (2 * channels), MUIA_Sound_Channels, channels,
                         MUIA_Sound_Bits, 16, MUIA_Sound_Rate, rate, MUIA_Sound_Name, "WAVE",
                         MUIA_Sound_Width, width, MUIA_Sound_Owner, mixer, MUIA_Sound_Lane, lane,
                         MUIA_Sound_Height, 50, TAG_DONE);
}

void AddClip(Object* lane, Object* clip)
{
    // Adding to a group that may already be shown needs the InitChange and ExitChange pair around
    // it.
    DoMethod(lane, MUIM_Group_InitChange);
    DoMethod(lane, OM_ADDMEMBER, clip);
    DoMethod(lane, MUIM_Group_ExitChange);
}

void ExpectRequests()
{
    MuiTestResetAnswers();
    for (int i = 0; i < kSpareAnswers; ++i) {
        // Every answer is 0 with empty text.
        MuiTestQueueAnswer("request", 0, "");
    }
    // Taken after the reset and queueing, so only requests shown from here on are counted.
    g_shownBefore = MuiTestShownCount("request");
}

ULONG RequestsShown()
{
    return MuiTestShownCount("request") - g_shownBefore;
}

std::string LastRequest()
{
    // Zero-filled, so the result is an empty string when nothing is written into it.
    char text[512] = {};
    MuiTestLastShown("request", text, sizeof(text));
    return text;
}

} // namespace fxtest
