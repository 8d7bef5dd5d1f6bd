// The drum pad through MUI: its loads and trims, what bad input leaves it with, the
// hits from every source and where they go, and its picture.
#include "drum_rig.h"

#include <classes/fxforge/fxforge.h>
#include <classes/player/player.h>
#include <cstring>
#include <exec/exec.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <muimaster/input.h>
#include <muimaster/muitest.h>

using namespace drumtest;

namespace {

// The Load each voice received last, or none.
const Sent* LastLoad(Object* voice)
{
    const auto& sent = testsupport::NotedBy(voice);
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
        if (it->method == MUIM_Player_Load) {
            return &*it;
        }
    }
    return nullptr;
}

int LoadCount(Object* voice)
{
    int count = 0;
    for (IPTR method : testsupport::MethodsOf(voice)) {
        count += method == MUIM_Player_Load ? 1 : 0;
    }
    return count;
}

LONG Load(Object* pad, const std::string& path)
{
    return LONG(DoMethod(pad, MUIM_Drum_Load, path.c_str()));
}

TEST(DrumLoad, GivesTheWholeSoundToAllTenVoicesInOneBuffer)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    SetAttrs(pad, MUIA_Drum_Volume, 70, TAG_DONE); // no path yet: nothing loads
    const auto pcm = WriteWav(folder / "a.wav", 4410, 44100, 2);
    ASSERT_EQ(Load(pad, folder / "a.wav"), 1);
    EXPECT_EQ(Sample(pad), pcm);
    EXPECT_EQ(Attr(pad, MUIA_Drum_Rate), 44100U);
    EXPECT_EQ(Attr(pad, MUIA_Drum_Channels), 2U);
    EXPECT_EQ(Attr(pad, MUIA_Drum_Bits), 16U);
    for (Object* voice : rig.voices[0]) {
        const Sent* load = LastLoad(voice);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->args[0], Attr(pad, MUIA_Drum_Data)) << "all voices share the pad's sample";
        EXPECT_EQ(load->args[1], pcm.size());
        EXPECT_EQ(load->args[2], 44100U);
        EXPECT_EQ(load->args[3], 2U);
        bool volume = false;
        bool shared = false;
        for (const Sent& sent : testsupport::NotedBy(voice)) {
            volume |= sent.tag == MUIA_Player_Volume && sent.args[0] == 70;
            shared |= sent.tag == MUIA_Player_Shared && sent.args[0] != 0;
        }
        EXPECT_TRUE(volume);
        EXPECT_TRUE(shared) << "the voices hold the buffer they play";
    }
}

TEST(DrumLoad, TakesAnyChannelCountAndRate)
{
    Folder folder;
    PadRig rig({"F1"});
    struct Case {
        ULONG rate;
        ULONG channels;
    };
    for (const Case c : {Case{22050, 1}, Case{96000, 2}, Case{44100, 6}}) {
        const std::string path = folder / ("s" + std::to_string(c.rate) + ".wav");
        const auto pcm = WriteWav(path, 1000, c.rate, c.channels);
        ASSERT_EQ(Load(rig.pads[0], path), 1) << c.channels;
        EXPECT_EQ(Sample(rig.pads[0]), pcm);
        EXPECT_EQ(Attr(rig.pads[0], MUIA_Drum_Rate), c.rate);
        EXPECT_EQ(Attr(rig.pads[0], MUIA_Drum_Channels), c.channels);
    }
}

// A trim step is a tenth of a second on whole frames; the sample keeps its length and
// the cut ends as silence.
TEST(DrumLoad, TrimsTenthsOfASecondOnWholeFrames)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    struct Case {
        const char* name;
        ULONG rate;
        ULONG channels;
        LONG start;
        LONG end;
        std::size_t cutStart; // bytes
        std::size_t cutEnd;
    };
    const Case cases[] = {
        {"none", 44100, 2, 0, 0, 0, 0},
        {"stereo start 2", 44100, 2, 2, 0, 2 * 4410 * 4, 0},
        {"mono end 10", 22050, 1, 0, 10, 0, 22050 * 2},
        {"odd rate", 11025, 2, 1, 1, 1102 * 4, 1102 * 4},
        {"negative counts as none", 44100, 2, -3, -1, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path = folder / (std::string(c.name) + ".wav");
        const auto pcm = WriteWav(path, c.rate * 2, c.rate, c.channels);
        SetAttrs(pad, MUIA_Drum_TrimStart, c.start, MUIA_Drum_TrimEnd, c.end, TAG_DONE);
        ASSERT_EQ(Load(pad, path), 1) << c.name;
        const auto sample = Sample(pad);
        ASSERT_EQ(sample.size(), pcm.size()) << c.name;
        const std::size_t keep = pcm.size() - c.cutStart - c.cutEnd;
        EXPECT_TRUE(std::equal(sample.begin(), sample.begin() + keep, pcm.begin() + c.cutStart))
            << c.name;
        EXPECT_TRUE(std::all_of(sample.begin() + keep, sample.end(), [](UBYTE b) {
            return b == 0;
        })) << c.name;
    }
}

