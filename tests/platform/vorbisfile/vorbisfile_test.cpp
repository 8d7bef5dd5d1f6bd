// vorbisfile.library: VorbisOpenPath opens a plain Ogg Vorbis file by its AmigaDOS path
// for libvorbisfile's own calls, and refuses, without reading or waiting, whatever is
// not one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <dos/dos.h>
#include <exec/exec.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <support/sound_file.h>
#include <support/temp_folder.h>
#include <sys/stat.h>
#include <vector>
#include <vorbisfile/vorbisfile.h>

namespace {

// The rate and channel count the tone is written with, which the opened file must report back.
constexpr int kRate = 22050;
constexpr int kChannels = 2;
// Half a second: 22050 / 2 = 11025 frames.
constexpr int kFrames = kRate / 2;

// A 440 Hz tone at half scale on both channels.
std::vector<std::int16_t> Tone()
{
    std::vector<std::int16_t> samples;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto value =
            static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 440 * frame / kRate));
        // The same sample goes to every channel, interleaved frame by frame.
        samples.insert(samples.end(), kChannels, value);
    }
    return samples;
}

// How many file descriptors the process holds.
int OpenDescriptors()
{
    int count = 0;
    // Counts the entries of /proc/self/fd; the iterator's own descriptor is among them, alike in
    // every call, so two counts can still be compared.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

class Vorbisfile : public ::testing::Test {
protected:
    void SetUp() override
    {
        base_ = OpenLibrary(VorbisfileName, 0);
        ASSERT_NE(base_, nullptr);
        // PROGDIR: now resolves to the temporary folder, which is where the tests write their
        // files.
        SetProgramDrawer(folder_.Path().c_str());
    }
    void TearDown() override
    {
        // Reset before the library is closed, so no later test finds this folder as its program
        // drawer.
        SetProgramDrawer(nullptr);
        // SetUp's assertion may have stopped before the library was opened.
        if (base_ != nullptr) {
            CloseLibrary(base_);
        }
    }

    testsupport::TempFolder folder_;
    Library* base_ = nullptr;
};

TEST_F(Vorbisfile, OpensAFileByItsAmigaDosPathForLibvorbisfile)
{
    ASSERT_TRUE(testsupport::WriteSoundFile(folder_ / "tone.ogg", Tone(), kRate, kChannels,
                                            SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    OggVorbis_File file{};
    // On success the record is ready for libvorbisfile's ov_ calls, which the rest of the test
    // uses directly.
    ASSERT_EQ(VorbisOpenPath(base_, "PROGDIR:tone.ogg", &file), 0);
    const vorbis_info* info = ov_info(&file, -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->channels, kChannels);
    EXPECT_EQ(info->rate, kRate);
    // The total must equal the 11025 frames written, so nothing is lost or padded.
    EXPECT_EQ(ov_pcm_total(&file, -1), kFrames);

    // The whole tone decodes, at about its level.
    char buffer[4096];
    long bytes = 0;
    int peak = 0;
    int section = 0;
    // Asks for little-endian, 2-byte, signed samples; the loop ends at 0 (end of stream) or a
    // negative error.
    for (long got; (got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section)) > 0;) {
        // `i + 1 < got` keeps a trailing odd byte from being read as half a sample.
        for (long i = 0; i + 1 < got; i += 2) {
            std::int16_t sample = 0;
            std::memcpy(&sample, buffer + i, 2);
            peak = std::max(peak, std::abs(int{sample}));
        }
        bytes += got;
    }
    // 11025 frames * 2 channels * 2 bytes = 44100 bytes.
    EXPECT_EQ(bytes, long{kFrames} * kChannels * 2);
    // Vorbis is lossy, so the peak may stray up to 10% from the written 16000.
    EXPECT_NEAR(peak, 16000, 1600);
    EXPECT_EQ(ov_clear(&file), 0);
}

TEST_F(Vorbisfile, RefusesWhatIsNotAPlainOggVorbisFileAndKeepsNoDescriptor)
{
    const std::string folder = folder_.Path();
    ASSERT_TRUE(testsupport::WriteSoundFile(folder_ / "tone.wav", Tone(), kRate, kChannels));
    // The flush leaves a file of zero bytes.
    std::ofstream(folder_ / "empty.ogg").flush();
    std::ofstream(folder_ / "text.ogg") << "OggS is where an Ogg page begins; this is none.";
    ASSERT_EQ(mkfifo((folder + "/pipe.ogg").c_str(), 0600), 0);
    std::filesystem::create_directory(folder_ / "drawer.ogg");
    // A name of 5000 characters, beyond any path length the system accepts.
    const std::string tooLong = folder + "/" + std::string(5000, 'x') + ".ogg";

    struct Case {
        const char* name;
        std::string path;
        int result;
    };
    // A FIFO without a writer would block a plain open, and /dev/zero would be read
    // without end: both are refused before anything reads them.
    const Case cases[] = {
        {"a missing file", "PROGDIR:missing.ogg", OV_EREAD},
        {"a drawer", "PROGDIR:drawer.ogg", OV_EREAD},
        {"a FIFO with no writer", "PROGDIR:pipe.ogg", OV_EREAD},
        {"a device", "/dev/zero", OV_EREAD},
        {"a path longer than any", tooLong, OV_EREAD},
        {"a WAV file", "PROGDIR:tone.wav", OV_ENOTVORBIS},
        {"an empty file", "PROGDIR:empty.ogg", OV_ENOTVORBIS},
        {"text", "PROGDIR:text.ogg", OV_ENOTVORBIS},
    };
    // Taken before the cases so that a descriptor left behind by any refused open shows up as a
    // difference.
    const int before = OpenDescriptors();
    for (const Case& c : cases) {
        // A fresh zeroed record each time; none of them is cleared afterwards, so a refusal must
        // leave nothing of its own open.
        OggVorbis_File file{};
        EXPECT_EQ(VorbisOpenPath(base_, c.path.c_str(), &file), c.result) << c.name;
    }
    EXPECT_EQ(OpenDescriptors(), before) << "a refused file is closed again";
}

TEST_F(Vorbisfile, RefusesMissingArguments)
{
    // No tone.ogg exists in this test's folder, so an OV_EFAULT rather than an OV_EREAD shows that
    // each argument is checked before the path is looked at.
    OggVorbis_File file{};
    EXPECT_EQ(VorbisOpenPath(nullptr, "PROGDIR:tone.ogg", &file), OV_EFAULT) << "no library";
    EXPECT_EQ(VorbisOpenPath(base_, nullptr, &file), OV_EFAULT) << "no path";
    EXPECT_EQ(VorbisOpenPath(base_, "PROGDIR:tone.ogg", nullptr), OV_EFAULT) << "no record";
}

} // namespace
