// The piano sampler: keys from the keyboard's notes and from MIDI reach their voices
// and the recorder; sounds it cannot use leave its keys as they were.
#include <classes/fxforge/fxforge.h>
#include <classes/pi/pi.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>
#include <sndfile.h>
#include <studio/filter/filterprocess.h>
#include <support/pcm.h>
#include <support/sound_check.h>
#include <support/sound_file.h>
#include <support/stand_in.h>
#include <support/temp_folder.h>
#include <vector>

namespace {

using testsupport::TempFolder;

struct Feed {
    const void* data;
    IPTR length;
};

void WriteWav(const std::string& path, ULONG channels, ULONG rate, ULONG frames)
{
    ASSERT_TRUE(testsupport::WritePcmFile(path, soundcheck::Tone(330.0, rate, channels, frames),
                                          int(rate), int(channels)));
}

class PianoSampler : public ::testing::Test {
protected:
    void SetUp() override
    {
        filterClass_ = CreateFilterprocessClass();
        ASSERT_NE(filterClass_, nullptr);
        filter_ = NewObject(filterClass_->mcc_Class, nullptr, MUIA_ShowMe, FALSE, TAG_DONE);
        // A recorder that notes every sample fed to it.
        recorder_ = testsupport::NewStandIn({{{MUIM_Fxforge_RecordFeed, 2}}});
        pi_ = MUI_NewObject(MUIC_Pi, MUIA_ShowMe, FALSE, TAG_DONE);
        ASSERT_NE(pi_, nullptr);
        group_ = MUI_NewObject(MUIC_Group, Child, pi_, TAG_DONE);
        Object* root = MUI_NewObject(MUIC_Group, Child, filter_, Child, group_, TAG_DONE);
        window_ =
            MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Pitest", WindowContents, root, TAG_DONE);
        app_ = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Pitest", SubWindow, window_,
                             TAG_DONE);
        ASSERT_NE(app_, nullptr);
        SetAttrs(pi_, MUIA_Pi_Filter, filter_, MUIA_Pi_Recorder, recorder_, MUIA_Pi_Search, 10,
                 TAG_DONE);
        DoMethod(pi_, MUIM_Pi_CreateVoices);
        ForgetFeeds();
        MuiTestResetAnswers();
    }
    void TearDown() override
    {
        MUI_DisposeObject(app_);
        DisposeObject(recorder_);
        MUI_DeleteCustomClass(filterClass_);
    }

    void Load(const std::string& path) { DoMethod(pi_, MUIM_Pi_Load, path.c_str()); }
    // What key `key` feeds the recorder (by MIDI), or {NULL, 0} when nothing is fed.
    Feed FedBy(LONG key)
    {
        ForgetFeeds();
        DoMethod(pi_, MUIM_Pi_MidiKey, key);
        return Feeds().empty() ? Feed{nullptr, 0} : Feeds().back();
    }

    // What the recorder was fed, in order.
    std::vector<Feed> Feeds() const
    {
        std::vector<Feed> feeds;
        for (const testsupport::Noted& noted : testsupport::NotedBy(recorder_)) {
            feeds.push_back({reinterpret_cast<const void*>(noted.args[0]), noted.args[1]});
        }
        return feeds;
    }
    void ForgetFeeds() { testsupport::NotedBy(recorder_).clear(); }

    MUI_CustomClass* filterClass_ = nullptr;
    Object* filter_ = nullptr;
    Object* recorder_ = nullptr;
    Object* pi_ = nullptr;
    Object* group_ = nullptr;
    Object* window_ = nullptr;
    Object* app_ = nullptr;
    TempFolder folder_;
};

TEST_F(PianoSampler, NotesAndMidiKeysPlayTheirKeys)
{
    const std::string tone = folder_ / "tone.wav";
    WriteWav(tone, 2, 44100, 4410);
    Load(tone);
    // Each rendered key has a sample of its own of about the source's length.
    const Feed key0 = FedBy(0);
    const Feed key36 = FedBy(36);
    const Feed key71 = FedBy(71);
    for (const Feed& feed : {key0, key36, key71}) {
        ASSERT_NE(feed.data, nullptr);
        EXPECT_NEAR(double(feed.length), 4410.0 * 4, 4410.0 * 4 * 0.02);
    }
    EXPECT_NE(key0.data, key36.data);

    struct Case {
        SIPTR note;
        SIPTR state;
        const void* fed; // NULL: nothing fed
    } cases[] = {
        {36, 1, key0.data}, {72, 1, key36.data}, {107, 1, key71.data},  {72, 0, nullptr},
        {108, 1, nullptr},  {35, 1, nullptr},    {-100000, 1, nullptr},
    };
    for (const Case& c : cases) {
        ForgetFeeds();
        DoMethod(pi_, MUIM_Pi_Key, c.note, c.state);
        if (c.fed == nullptr) {
            EXPECT_TRUE(Feeds().empty()) << "note " << c.note << " state " << c.state;
        } else {
            ASSERT_EQ(Feeds().size(), 1u) << "note " << c.note;
            EXPECT_EQ(Feeds()[0].data, c.fed) << "note " << c.note;
        }
    }
    for (SIPTR key : {72, 99, 100, -1, 1 << 30}) {
        EXPECT_EQ(FedBy(key).data, nullptr) << "MIDI key " << key;
    }
}