// Trims that together cut the whole sound fail the load: the pad plays on with its
// previous sound. A new file is told; a trim set on the pad's own sound only reaches
// the debug output.
TEST(DrumLoad, TrimsThatCutTheWholeSoundFailTheLoad)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    const auto good = WriteWav(folder / "good.wav", 8820, 44100, 2); // 0.2 s
    struct Case {
        const char* name;
        ULONG frames; // of a new file at 44100 Hz, stereo
        LONG start;   // tenths of a second
        LONG end;
        bool loads;
    };
    const Case cases[] = {
        {"far more than the sound", 4410, 50, 50, false},
        {"exactly the sound", 4410, 1, 0, false},
        {"exactly the sound from both ends", 8820, 1, 1, false},
        {"one frame less than the sound", 4411, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAttrs(pad, MUIA_Drum_TrimStart, 0, MUIA_Drum_TrimEnd, 0, TAG_DONE);
        ASSERT_EQ(Load(pad, folder / "good.wav"), 1);
        const std::string path = folder / (std::string(c.name) + ".wav");
        const auto pcm = WriteWav(path, c.frames, 44100, 2);
        // The trims reload the pad's own sound first, which they may or may not cut.
        SetAttrs(pad, MUIA_Drum_TrimStart, c.start, MUIA_Drum_TrimEnd, c.end, TAG_DONE);
        const APTR before = reinterpret_cast<APTR>(Attr(pad, MUIA_Drum_Data));
        const auto held = Sample(pad);
        const int loads = LoadCount(rig.voices[0][0]);
        MuiTestResetAnswers();
        MuiTestQueueAnswer("request", 1, "");
        EXPECT_EQ(Load(pad, path), c.loads ? 1 : 0);
        EXPECT_EQ(LoadCount(rig.voices[0][0]), loads + (c.loads ? 1 : 0));
        if (c.loads) {
            const auto sample = Sample(pad);
            ASSERT_EQ(sample.size(), pcm.size());
            EXPECT_TRUE(std::equal(sample.begin(), sample.begin() + 4, pcm.begin()));
            EXPECT_TRUE(
                std::all_of(sample.begin() + 4, sample.end(), [](UBYTE b) { return b == 0; }));
            EXPECT_EQ(MuiTestShownCount("request"), 0U);
            continue;
        }
        EXPECT_EQ(reinterpret_cast<APTR>(Attr(pad, MUIA_Drum_Data)), before);
        EXPECT_EQ(Sample(pad), held);
        EXPECT_EQ(MuiTestShownCount("request"), 1U);
        char shown[1024] = {};
        MuiTestLastShown("request", shown, sizeof shown);
        EXPECT_EQ(std::string(shown), path + "\nis cut away whole by the trims !");
    }
    // The pad's own sound, 0.2 s, under a start trim of 0.2 s: the reload fails and
    // the pad keeps the sound it had, untrimmed.
    SetAttrs(pad, MUIA_Drum_TrimStart, 0, MUIA_Drum_TrimEnd, 0, TAG_DONE);
    ASSERT_EQ(Load(pad, folder / "good.wav"), 1);
    MuiTestResetAnswers();
    DebugCaptureStart();
    SetAttrs(pad, MUIA_Drum_TrimStart, 2, TAG_DONE);
    const std::string printed = DebugCaptureTake();
    DebugCaptureStop();
    EXPECT_EQ(Sample(pad), good);
    EXPECT_EQ(MuiTestShownCount("request"), 0U);
    EXPECT_NE(printed.find("Sound not loaded: " + (folder / "good.wav").string() +
                           " is cut away whole by the trims\n"),
              std::string::npos)
        << printed;
}

