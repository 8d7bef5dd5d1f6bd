// Writing PCM through an encoder and a file.output, as the program writes its
// temporary AIFF files and saved mixes.
#include <dos/dos.h>
#include <fstream>
#include <functional>
#include <support/media_test.h>
#include <support/pcm.h>
#include <support/temp_folder.h>
#include <sys/stat.h>

namespace {

using testsupport::TempFolder;

using mediatest::Sine;
using mediatest::WaitSignals;

// Result of one run of WriteThroughChain. `started` is whether RGM_Start returned nonzero, and
// `signalled` is whether the wait ended on CTRL-D alone. Both stay false when the encoder could
// not be connected to the output, because nothing is started then.
struct Written {
    bool started = false;
    bool signalled = false;
};

// memory.stream > rawaudio.filter > encoder (guide) > file.output, started and
// awaited; every object is disposed again. `beforeStart` runs once the chain is made.
Written WriteThroughChain(const std::vector<UBYTE>& pcm, ULONG channels, ULONG rate, ULONG bits,
                          CONST_STRPTR guide, CONST_STRPTR path,
                          const std::function<void()>& beforeStart = {})
{
    Written result;
    // RGA_MemoryLength takes the length by address, so it is held in a local that lives until the
    // stream is disposed at the end of the function.
    const UQUAD length = pcm.size();
    Object* stream = NewObject(nullptr, "memory.stream", RGA_MemoryAddress, pcm.data(),
                               RGA_MemoryLength, &length);
    Object* filter = NewObject(nullptr, "rawaudio.filter", RGA_Channels, channels, RGA_Rate, rate,
                               RGA_Bits, bits, RGA_Volume, 0x10000);
    // Port 1 is the filter's output. Its format is set to 16-bit integers before the encoder is
    // built on that port.
    DoMethod(filter, RGM_SetPortAttr, 1, RGA_PortFormat, RGF_AudioInt16);
    ReggaeConnect(stream, 0, filter, 0, nullptr);
    // The encoder stands behind the filter's port 1, as the guide text describes. A refused guide
    // gives no encoder, and the connect below then fails, because a connect from nothing is
    // refused.
    Object* encoder = ReggaeEncoderFromGuide(guide, filter, 1, nullptr);
    Object* output = NewObject(nullptr, "file.output", RGA_OutputOption, 0, RGA_StreamPath, path);
    // Starting happens only once the encoder reaches the output's port 0. If the connect fails,
    // the result stays {false, false}, and the four objects are still disposed below.
    if (ReggaeConnect(encoder, 1, output, 0, nullptr)) {
        // The hook runs after the output has been made and connected but before it starts. This
        // lets a test put something at the path that the output accepted when it was made.
        if (beforeStart) {
            beforeStart();
        }
        // The end signal is asked for before RGM_Start, so an end that comes at once, even after a
        // failed start, still reaches this task.
        DoMethod(output, RGM_SignalAtEnd, FindTask(nullptr), SIGBREAKB_CTRL_D);
        result.started = DoMethod(output, RGM_Start) != 0;
        // CTRL-C is waited on as well, so a break can end the wait. Only a result of exactly
        // CTRL-D counts as the end being told.
        result.signalled = WaitSignals(SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D) == SIGBREAKF_CTRL_D;
    }
    DisposeObject(output);
    DisposeObject(encoder);
    DisposeObject(filter);
    DisposeObject(stream);
    return result;
}

// Each case writes 3000 frames of sine through the chain and reads the file back with libsndfile.
// It checks the container with 16-bit PCM, the channel count, the rate and every sample.
TEST(FileOutput, WritesTheGuidesFormatWithEverySample)
{
    TempFolder folder;
    struct Case {
        const char* name;
        const char* guide;
        int major;
        ULONG channels;
        ULONG rate;
    };
    const Case cases[] = {{"AIFF stereo", "AIFF BITS=16", SF_FORMAT_AIFF, 2, 44100},
                          {"WAVE mono", "WAVE BITS=16", SF_FORMAT_WAV, 1, 22050}};
    for (const Case& c : cases) {
        const auto samples = Sine(440.0, int(c.rate), int(c.channels), 3000);
        const std::string path = folder / "written";
        // The filter is told 16 bits and reads its bytes high byte first (0x40, 0x00 is 0x4000),
        // so the samples go in as big-endian bytes.
        const Written w = WriteThroughChain(testsupport::BigEndianPcm(samples), c.channels, c.rate,
                                            16, c.guide, path.c_str());
        EXPECT_TRUE(w.started) << c.name;
        EXPECT_TRUE(w.signalled) << c.name;
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(info.format, c.major | SF_FORMAT_PCM_16) << c.name;
        EXPECT_EQ(info.channels, int(c.channels)) << c.name;
        EXPECT_EQ(info.samplerate, int(c.rate)) << c.name;
        std::vector<std::int16_t> back(samples.size());
        // sf_read_short counts single samples across all channels, not frames. The stereo case
        // therefore asks for 6000 values.
        EXPECT_EQ(sf_read_short(file, back.data(), sf_count_t(back.size())),
                  sf_count_t(back.size()));
        sf_close(file);
        EXPECT_EQ(back, samples) << c.name;
        // Both cases use the same file name, so removing the file makes the second case write a
        // new file.
        std::remove(path.c_str());
    }
}

TEST(FileOutput, WritesSixteenBitsWhateverTheSourceWidth)
{
    TempFolder folder;
    // As signed bytes these are 64, -64, 127 and 1. Widening to 16 bits moves each up eight bits:
    // 64 × 256 = 0x4000, -64 × 256 = -0x4000, 0x7F00 and 0x100.
    const std::vector<UBYTE> eightBit = {0x40, 0xC0, 0x7F, 0x01};
    const std::string path = folder / "eight.aiff";
    EXPECT_TRUE(WriteThroughChain(eightBit, 1, 44100, 8, "AIFF BITS=16", path.c_str()).started);
    const auto sound = soundcheck::ReadSound(path);
    ASSERT_TRUE(sound.ok);
    EXPECT_EQ(sound.samples, (std::vector<std::int16_t>{0x4000, -0x4000, 0x7F00, 0x100}));
}

TEST(FileOutput, AssignedPathsAreWrittenWhereTheyPoint)
{
    const std::string name = "reggae-test-" + std::to_string(getpid()) + ".aiff";
    const std::string amigaPath = "T:" + name;
    char linuxPath[1024];
    // The assign path "T:…" is turned into the host path, so the checks below can read the file
    // with host calls.
    ASSERT_TRUE(ResolvePath(amigaPath.c_str(), linuxPath, sizeof linuxPath));
    const auto samples = Sine(440.0, 44100, 2, 100);
    EXPECT_TRUE(WriteThroughChain(testsupport::BigEndianPcm(samples), 2, 44100, 16, "AIFF BITS=16",
                                  amigaPath.c_str())
                    .started);
    // Reading back through the resolved path shows the output wrote where the assign points.
    EXPECT_EQ(soundcheck::ReadSound(linuxPath).samples, samples);
    std::remove(linuxPath);
}

// The program's own temporary files are written over in place: the same file, cut to
// its new length, whether it fits in memory at once or is written out in parts.
TEST(FileOutput, TemporaryFilesAreWrittenInPlaceToTheirNewLength)
{
    // All three cases use this one path, so each write goes over the file the case before it left.
    const std::string amigaPath = "T:reggae-inplace-" + std::to_string(getpid()) + ".aiff";
    char linuxPath[1024];
    ASSERT_TRUE(ResolvePath(amigaPath.c_str(), linuxPath, sizeof linuxPath));
    struct Case {
        const char* name;
        // The long case comes first. The 100-frame case then shrinks a file of 9,200,000 sample
        // bytes, and the 99-frame case shrinks one of 100 frames.
        int frames;
    } cases[] = {{"more than is gathered in memory", 2300000},
                 {"a short one", 100},
                 {"a second short one", 99}};
    ino_t inode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frequency differs per case, so a stale file cannot pass: 2300000 % 7 = 3 gives 443
        // Hz, 100 % 7 = 2 gives 442 Hz, and 99 % 7 = 1 gives 441 Hz.
        const auto samples = Sine(440.0 + c.frames % 7, 44100, 2, c.frames);
        EXPECT_TRUE(WriteThroughChain(testsupport::BigEndianPcm(samples), 2, 44100, 16,
                                      "AIFF BITS=16", amigaPath.c_str())
                        .started);
        const auto sound = soundcheck::ReadSound(linuxPath);
        ASSERT_TRUE(sound.ok);
        EXPECT_TRUE(sound.samples == samples);
        struct stat st {};
        ASSERT_EQ(stat(linuxPath, &st), 0);
        // An inode of 0 marks the first round. In later rounds the file must keep the inode it
        // had, which a new file renamed over the old one would not.
        if (inode != 0) {
            EXPECT_EQ(st.st_ino, inode) << "written beside and renamed";
        }
        inode = st.st_ino;
        // The samples and a header, nothing of a longer file before.
        EXPECT_GE(st.st_size, c.frames * 4);
        EXPECT_LT(st.st_size, c.frames * 4 + 1024);
        // The T: folder may hold exactly one entry, the written file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(AssignFolder("T")),
                                std::filesystem::directory_iterator()),
                  1)
            << "something was left beside it";
    }
    std::remove(linuxPath);
}

