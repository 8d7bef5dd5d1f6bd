// Sound files into eight clips on the first track that is on: chosen in the requester,
// dropped on the window, or bad input of every kind.
#include "fxforge_rig.h"

#include <algorithm>
#include <classes/sound/sound.h>
#include <cmath>
#include <cstring>
#include <exec/exec.h>
#include <fstream>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>
#include <sndfile.h>
#include <support/pcm.h>
#include <sys/stat.h>

namespace fxtest {
namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

struct SplitCase {
    const char* name;
    ULONG frames;
    ULONG rate;
    std::vector<ULONG> lengths; // of the eight clips
    LONG width;                 // of each clip: an eighth of the hundredths of a second
};

// The eight clips cut on whole frames; the last takes the rest, so joined they are
// the file.
TEST(FxforgeLoad, FileBecomesEightClipsOfWholeFrames)
{
    const SplitCase cases[] = {
        {"10 s at 44.1 kHz", 441000, 44100, std::vector<ULONG>(8, 220500), 125},
        {"250,001 frames",
         250001,
         44100,
         {125000, 125000, 125000, 125000, 125000, 125000, 125000, 125004},
         70},
        {"250,004 frames",
         250004,
         44100,
         {125000, 125000, 125000, 125000, 125000, 125000, 125000, 125016},
         70},
        {"8 kHz", 8003, 8000, {4000, 4000, 4000, 4000, 4000, 4000, 4000, 4012}, 12},
        {"96 kHz", 96000, 96000, std::vector<ULONG>(8, 48000), 12},
        // Too short for a pixel an eighth: each clip is one pixel wide all the same.
        {"a 50 ms one-shot", 2205, 44100, {1100, 1100, 1100, 1100, 1100, 1100, 1100, 1120}, 1},
        {"100 frames", 100, 44100, {48, 48, 48, 48, 48, 48, 48, 64}, 1},
        {"eight frames", 8, 44100, std::vector<ULONG>(8, 4), 1},
    };
    Folder folder;
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        ExpectRequests();
        const auto path = folder / "split.wav";
        const std::vector<UBYTE> pcm = WriteSound(path, c.frames, c.rate, 2, kWav16);
        rig.TrackOn(4);
        rig.TrackOn(9);
        DoMethod(rig.mixer, MUIM_Fxforge_Load, path.c_str());
        EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
        const std::vector<Object*> clips = Clips(rig.lanes[4]);
        ASSERT_EQ(clips.size(), 8u);
        for (std::size_t p = 0; p < clips.size(); ++p) {
            EXPECT_EQ(Attr(clips[p], MUIA_Sound_Length), c.lengths[p]) << "clip " << p;
            EXPECT_EQ(Attr(clips[p], MUIA_Sound_Rate), c.rate);
            EXPECT_EQ(Attr(clips[p], MUIA_Sound_Channels), 2u);
            EXPECT_EQ(Attr(clips[p], MUIA_Sound_Bits), 16u);
            EXPECT_EQ(Attr(clips[p], MUIA_Sound_Volume), 100u);
            EXPECT_EQ(_mwidth(clips[p]), c.width) << "clip " << p;
        }
        EXPECT_TRUE(Joined(rig.lanes[4]) == pcm);
        EXPECT_TRUE(Clips(rig.lanes[9]).empty());
        EXPECT_EQ(static_cast<LONG>(Attr(rig.gauge, MUIA_Gauge_Current)), 0);
    }
}