// Setting the volume or a trim reloads the file, even to the value it had.
TEST(DrumLoad, VolumeAndTrimsReloadAtOnce)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    WriteWav(folder / "a.wav", 1000, 44100, 2);
    ASSERT_EQ(Load(pad, folder / "a.wav"), 1);
    Object* voice = rig.voices[0][3];
    const int before = LoadCount(voice);
    SetAttrs(pad, MUIA_Drum_Volume, 100, TAG_DONE);
    SetAttrs(pad, MUIA_Drum_TrimStart, 0, TAG_DONE);
    SetAttrs(pad, MUIA_Drum_TrimEnd, 0, TAG_DONE);
    EXPECT_EQ(LoadCount(voice), before + 3);
}

// Whatever goes wrong, the pad keeps its sound, its path and its voices.
// Bad input keeps the previous sound, and a new path that fails is told, naming the
// file and what is wrong with it; a reload of the pad's own path that fails (a volume
// step) and an emptied path are not.
TEST(DrumLoad, BadInputKeepsThePreviousSound)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    const auto good = WriteWav(folder / "good.wav", 2000, 44100, 2);
    ASSERT_EQ(Load(pad, folder / "good.wav"), 1);
    std::ofstream(folder / "empty.wav").close();
    std::ofstream(folder / "text.wav") << "this is not a sound, only some words\n";
    {
        std::ofstream damaged(folder / "damaged.wav", std::ios::binary);
        damaged << "RIFF\x10\x00\x00\x00WAVEfmt \xff\xff\xff\xff garbage";
    }
    const std::string tooLong = folder.Path() + "/" + std::string(260, 'x') + ".wav";
    struct Case {
        std::string path;
        const char* told; // nullptr: nothing is shown
    };
    const Case cases[] = {
        {folder / "missing.wav", "cannot be read: there is no such file or folder !"},
        {folder / "empty.wav", "is empty !"},
        {folder / "text.wav", "is not a sound file that can be read !"},
        {folder / "damaged.wav", "is not a sound file that can be read !"},
        {folder.Path(), "cannot be read: it is a folder !"},
        {"http://example.com/drum.wav", "cannot be read: "},
        {tooLong, "has too long a name !"},
        {"", nullptr},
    };
    const APTR sample = reinterpret_cast<APTR>(Attr(pad, MUIA_Drum_Data));
    const int loads = LoadCount(rig.voices[0][0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MuiTestResetAnswers();
        MuiTestQueueAnswer("request", 1, "");
        EXPECT_EQ(Load(pad, c.path), 0);
        EXPECT_EQ(reinterpret_cast<APTR>(Attr(pad, MUIA_Drum_Data)), sample);
        EXPECT_EQ(Sample(pad), good);
        EXPECT_EQ(LoadCount(rig.voices[0][0]), loads);
        EXPECT_EQ(MuiTestShownCount("request"), c.told != nullptr ? 1U : 0U);
        if (c.told != nullptr) {
            char shown[1024] = {};
            MuiTestLastShown("request", shown, sizeof shown);
            EXPECT_NE(std::strstr(shown, c.told), nullptr) << shown;
        }
    }
    MuiTestResetAnswers();
    MuiTestQueueAnswer("request", 1, "");
    SetAttrs(pad, MUIA_Drum_Path, tooLong.c_str(), TAG_DONE);
    EXPECT_EQ(Sample(pad), good);
    EXPECT_EQ(MuiTestShownCount("request"), 1U);
    // A reload (volume) still finds the good path; once the file is gone, the pad
    // plays on with what it has and nothing is shown at each step.
    MuiTestResetAnswers();
    SetAttrs(pad, MUIA_Drum_Volume, 50, TAG_DONE);
    EXPECT_EQ(LoadCount(rig.voices[0][0]), loads + 1);
    EXPECT_EQ(Sample(pad), good);
    std::filesystem::remove(folder / "good.wav");
    SetAttrs(pad, MUIA_Drum_Volume, 40, TAG_DONE);
    EXPECT_EQ(Sample(pad), good);
    EXPECT_EQ(MuiTestShownCount("request"), 0U);
}