TEST(FileOutput, AStartWithoutAnEncoderWritesNothingAndStillSignals)
{
    TempFolder folder;
    const std::string path = folder / "kept.wav";
    {
        // A plain file with known text stands at the path before the output is made.
        std::ofstream earlier(path);
        earlier << "earlier";
    }
    Object* output = NewObject(nullptr, "file.output", RGA_StreamPath, path.c_str());
    ASSERT_NE(output, nullptr);
    DoMethod(output, RGM_SignalAtEnd, FindTask(nullptr), SIGBREAKB_CTRL_D);
    // With no encoder connected there is nothing to write, so the start reports 0, yet the end
    // signal below is still expected.
    EXPECT_EQ(DoMethod(output, RGM_Start), 0u);
    EXPECT_EQ(WaitSignals(SIGBREAKF_CTRL_D), SIGBREAKF_CTRL_D);
    DisposeObject(output);
    std::ifstream in(path);
    std::string text;
    in >> text;
    // The start did not empty or rewrite the earlier file.
    EXPECT_EQ(text, "earlier") << "the earlier file stays as it was";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing is left beside it";
}

// A drawer or a device at the place is never written over, even by a writer that
// may (root): the output refuses it when made, and when one is put there after the
// output was made, the start fails and leaves it and nothing else behind.
TEST(FileOutput, NeverReplacesWhatIsNotAPlainFile)
{
    struct Case {
        const char* name;
        bool (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a drawer",
         [](const std::string& path) {
             // The drawer gets a file inside it. The folder count below walks only the top level,
             // so the inside file does not add an entry there.
             return std::filesystem::create_directory(path) &&
                    static_cast<bool>(std::ofstream(path + "/inside") << "kept");
         }},
        {"a pipe", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
    };
    const auto samples = Sine(440.0, 44100, 2, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / "mix.wav";
        // First half: the drawer or pipe exists before the output is made, and creation is
        // refused.
        ASSERT_TRUE(c.make(path));
        LONG error = 0;
        Object* refused =
            NewObject(nullptr, "file.output", RGA_StreamPath, path.c_str(), RGA_ErrorSlot, &error);
        EXPECT_EQ(refused, nullptr);
        DisposeObject(refused);
        EXPECT_EQ(error, RGERR_CANNOT_WRITE) << ReggaeErrorText(error);

        // Second half: the path is empty while the output is made, so creation succeeds. The
        // drawer or pipe only appears in the hook just before the start.
        const std::string later = folder / "later.wav";
        bool made = false;
        const Written w =
            WriteThroughChain(testsupport::BigEndianPcm(samples), 2, 44100, 16, "WAVE BITS=16",
                              later.c_str(), [&] { made = c.make(later); });
        ASSERT_TRUE(made);
        EXPECT_FALSE(w.started);
        EXPECT_TRUE(w.signalled) << "the end is told also when nothing was written";
        struct stat st {};
        // lstat looks at the entry itself without following it. A non-regular mode shows it was
        // not replaced by a written file.
        ASSERT_EQ(lstat(later.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)) << "still what it was";
        // The two entries are mix.wav and later.wav, each still the drawer or pipe it was made as.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                std::filesystem::directory_iterator()),
                  2)
            << "nothing is left beside them";
    }
}

} // namespace