// A sound the piano cannot use leaves its keys as they were.
// A sound the piano cannot use leaves its keys as they were, is told in a request that
// names the file and what is wrong with it, and the path object shows the sound that
// plays again once the notification that sent the load is over. Before the main
// window is open (a stored path at start-up) only the debug output hears of it.
TEST_F(PianoSampler, SoundsItCannotUseLeaveTheKeys)
{
    const std::string tone = folder_ / "tone.wav";
    WriteWav(tone, 2, 44100, 4410);
    Object* path = MUI_NewObject(MUIC_String, MUIA_String_Contents, tone.c_str(), TAG_DONE);
    SetAttrs(pi_, MUIA_Pi_PathObject, path, TAG_DONE);
    const Feed before = FedBy(36);
    ASSERT_NE(before.data, nullptr);

    const std::string mono = folder_ / "mono.wav";
    WriteWav(mono, 1, 44100, 4410);
    const std::string text = folder_ / "notes.wav";
    std::ofstream(text) << "no sound at all";
    const std::string damaged = folder_ / "damaged.wav";
    {
        std::ifstream in(tone, std::ios::binary);
        std::vector<char> bytes(30); // cut in its header
        in.read(bytes.data(), 30);
        std::ofstream out(damaged, std::ios::binary);
        out.write(bytes.data(), 30);
    }
    // One frame more than the keys can hold: each of the 72 is a copy of the whole
    // sound, and together they stay within 2 GB.
    const std::string tooLong = folder_ / "too-long.wav";
    WriteWav(tooLong, 2, 44100, 0x7FFFFFFF / 72 / 4 + 1);
    std::string longPath = folder_.Path();
    while (longPath.size() < 300) {
        longPath += "/a-drawer-with-a-long-name";
    }
    longPath += "/missing.wav";

    struct Case {
        const char* name;
        std::string path;
        const char* told; // nullptr: nothing is shown
    } cases[] = {
        {"mono", mono, "Only stereo files can be processed !"},
        {"missing", folder_ / "missing.wav", "cannot be read: there is no such file or folder !"},
        {"not a sound", text, "is not a sound file that can be read !"},
        {"damaged", damaged, "is not a sound file that can be read !"},
        {"path of 300 characters", longPath, "missing.wav\ncannot be read: "},
        {"empty path", "", nullptr},
        {"too long for the keys", tooLong,
         "too-long.wav\nis too long for the piano: its 72 keys would take more than 2 GB !"},
    };
    SetAttrs(window_, MUIA_Window_Open, TRUE, TAG_DONE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MuiTestResetAnswers();
        MuiTestQueueAnswer("request", 1, "");
        SetAttrs(path, MUIA_String_Contents, c.path.c_str(), TAG_DONE);
        Load(c.path);
        EXPECT_EQ(MuiTestShownCount("request"), c.told != nullptr ? 1u : 0u);
        if (c.told != nullptr) {
            char shown[400] = {};
            ASSERT_TRUE(MuiTestLastShown("request", shown, sizeof(shown)));
            EXPECT_NE(std::strstr(shown, c.told), nullptr) << shown;
        }
        const Feed after = FedBy(36);
        EXPECT_EQ(after.data, before.data);
        EXPECT_EQ(after.length, before.length);
        if (c.told != nullptr) {
            MuiTestProcess(app_);
            STRPTR shown = nullptr;
            GetAttr(MUIA_String_Contents, path, reinterpret_cast<IPTR*>(&shown));
            EXPECT_STREQ(shown, tone.c_str());
        }
    }

    SetAttrs(window_, MUIA_Window_Open, FALSE, TAG_DONE);
    MuiTestResetAnswers();
    DebugCaptureStart();
    Load(mono);
    const std::string printed = DebugCaptureTake();
    DebugCaptureStop();
    EXPECT_EQ(MuiTestShownCount("request"), 0u);
    EXPECT_NE(printed.find("Sound not loaded: " + mono + " is not stereo\n"), std::string::npos)
        << printed;
    EXPECT_EQ(FedBy(36).data, before.data);
    SetAttrs(pi_, MUIA_Pi_PathObject, nullptr, TAG_DONE);
    MUI_DisposeObject(path);
}