// The master volume reloads every pad at each step of its slider: the samples that
// reloads replace go, so memory does not grow with them.
TEST(DrumLoad, ReloadsDoNotGrowMemory)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    WriteWav(folder / "a.wav", 88200, 44100, 2); // 352,800 bytes
    ASSERT_EQ(Load(pad, folder / "a.wav"), 1);
    const std::size_t before = mallinfo2().uordblks;
    for (int volume = 0; volume < 100; ++volume) {
        SetAttrs(pad, MUIA_Drum_Volume, volume, TAG_DONE);
    }
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 4 * 352800) << "a hundred reloads kept their samples";
}

TEST(DrumLoad, APathLongerThanAHundredAndFiftyLoadsWhenItFits)
{
    Folder folder;
    PadRig rig({"F1"});
    const std::string deep = folder / std::string(160, 'd');
    std::filesystem::create_directory(deep);
    const std::string path = deep + "/s.wav";
    ASSERT_LT(path.size(), DRUM_PATH_SIZE);
    const auto pcm = WriteWav(path, 500, 44100, 2);
    EXPECT_EQ(Load(rig.pads[0], path), 1);
    EXPECT_EQ(Sample(rig.pads[0]), pcm);
}

TEST(DrumLoad, ThePathObjectLoadsAtOnceAndADropWritesIntoIt)
{
    Folder folder;
    PadRig rig({"F5"});
    Object* pad = rig.pads[0];
    const auto first = WriteWav(folder / "first.wav", 800, 44100, 2);
    const auto second = WriteWav(folder / "second.wav", 900, 44100, 1);
    Object* string =
        MUI_NewObject(MUIC_String, MUIA_String_Contents, (folder / "first.wav").c_str(), TAG_DONE);
    SetAttrs(pad, MUIA_Drum_PathObject, string, TAG_DONE);
    EXPECT_EQ(Sample(pad), first);
    const std::string dropped = folder / "second.wav";
    const char* paths[] = {dropped.c_str()};
    ASSERT_TRUE(MuiTestDropFiles(pad, paths, 1));
    rig.Serve();
    EXPECT_EQ(Sample(pad), second);
    STRPTR text = nullptr;
    GetAttr(MUIA_String_Contents, string, reinterpret_cast<IPTR*>(&text));
    EXPECT_STREQ(text, dropped.c_str());
    // A dropped folder changes nothing, in the pad or in the string; it is told.
    const std::string folderPath = folder.Path();
    const char* bad[] = {folderPath.c_str()};
    MuiTestResetAnswers();
    MuiTestQueueAnswer("request", 1, "");
    MuiTestDropFiles(pad, bad, 1);
    rig.Serve();
    EXPECT_EQ(Sample(pad), second);
    GetAttr(MUIA_String_Contents, string, reinterpret_cast<IPTR*>(&text));
    EXPECT_STREQ(text, dropped.c_str());
    EXPECT_EQ(MuiTestShownCount("request"), 1U);
    // A path typed into the string (which loads it, as the program's settings do)
    // that fails is told, and the string shows the sound that still plays.
    DoMethod(string, MUIM_Notify, MUIA_String_Contents, MUIV_EveryTime, pad, 2, MUIM_Drum_Load,
             MUIV_TriggerValue);
    MuiTestQueueAnswer("request", 1, "");
    SetAttrs(string, MUIA_String_Contents, (folder / "missing.wav").c_str(), TAG_DONE);
    EXPECT_EQ(Sample(pad), second);
    GetAttr(MUIA_String_Contents, string, reinterpret_cast<IPTR*>(&text));
    EXPECT_STREQ(text, dropped.c_str());
    EXPECT_EQ(MuiTestShownCount("request"), 2U);
    MUI_DisposeObject(string);
}

// ---- Hits ----------------------------------------------------------------------------

