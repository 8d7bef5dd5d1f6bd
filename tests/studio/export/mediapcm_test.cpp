// The program's PCM functions over the media framework: the saved mix in its own
// format, the pitch filter's temporary AIFF file and its result.
#include "export_check.h"

#include <cstring>
#include <dos/dos.h>
#include <exec/exec.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <muimaster/mui.h>
#include <reggae/reggae.h>
#include <studio/export/mediapcm.h>
#include <support/file_size_limit.h>
#include <support/media_test.h>
#include <support/pcm.h>
#include <support/temp_folder.h>

namespace {

using testsupport::TempFolder;

using exportcheck::Decoded;
using mediatest::CycleOf;

class MediaPcm : public ::testing::Test {
protected:
    void SetUp() override
    {
        group_ = ReggaeFormatChoice(RGA_ChoiceAudio, 1, RGA_ChoiceWritable, 1, RGA_ChoiceOptions, 1,
                                    MUIA_Frame, MUIV_Frame_Group);
        ASSERT_NE(group_, nullptr);
    }
    void TearDown() override { MUI_DisposeObject(group_); }

    void Choose(LONG format) { SetAttrs(CycleOf(group_), MUIA_Cycle_Active, format, TAG_DONE); }

    Object* group_ = nullptr;
    TempFolder folder_;
};

using testsupport::HostSamples;

// The file declares the mix's own rate and channels and holds its samples as they are.
TEST_F(MediaPcm, SavedMixKeepsItsOwnFormat)
{
    struct Case {
        const char* name;
        LONG choice;
        int major;
        ULONG rate;
        ULONG channels;
    } cases[] = {
        {"WAVE, 48 kHz stereo", 0, SF_FORMAT_WAV, 48000, 2},
        {"AIFF, 22.05 kHz mono", 1, SF_FORMAT_AIFF, 22050, 1},
        {"WAVE, 44.1 kHz four channels", 0, SF_FORMAT_WAV, 44100, 4},
    };
    for (const Case& c : cases) {
        Choose(c.choice);
        std::vector<UBYTE> mix = exportcheck::Tones({{440.0, 0.5}}, c.rate, c.channels, 5000);
        const std::string path = folder_ / c.name; // no extension is added
        const AudioFormat format = {c.rate, c.channels, 16};
        ASSERT_TRUE(SaveMixViaReggae(path.c_str(), mix.data(), ULONG(mix.size()), format, group_))
            << c.name;
        const Decoded sound = exportcheck::DecodeSndfile(path);
        ASSERT_TRUE(sound.ok) << c.name;
        EXPECT_EQ(sound.sndfileFormat & SF_FORMAT_TYPEMASK, c.major) << c.name;
        EXPECT_EQ(sound.sndfileFormat & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16) << c.name;
        EXPECT_EQ(sound.rate, int(c.rate)) << c.name;
        EXPECT_EQ(sound.channels, int(c.channels)) << c.name;
        EXPECT_EQ(sound.samples, HostSamples(mix)) << c.name;
    }
}

// A place that takes no file: FALSE, nothing made, what was there stays.
TEST_F(MediaPcm, SaveThatCannotWriteSaysSo)
{
    std::vector<UBYTE> mix = exportcheck::Tones({{440.0, 0.5}}, 44100, 2, 1000);
    ASSERT_EQ(mkdir((folder_ / "drawer.wav").c_str(), 0700), 0);
    // Each failure leaves the reason in IoErr for the exporter to tell (0: any).
    const struct {
        const char* name;
        std::string path;
        LONG error;
    } cases[] = {{"a missing drawer", folder_ / "missing/mix.wav", ERROR_OBJECT_NOT_FOUND},
                 {"a drawer", folder_ / "drawer.wav", ERROR_OBJECT_WRONG_TYPE},
                 {"/dev/full", "/dev/full", ERROR_OBJECT_WRONG_TYPE},
                 {"/proc", "/proc/mix.wav", 0}};
    for (const auto& c : cases) {
        SetIoErr(0);
        EXPECT_FALSE(
            SaveMixViaReggae(c.path.c_str(), mix.data(), ULONG(mix.size()), {44100, 2, 16}, group_))
            << c.name;
        if (c.error != 0) {
            EXPECT_EQ(IoErr(), c.error) << c.name;
        } else {
            EXPECT_NE(IoErr(), 0) << c.name;
        }
        EXPECT_TRUE(std::filesystem::is_directory(folder_ / "drawer.wav")) << c.name;
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name;
    }
    Object* plain = MUI_NewObject(MUIC_Group, TAG_DONE);
    EXPECT_FALSE(SaveMixViaReggae((folder_ / "x.wav").c_str(), mix.data(), ULONG(mix.size()),
                                  {44100, 2, 16}, plain));
    MUI_DisposeObject(plain);

    // A full disk (a file size limit stands in for it, which stops root too): the
    // file that was there stays, and the reason is a full disk.
    const std::string kept = folder_ / "kept.wav";
    std::ofstream(kept) << "old";
    std::vector<UBYTE> longer = exportcheck::Tones({{440.0, 0.5}}, 44100, 2, 44100);
    BOOL saved = TRUE;
    LONG error = 0;
    {
        const FileSizeLimit full(20000);
        ASSERT_TRUE(full.Set());
        SetIoErr(0);
        saved = SaveMixViaReggae(kept.c_str(), longer.data(), ULONG(longer.size()), {44100, 2, 16},
                                 group_);
        error = IoErr();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, ERROR_DISK_FULL);
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
}

// A CTRL-C that reaches the program while the framework writes belongs to the main
// loop: it is still there afterwards, and the file is complete.
TEST_F(MediaPcm, ABreakDuringTheWriteIsKept)
{
    std::vector<UBYTE> mix = exportcheck::Tones({{440.0, 0.5}}, 44100, 2, 2000);
    SetSignal(0, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
    Signal(FindTask(nullptr), SIGBREAKF_CTRL_C);
    const std::string path = folder_ / "mix.wav";
    EXPECT_TRUE(
        SaveMixViaReggae(path.c_str(), mix.data(), ULONG(mix.size()), {44100, 2, 16}, group_));
    const ULONG left = SetSignal(0, SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D);
    EXPECT_EQ(left & SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
    EXPECT_EQ(left & SIGBREAKF_CTRL_D, 0u);
    EXPECT_EQ(exportcheck::DecodeSndfile(path).Frames(), 2000u);
}

// The pitch chain's input and output: "t:1.aiff" written with 16 bits, a file loaded
// whole into the result; a file that does not load leaves the result as it was.
TEST(PitchFiles, TempAiffAndLoadedResult)
{
    std::vector<UBYTE> pcm = exportcheck::Tones({{440.0, 0.5}}, 22050, 1, 3000);
    ASSERT_TRUE(WriteTempAiff(pcm.data(), ULONG(pcm.size()), {22050, 1, 16}));
    char linuxPath[1024];
    ASSERT_TRUE(ResolvePath(kTempAiffIn, linuxPath, sizeof linuxPath));
    const Decoded written = exportcheck::DecodeSndfile(linuxPath);
    EXPECT_EQ(written.sndfileFormat, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(written.rate, 22050);
    EXPECT_EQ(written.channels, 1);
    EXPECT_EQ(written.samples, HostSamples(pcm));

    APTR pool = CreatePool(MEMF_CLEAR, 1 << 16, 1 << 15);
    AudioResult result = {pool, nullptr, 0, 0};
    LoadAudioFile(kTempAiffIn, &result);
    ASSERT_NE(result.data, nullptr);
    ASSERT_EQ(result.bytes, pcm.size());
    EXPECT_EQ(std::memcmp(result.data, pcm.data(), pcm.size()), 0);

    const AudioResult before = result;
    LoadAudioFile("t:no such file.aiff", &result);
    EXPECT_EQ(result.data, before.data);
    EXPECT_EQ(result.bytes, before.bytes);
    DeletePool(pool);
}

} // namespace