// A long sound and a path longer than any of the requester's buffers still load.
TEST_F(PianoSampler, LongSoundsAndLongPathsLoad)
{
    std::string drawer = folder_.Path();
    while (drawer.size() < 200) {
        drawer += "/a-drawer-with-a-long-name";
        std::filesystem::create_directory(drawer);
    }
    const std::string path = drawer + "/three-minutes.wav";
    WriteWav(path, 2, 4000, 3 * 60 * 4000);
    Load(path);
    const Feed key = FedBy(36);
    ASSERT_NE(key.data, nullptr);
    EXPECT_NEAR(double(key.length), 3.0 * 60 * 4000 * 4, 3.0 * 60 * 4000 * 4 * 0.01);
}

std::string DefaultSound()
{
    const char* drawer = std::getenv("HARMOREL_DRAWER");
    return std::string(drawer != nullptr ? drawer : ".") + "/Sounds/Default/Fx 03.wav";
}

// Every key of the default sound, rendered with the piano's starting segment and
// search, sounds within 1 % of its pitch: key k is (k - 36) semitones from the
// source's 220 Hz. The pitch is measured on the held part of the tone (0.3 s to
// 1.1 s), from the spacing of its zero crossings.
TEST_F(PianoSampler, TheDefaultSoundIsInTuneAtTheStartingSettings)
{
    Object* fresh = MUI_NewObject(MUIC_Pi, MUIA_ShowMe, FALSE, TAG_DONE);
    ASSERT_NE(fresh, nullptr);
    DoMethod(group_, MUIM_Group_InitChange);
    DoMethod(group_, OM_ADDMEMBER, fresh);
    DoMethod(group_, MUIM_Group_ExitChange);
    SetAttrs(fresh, MUIA_Pi_Filter, filter_, MUIA_Pi_Recorder, recorder_, TAG_DONE);
    DoMethod(fresh, MUIM_Pi_Load, DefaultSound().c_str());
    for (LONG key = 0; key < PI_RENDERED_KEYS; ++key) {
        ForgetFeeds();
        DoMethod(fresh, MUIM_Pi_MidiKey, key);
        ASSERT_EQ(Feeds().size(), 1u) << "key " << key;
        const auto* pcm = static_cast<const UBYTE*>(Feeds()[0].data);
        const std::size_t frames = Feeds()[0].length / 4;
        ASSERT_GT(frames, std::size_t{44100 * 11 / 10}) << "key " << key;
        const std::vector<std::int16_t> samples = testsupport::HostSamples(pcm, frames * 4);
        const double expected = 220.0 * std::pow(2.0, (key - 36) / 12.0);
        const double measured =
            soundcheck::Frequency(samples.data(), 2, 0, 44100 * 3 / 10, 44100 * 11 / 10, 44100);
        EXPECT_NEAR(measured, expected, expected * 0.01)
            << "key " << key << ": " << 1200.0 * std::log2(measured / expected) << " cents";
    }
}

Object* LastMember(Object* group)
{
    Object* last = nullptr;
    ForEachMember(group, [&](Object* member) { last = member; });
    return last;
}

// Each opening of the piano window leaves one way to "Open Sound...": one choice of
// it opens one requester, the first time and after the window opened again; and the
// second opening makes no second keyboard.
TEST_F(PianoSampler, OpenSoundOpensOneRequesterWhateverTheOpenings)
{
    Object* keyboard = nullptr;
    for (int opening = 1; opening <= 2; ++opening) {
        SetAttrs(window_, MUIA_Window_Open, TRUE, TAG_DONE);
        MuiTestProcess(app_);
        if (keyboard == nullptr) {
            keyboard = LastMember(group_);
            ASSERT_NE(keyboard, pi_) << "the first opening adds the keyboard";
        }
        EXPECT_EQ(LastMember(group_), keyboard) << "opening " << opening;
        MuiTestResetAnswers();
        MuiTestQueueAnswer("file", 0, "");
        MuiTestQueueAnswer("file", 0, "");
        ASSERT_TRUE(MuiTestChooseContextMenu(keyboard, 4));
        MuiTestProcess(app_);
        EXPECT_EQ(MuiTestShownCount("file"), 1u) << "opening " << opening;
        SetAttrs(window_, MUIA_Window_Open, FALSE, TAG_DONE);
    }
}

} // namespace