// The voice each Play went to, in order, by scanning a log the test keeps.
class HitLog {
public:
    explicit HitLog(const PadRig& rig, int pad) : rig_(rig), pad_(pad)
    {
        for (Object* voice : rig.voices[pad]) {
            seen_.push_back(testsupport::MethodsOf(voice).size());
        }
    }
    // The voices that received `method` since the last call.
    std::vector<int> Took(IPTR method)
    {
        std::vector<int> voices;
        for (std::size_t v = 0; v < seen_.size(); ++v) {
            const auto methods = testsupport::MethodsOf(rig_.voices[pad_][v]);
            for (std::size_t i = seen_[v]; i < methods.size(); ++i) {
                if (methods[i] == method) {
                    voices.push_back(int(v));
                }
            }
            seen_[v] = methods.size();
        }
        return voices;
    }

private:
    const PadRig& rig_;
    int pad_;
    std::vector<std::size_t> seen_;
};

std::vector<Sent> Feeds(Object* recorder)
{
    std::vector<Sent> feeds;
    for (const Sent& sent : testsupport::NotedBy(recorder)) {
        if (sent.method == MUIM_Fxforge_RecordFeed) {
            feeds.push_back(sent);
        }
    }
    return feeds;
}

void Trigger(Object* pad, LONG value)
{
    DoMethod(pad, MUIM_Drum_Trigger, value);
}

TEST(DrumHit, ElevenTriggersCycleTheTenVoicesAndFeedTheRecorder)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    WriteWav(folder / "m.wav", 2205, 22050, 1);
    ASSERT_EQ(Load(pad, folder / "m.wav"), 1);
    HitLog log(rig, 0);
    std::vector<int> order;
    for (int i = 0; i < 11; ++i) {
        Trigger(pad, 127);
        const auto took = log.Took(MUIM_Player_Play);
        ASSERT_EQ(took.size(), 1U);
        order.push_back(took[0]);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    const auto feeds = Feeds(rig.recorder);
    ASSERT_EQ(feeds.size(), 11U);
    EXPECT_EQ(feeds[0].args[0], Attr(pad, MUIA_Drum_Data));
    EXPECT_EQ(feeds[0].args[1], 2205U * 2);
    EXPECT_EQ(feeds[0].args[2], 22050U) << "the feed carries the sample's format";
    EXPECT_EQ(feeds[0].args[3], 1U);
    Trigger(pad, 100);
    EXPECT_TRUE(log.Took(MUIM_Player_Play).empty()) << "any other value only un-presses";
}

TEST(DrumHit, MenuPlayUsesTheFirstFiveVoicesAndFeedsNothing)
{
    Folder folder;
    PadRig rig({"F1"});
    Object* pad = rig.pads[0];
    WriteWav(folder / "a.wav", 500, 44100, 2);
    ASSERT_EQ(Load(pad, folder / "a.wav"), 1);
    HitLog log(rig, 0);
    for (int i = 0; i < 7; ++i) {
        Trigger(pad, 127);
    }
    log.Took(MUIM_Player_Play);
    const auto feeds = Feeds(rig.recorder).size();
    DoMethod(pad, MUIM_Drum_Play);
    EXPECT_EQ(log.Took(MUIM_Player_Play), std::vector<int>{0});
    EXPECT_EQ(Feeds(rig.recorder).size(), feeds);
    Trigger(pad, 127);
    EXPECT_EQ(log.Took(MUIM_Player_Play), std::vector<int>{1});
    DoMethod(pad, MUIM_Drum_Stop);
    EXPECT_EQ(log.Took(MUIM_Player_Stop), (std::vector<int>{0, 1, 2, 3, 4}));
}

// The pad's context menu is titled "Sound", as the clip's and the piano's are, and
// offers its three items.
TEST(DrumHit, TheContextMenuIsTitledSoundWithItsItems)
{
    PadRig rig({"F1"});
    auto* strip = reinterpret_cast<Object*>(Attr(rig.pads[0], MUIA_ContextMenu));
    ASSERT_NE(strip, nullptr);
    auto* menus = reinterpret_cast<MinList*>(Attr(strip, MUIA_Family_List));
    ASSERT_NE(menus, nullptr);
    Object* menu = FindMember(menus, [](Object*) { return true; }); // the first
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(Attr(menu, MUIA_Menu_Title)), "Sound");
    const std::pair<IPTR, const char*> items[] = {{4, "Open Sound..."}, {1, "Play"}, {2, "Stop"}};
    for (const auto& [userData, title] : items) {
        auto* item = reinterpret_cast<Object*>(DoMethod(strip, MUIM_FindUData, userData));
        ASSERT_NE(item, nullptr) << title;
        EXPECT_STREQ(reinterpret_cast<const char*>(Attr(item, MUIA_Menuitem_Title)), title);
    }
}