// Whatever the file holds, the clips hold what a decoder makes of it in 16 bits.
TEST(FxforgeLoad, OtherSampleFormatsAndOggJoinToTheirDecodedSound)
{
    const struct {
        const char* name;
        const char* file;
        ULONG channels;
        int format;
    } cases[] = {
        {"AIFF 16-bit", "a.aiff", 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"WAV 8-bit", "a.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"WAV 24-bit", "b.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"WAV 32-bit", "c.wav", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {"WAV float", "d.wav", 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"Ogg Vorbis stereo", "e.ogg", 2, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"Ogg Vorbis mono", "f.ogg", 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    Folder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        ExpectRequests();
        const auto path = folder / c.file;
        WriteSound(path, 22050, 22050, c.channels, c.format);
        // What the file holds, in 16 bits.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> floats(static_cast<std::size_t>(info.frames) * info.channels);
        sf_readf_float(file, floats.data(), info.frames);
        sf_close(file);
        std::vector<long> samples;
        for (float value : floats) {
            samples.push_back(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
        }
        rig.TrackOn(0);
        DoMethod(rig.mixer, MUIM_Fxforge_Load, path.c_str());
        EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
        ASSERT_EQ(Clips(rig.lanes[0]).size(), 8u);
        const std::vector<UBYTE> joined = Joined(rig.lanes[0]);
        EXPECT_EQ(Attr(Clips(rig.lanes[0])[0], MUIA_Sound_Channels), c.channels);
        // A second of sound is 100 pixels, in eighths, whatever the route and the
        // channels: a mono Ogg file's clips are as wide as a stereo one's.
        for (Object* clip : Clips(rig.lanes[0])) {
            EXPECT_EQ(_mwidth(clip), 12);
        }
        if ((c.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_OGG) {
            ASSERT_EQ(joined.size(), samples.size() * 2);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const auto s = testsupport::BigEndian16(&joined[2 * i]);
                ASSERT_NEAR(s, samples[i], 1) << "sample " << i;
            }
        } else {
            // Vorbis is lossy and its decoders round alike only roughly: the length counts.
            EXPECT_EQ(joined.size(), samples.size() * 2);
        }
    }
}

TEST(FxforgeLoad, SecondFileAppendsAndNewClipsTakeTheTrackVolume)
{
    MixerRig rig;
    ExpectRequests();
    Folder folder;
    const std::vector<UBYTE> first = WriteSound(folder / "1.wav", 800, 8000, 2, kWav16);
    const std::vector<UBYTE> second = WriteSound(folder / "2.wav", 1600, 8000, 2, kWav16);
    rig.TrackOn(1);
    DoMethod(rig.mixer, MUIM_Fxforge_Load, (folder / "1.wav").c_str());
    SetAttrs(rig.mixer, MUIA_Fxforge_TrackVolume0 + 1, 40, TAG_DONE);
    DoMethod(rig.mixer, MUIM_Fxforge_Load, (folder / "2.wav").c_str());
    const std::vector<Object*> clips = Clips(rig.lanes[1]);
    ASSERT_EQ(clips.size(), 16u);
    for (std::size_t p = 0; p < clips.size(); ++p) {
        EXPECT_EQ(static_cast<LONG>(Attr(clips[p], MUIA_Sound_Volume)), 40) << "clip " << p;
    }
    std::vector<UBYTE> both = first;
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_TRUE(Joined(rig.lanes[1]) == both);
    EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
}

// Bad input: a request that names the file and what is wrong with it, never a
// half-built lane, and the clips already there untouched.
TEST(FxforgeLoad, BadInputLeavesTheLaneAsItWas)
{
    Folder folder;
    const std::vector<UBYTE> good = WriteSound(folder / "good.wav", 800, 8000, 2, kWav16);
    WriteSound(folder / "mono.wav", 800, 8000, 1, kWav16);
    WriteSound(folder / "six.wav", 800, 8000, 6, kWav16);
    // Seven frames: no frame for the eighth clip.
    WriteSound(folder / "short.wav", 7, 8000, 2, kWav16);
    std::ofstream(folder / "empty.wav").close();
    std::ofstream(folder / "text.wav") << "This is not a sound at all, only some words.\n";
    {
        // A WAV cut in the middle of its header.
        WriteSound(folder / "whole.wav", 800, 8000, 2, kWav16);
        std::ifstream in(folder / "whole.wav", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(folder / "cut.wav", std::ios::binary) << bytes.substr(0, 30);
        std::ofstream(folder / "broken.ogg", std::ios::binary) << "OggS" << bytes.substr(4, 200);
    }
    std::filesystem::create_directory(folder / "folder.wav");
    ASSERT_EQ(mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
    const struct {
        const char* file;
        const char* request; // what the request says after the file's name
    } cases[] = {
        {"mono.wav", "Only stereo files can be processed !"},
        {"six.wav", "Only stereo files can be processed !"},
        {"short.wav", "is too short to be cut into eight clips !"},
        {"empty.wav", "is empty !"},
        {"text.wav", "is not a sound file that can be read !"},
        {"cut.wav", "is not a sound file that can be read !"},
        {"broken.ogg", "is not a sound file that can be read !"},
        {"folder.wav", "cannot be read: it is a folder !"},
        {"fifo.wav", "cannot be read: it is not a plain file !"},
        {"missing.wav", "cannot be read: there is no such file or folder !"},
    };
    MixerRig rig;
    rig.TrackOn(2);
    ExpectRequests();
    DoMethod(rig.mixer, MUIM_Fxforge_Load, (folder / "good.wav").c_str());
    const std::vector<Object*> before = Clips(rig.lanes[2]);
    ASSERT_EQ(before.size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ExpectRequests();
        DoMethod(rig.mixer, MUIM_Fxforge_Load, (folder / c.file).c_str());
        EXPECT_EQ(RequestsShown(), 1u);
        const std::string shown = LastRequest();
        EXPECT_NE(shown.find(c.request), std::string::npos) << shown;
        if (std::strncmp(c.request, "Only", 4) != 0) {
            EXPECT_EQ(shown.rfind((folder / c.file).string() + "\n", 0), 0u) << shown;
        }
        EXPECT_EQ(Clips(rig.lanes[2]), before);
        EXPECT_TRUE(Joined(rig.lanes[2]) == good);
    }
}

// Memory that runs out while the clips take their copies of the sound: all eight go
// onto the track or none, and the load is told like any other that fails.
TEST(FxforgeLoad, ClipsThatCannotTakeTheirSoundLeaveTheLaneAsItWas)
{
    // Takes the refusal back whatever the test's end.
    struct Refusal {
        explicit Refusal(std::size_t from) { ExecRefusePooledFrom(from); }
        ~Refusal() { ExecRefusePooledFrom(0); }
    };
    Folder folder;
    const std::vector<UBYTE> good = WriteSound(folder / "good.wav", 800, 8000, 2, kWav16);
    // 44,107 frames: seven clips of 22,052 bytes and a last one of 22,064. A clip's
    // other blocks (its name, help text and tile) are far smaller.
    const auto path = folder / "large.wav";
    WriteSound(path, 44107, 44100, 2, kWav16);
    const struct {
        const char* name;
        std::size_t refusedFrom;
    } cases[] = {
        {"no clip gets its copy", 22052},
        {"only the last clip does not", 22060},
    };
    MixerRig rig;
    rig.TrackOn(3);
    ExpectRequests();
    DoMethod(rig.mixer, MUIM_Fxforge_Load, (folder / "good.wav").c_str());
    const std::vector<Object*> before = Clips(rig.lanes[3]);
    ASSERT_EQ(before.size(), 8u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRequests();
        DebugCaptureStart();
        {
            const Refusal refusal(c.refusedFrom);
            DoMethod(rig.mixer, MUIM_Fxforge_Load, path.c_str());
        }
        const std::string printed = DebugCaptureTake();
        DebugCaptureStop();
        EXPECT_EQ(Clips(rig.lanes[3]), before);
        EXPECT_TRUE(Joined(rig.lanes[3]) == good);
        EXPECT_EQ(RequestsShown(), 1u);
        EXPECT_EQ(LastRequest(),
                  path.string() + "\ncannot be loaded: there is not enough memory !");
        EXPECT_NE(printed.find("Sound not loaded: " + path.string() +
                               " cannot be loaded: there is not enough memory\n"),
                  std::string::npos)
            << printed;
    }
    // With memory back, the same file loads whole.
    ExpectRequests();
    DoMethod(rig.mixer, MUIM_Fxforge_Load, path.c_str());
    EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
    EXPECT_EQ(Clips(rig.lanes[3]).size(), 16u);
}

TEST(FxforgeLoad, NoTrackOnIsSaid)
{
    MixerRig rig;
    Folder folder;
    WriteSound(folder / "good.wav", 800, 8000, 2, kWav16);
    ExpectRequests();
    DoMethod(rig.mixer, MUIM_Fxforge_Load, (folder / "good.wav").c_str());
    EXPECT_EQ(RequestsShown(), 1u);
    EXPECT_EQ(LastRequest(), "You have not selected a music track!");
    for (Object* lane : rig.lanes) {
        EXPECT_TRUE(Clips(lane).empty());
    }
}

// "Add": the requester answered as a user would; a cancel loads nothing and keeps
// the drawer the requester opens in next.
TEST(FxforgeLoad, AddAsksForAFile)
{
    MixerRig rig;
    Folder folder;
    const std::vector<UBYTE> pcm = WriteSound(folder / "chosen.wav", 800, 8000, 2, kWav16);
    rig.TrackOn(5);
    ExpectRequests();
    MuiTestQueueAnswer("file", 1, (folder / "chosen.wav").c_str());
    DoMethod(rig.mixer, MUIM_Fxforge_AddFile);
    EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
    EXPECT_TRUE(Joined(rig.lanes[5]) == pcm);
    MuiTestQueueAnswer("file", 0, "");
    DoMethod(rig.mixer, MUIM_Fxforge_AddFile);
    EXPECT_EQ(Clips(rig.lanes[5]).size(), 8u);
    EXPECT_EQ(MuiTestShownCount("file"), 2u);
    // A choice too long for the requester's 150 bytes is refused whole, never cut.
    const std::string longPath = "/tmp/" + std::string(160, 'd') + "/chosen.wav";
    MuiTestQueueAnswer("file", 1, longPath.c_str());
    DoMethod(rig.mixer, MUIM_Fxforge_AddFile);
    EXPECT_EQ(RequestsShown(), 1u);
    EXPECT_EQ(LastRequest(), "The file name is too long !");
    EXPECT_EQ(Clips(rig.lanes[5]).size(), 8u);
}

// Only the first icon of a drop loads; a path too long for the buffer is refused whole.
TEST(FxforgeLoad, DropsLoadTheirFirstFile)
{
    MixerRig rig;
    Folder folder;
    std::vector<std::string> paths;
    std::vector<UBYTE> first;
    for (int i = 0; i < 100; ++i) {
        const auto path = folder / ("drop" + std::to_string(i) + ".wav");
        const std::vector<UBYTE> pcm = WriteSound(path, 800 + i, 8000, 2, kWav16);
        if (i == 0) {
            first = pcm;
        }
        paths.push_back(path.string());
    }
    std::vector<const char*> names;
    for (const std::string& path : paths) {
        names.push_back(path.c_str());
    }
    rig.TrackOn(7);
    ExpectRequests();
    ASSERT_TRUE(MuiTestDropFiles(rig.window, names.data(), static_cast<ULONG>(names.size())));
    rig.Serve();
    EXPECT_EQ(RequestsShown(), 0u) << LastRequest();
    EXPECT_TRUE(Joined(rig.lanes[7]) == first);

    // A name that makes the path longer than the 250 bytes a dropped path may have.
    const auto deep = folder / std::string(200, 'd');
    std::filesystem::create_directory(deep);
    const auto longPath = deep / (std::string(60, 'n') + ".wav");
    WriteSound(longPath, 800, 8000, 2, kWav16);
    const char* longName = longPath.c_str();
    ExpectRequests();
    ASSERT_TRUE(MuiTestDropFiles(rig.window, &longName, 1));
    rig.Serve();
    EXPECT_EQ(RequestsShown(), 1u);
    EXPECT_EQ(LastRequest(), std::string(60, 'n') + ".wav\nhas too long a name !");
    EXPECT_EQ(Clips(rig.lanes[7]).size(), 8u);
}

} // namespace
} // namespace fxtest