TEST(DrumHit, WithoutVoicesOrSoundNothingBreaks)
{
    Object* pad = MUI_NewObject(MUIC_Drum, MUIA_Drum_Key, "F1", MUIA_Drum_Width, 100,
                                MUIA_Drum_Height, 100, TAG_DONE);
    ASSERT_NE(pad, nullptr);
    Trigger(pad, 127);
    DoMethod(pad, MUIM_Drum_Play);
    DoMethod(pad, MUIM_Drum_Stop);
    EXPECT_EQ(Attr(pad, MUIA_Drum_Data), 0U);
    EXPECT_EQ(Attr(pad, MUIA_Drum_Length), 0U);
    MUI_DisposeObject(pad);
}

// The function key hits its pad only without qualifiers; every other key event
// un-presses; labels are compared without regard to case.
TEST(DrumHit, FunctionKeysHitTheirPadOnly)
{
    Folder folder;
    PadRig rig({"F1", "f2", "Snare"});
    WriteWav(folder / "a.wav", 500, 44100, 2);
    for (Object* pad : rig.pads) {
        ASSERT_EQ(Load(pad, folder / "a.wav"), 1);
    }
    struct Case {
        UWORD code;
        UWORD qualifier;
        std::vector<int> hit; // pads
    };
    const Case cases[] = {
        {0x50, IEQUALIFIER_RELATIVEMOUSE, {0}},
        {0x51, IEQUALIFIER_RELATIVEMOUSE, {1}},
        {0x50, IEQUALIFIER_RELATIVEMOUSE | IEQUALIFIER_LSHIFT, {}},
        {0x50 | 0x80, IEQUALIFIER_RELATIVEMOUSE, {}},
        {0x00, IEQUALIFIER_RELATIVEMOUSE, {2}},
    };
    for (const Case& c : cases) {
        DrumKeyEvent event{c.code, c.qualifier};
        std::vector<int> hit;
        for (std::size_t p = 0; p < rig.pads.size(); ++p) {
            const std::size_t was = Feeds(rig.recorder).size();
            DoMethod(rig.pads[p], MUIM_Drum_RawKey, &event);
            if (Feeds(rig.recorder).size() > was) {
                hit.push_back(int(p));
            }
        }
        EXPECT_EQ(hit, c.hit) << std::hex << c.code << " " << c.qualifier;
    }
}

TEST(DrumHit, ClicksInThePadsBoxHitIt)
{
    Folder folder;
    PadRig rig({"F1", "F2"});
    WriteWav(folder / "a.wav", 500, 44100, 2);
    for (Object* pad : rig.pads) {
        ASSERT_EQ(Load(pad, folder / "a.wav"), 1);
    }
    Object* pad = rig.pads[1];
    const std::size_t before = Feeds(rig.recorder).size();
    // A corner of the box, outside the disc, counts.
    ASSERT_TRUE(MuiTestMouseButton(rig.window, _mleft(pad) + 1, _mtop(pad) + 1, SELECTDOWN));
    rig.Serve();
    EXPECT_EQ(Feeds(rig.recorder).size(), before + 1);
    EXPECT_EQ(Feeds(rig.recorder).back().args[0], Attr(pad, MUIA_Drum_Data));
    ASSERT_TRUE(MuiTestMouseButton(rig.window, 1, 1, SELECTUP));
    rig.Serve();
    EXPECT_EQ(Feeds(rig.recorder).size(), before + 1);
}

// A thousand hits a second on nine pads: every one plays and feeds, nothing breaks.
TEST(DrumHit, AFloodOfHitsOnNinePads)
{
    Folder folder;
    PadRig rig({"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"}, 40);
    WriteWav(folder / "a.wav", 4410, 44100, 2);
    for (Object* pad : rig.pads) {
        ASSERT_EQ(Load(pad, folder / "a.wav"), 1);
    }
    const std::size_t before = Feeds(rig.recorder).size();
    for (int i = 0; i < 1000; ++i) {
        for (Object* pad : rig.pads) {
            Trigger(pad, 127);
            Trigger(pad, 0);
        }
    }
    EXPECT_EQ(Feeds(rig.recorder).size(), before + 9000);
}

} // namespace
