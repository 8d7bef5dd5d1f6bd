// The decoder: the formats it opens and what it reports and delivers for them, the
// ones it leaves to others, and damaged or outsized files.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <support/file_bytes.h>
#include <support/media_test.h>
#include <support/moving_tone.h>
#include <support/pcm.h>
#include <support/temp_folder.h>
#include <unistd.h>

// libsndfile's open as the decoder calls it, counted on its way to the library.
std::atomic<int> g_sndfileOpens{0};

// Defined in the test binary, this sf_open_fd is found ahead of libsndfile's; it looks up the next
// definition once through dlsym(RTLD_NEXT), counts the call, and passes every argument through
// unchanged.
extern "C" SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor)
{
    using Open = SNDFILE* (*)(int, int, SF_INFO*, int);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "sf_open_fd"));
    ++g_sndfileOpens;
    return next(fd, mode, info, closeDescriptor);
}

namespace {

using testsupport::ReadFileBytes;
using testsupport::TempFolder;
using testsupport::WriteFileBytes;

using mediatest::PortAttr;
using mediatest::Sine;

// Put in the error slot before a call, so a success that writes nothing there can be told apart
// from one that does.
constexpr LONG SENTINEL = 0x5EED;

// Every test decoder reads through file.stream and asks for 16-bit integer samples; only
// RefusesBadRequests builds some with other tags.
Object* Decoder(const std::string& path, LONG* error)
{
    return ReggaeNewDecoder(RGA_StreamClass, "file.stream", RGA_StreamPath, path.c_str(),
                            RGA_DecoderOption, 1, RGA_DecoderLevel, 2, RGA_ErrorSlot, error,
                            RGA_DecodeFormat, RGF_AudioInt16);
}

// The whole file pulled at once, as the callers do, as host-order samples.
std::vector<std::int16_t> PullWhole(Object* decoder)
{
    const auto frames = PortAttr<UQUAD>(decoder, 0, RGA_Frames);
    const auto channels = PortAttr<ULONG>(decoder, 0, RGA_Channels);
    // Two bytes per 16-bit sample, so 11025 stereo frames ask for 44100 bytes; got may be fewer,
    // and only those bytes are converted.
    const auto total = ULONG(frames * channels * 2);
    auto* buffer = static_cast<UBYTE*>(ReggaeAllocBuffer(total));
    const auto got = ULONG(DoMethod(decoder, RGM_Pull, 0, buffer, total));
    std::vector<std::int16_t> samples = testsupport::HostSamples(buffer, got);
    ReggaeFreeBuffer(buffer);
    return samples;
}

bool HaveLame()
{
    // command -v exits with 0 only when the shell finds lame.
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

bool Lame(const std::string& wav, const std::string& mp3)
{
    // A constant 192 kbit/s encode of the WAV.
    const std::string command = "lame --quiet -b 192 '" + wav + "' '" + mp3 + "'";
    return std::system(command.c_str()) == 0;
}

std::uint64_t FileSize(const std::string& path)
{
    // Opened at its end, so the read position is the file's length in bytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return std::uint64_t(in.tellg());
}

// Each test gets its own temporary folder, removed with the fixture.
class Decoding : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(Decoding, OpensPcmFilesAndDeliversTheirSamples)
{
    struct Case {
        const char* name;
        int format;
        int rate;
        int channels;
        const char* formatName;
        int tolerance; // per sample, in 16-bit steps
    };
    // An 8-bit sample has 256 steps where a 16-bit one has 65536, so one 8-bit step spans 256
    // 16-bit steps, the 8-bit case's tolerance; every other case must match exactly.
    const Case cases[] = {
        {"WAV 16-bit stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, "WAVE", 0},
        {"WAV 24-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, "WAVE", 0},
        {"WAV 8-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, "WAVE", 256},
        {"WAV float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2, "WAVE", 0},
        {"WAVE_FORMAT_EXTENSIBLE 6 channels", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 6, "WAVE",
         0},
        {"AIFF 16-bit stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100, 2, "AIFF", 0},
        {"AIFF-C little-endian", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 32000, 2,
         "AIFF", 0},
        {"WAV big-endian (RIFX)", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 44100, 2,
         "WAVE", 0},
    };
    for (const Case& c : cases) {
        // The same name without an extension is rewritten for each case, so the format has to be
        // recognized from the contents.
        const std::string path = folder_ / "sound";
        // A quarter second: 44100 Hz gives 11025 frames, 8000 Hz gives 2000.
        const int frames = c.rate / 4;
        const auto samples = Sine(440.0, c.rate, c.channels, frames);
        ASSERT_TRUE(testsupport::WriteSoundFile(path, samples, c.rate, c.channels, c.format))
            << c.name;
        LONG error = SENTINEL;
        Object* decoder = Decoder(path, &error);
        ASSERT_NE(decoder, nullptr) << c.name << ": " << ReggaeErrorText(error);
        EXPECT_EQ(error, SENTINEL) << c.name << ": a success leaves the slot alone";
        EXPECT_EQ(PortAttr<UQUAD>(decoder, 0, RGA_Frames), UQUAD(frames)) << c.name;
        EXPECT_EQ(PortAttr<ULONG>(decoder, 0, RGA_Rate), ULONG(c.rate)) << c.name;
        EXPECT_EQ(PortAttr<ULONG>(decoder, 0, RGA_Channels), ULONG(c.channels)) << c.name;
        // Sixteen bits is expected for every case, the 8-bit, 24-bit and float sources included.
        EXPECT_EQ(PortAttr<ULONG>(decoder, 0, RGA_Bits), 16u) << c.name;
        EXPECT_STREQ(PortAttr<CONST_STRPTR>(decoder, 0, RGA_FormatName), c.formatName) << c.name;
        // The stream size is the file's size on disk, header included.
        EXPECT_EQ(PortAttr<UQUAD>(decoder, 0, RGA_StreamSize), FileSize(path)) << c.name;
        const auto decoded = PullWhole(decoder);
        ASSERT_EQ(decoded.size(), samples.size()) << c.name;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // An ASSERT inside the loop ends the whole test at the first bad sample, so the
            // remaining cases are not run.
            ASSERT_NEAR(decoded[i], samples[i], c.tolerance) << c.name << ", sample " << i;
        }
        // The LONG serves as a four-byte buffer; a pull after the last sample delivers nothing.
        EXPECT_EQ(DoMethod(decoder, RGM_Pull, 0, &error, 4), 0u) << c.name << ": past the end";
        DisposeObject(decoder);
    }
}

TEST_F(Decoding, FloatSamplesOutOfRangeOrNotANumberAreClippedOrSilent)
{
    const std::string path = folder_ / "damaged.wav";
    const float written[] = {std::nanf(""), 2.0f, -2.0f, INFINITY, -INFINITY, 0.5f};
    // NaN becomes silence, ±2.0 and ±infinity clip to the 16-bit limits, and 0.5 scales by 32768
    // to 16384.
    const std::int16_t wanted[] = {0, 32767, -32768, 32767, -32768, 16384};
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // Mono, so the six frames are six samples.
    sf_writef_float(file, written, sf_count_t(std::size(written)));
    sf_close(file);
    LONG error = 0;
    Object* decoder = Decoder(path, &error);
    ASSERT_NE(decoder, nullptr) << ReggaeErrorText(error);
    const auto decoded = PullWhole(decoder);
    DisposeObject(decoder);
    ASSERT_EQ(decoded.size(), std::size(wanted));
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i], wanted[i]) << "sample " << i;
    }
}

TEST_F(Decoding, OpensMp3Files)
{
    if (!HaveLame()) {
        GTEST_SKIP() << "the lame tool is not installed";
    }
    struct Case {
        const char* name;
        int rate;
        int channels;
    };
    for (const Case& c : {Case{"44100 Hz stereo", 44100, 2}, Case{"48000 Hz mono", 48000, 1}}) {
        // One second of sound.
        const int frames = c.rate;
        const auto samples = Sine(440.0, c.rate, c.channels, frames);
        const std::string wav = folder_ / "source.wav";
        const std::string mp3 = folder_ / "sound.mp3";
        ASSERT_TRUE(testsupport::WriteSoundFile(wav, samples, c.rate, c.channels,
                                                SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        ASSERT_TRUE(Lame(wav, mp3)) << c.name;
        LONG error = SENTINEL;
        Object* decoder = Decoder(mp3, &error);
        ASSERT_NE(decoder, nullptr) << c.name << ": " << ReggaeErrorText(error);
        EXPECT_STREQ(PortAttr<CONST_STRPTR>(decoder, 0, RGA_FormatName), "MP3") << c.name;
        EXPECT_EQ(PortAttr<ULONG>(decoder, 0, RGA_Rate), ULONG(c.rate)) << c.name;
        EXPECT_EQ(PortAttr<ULONG>(decoder, 0, RGA_Channels), ULONG(c.channels)) << c.name;
        EXPECT_EQ(PortAttr<ULONG>(decoder, 0, RGA_Bits), 16u) << c.name;
        EXPECT_EQ(PortAttr<UQUAD>(decoder, 0, RGA_StreamSize), FileSize(mp3)) << c.name;
        const auto frameCount = PortAttr<UQUAD>(decoder, 0, RGA_Frames);
        // An MP3 frame holds 1152 samples per channel, so the count may differ from the source by
        // up to one such frame.
        EXPECT_NEAR(double(frameCount), double(frames), 1152.0) << c.name;
        const auto decoded = PullWhole(decoder);
        // Whatever the count, the pull must deliver exactly that many frames of samples.
        EXPECT_EQ(decoded.size(), frameCount * c.channels) << c.name << ": the reported length";
        // Lossy: the decoded tone stays close to the original, sample by sample.
        const std::size_t n = std::min(decoded.size(), samples.size());
        // Summed over the shorter length only, since the decoded length may differ from the
        // source.
        double error2 = 0.0;
        double signal2 = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            error2 += std::pow(double(decoded[i]) - samples[i], 2.0);
            signal2 += std::pow(double(samples[i]), 2.0);
        }
        // The root of error energy over signal energy: 0.05 allows an RMS error of 5% of the
        // tone's RMS level.
        EXPECT_LT(std::sqrt(error2 / signal2), 0.05) << c.name << ": relative error";
        DisposeObject(decoder);
    }
}

TEST_F(Decoding, PiecesOfAnyLengthJoinToTheWhole)
{
    const std::string path = folder_ / "sound.wav";
    // 5000 stereo frames are 10000 samples, 20000 bytes.
    const auto samples = Sine(300.0, 44100, 2, 5000);
    ASSERT_TRUE(
        testsupport::WriteSoundFile(path, samples, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    LONG error = 0;
    Object* decoder = Decoder(path, &error);
    ASSERT_NE(decoder, nullptr);
    std::vector<UBYTE> joined;
    // An odd length that is no multiple of the 4-byte frame, so pieces end inside a sample: 19
    // full pieces of 1001 bytes, then 981.
    UBYTE piece[1001];
    for (ULONG got; (got = ULONG(DoMethod(decoder, RGM_Pull, 0, piece, sizeof piece))) > 0;) {
        joined.insert(joined.end(), piece, piece + got);
        UQUAD position = 0;
        // The position is the count of bytes delivered so far, checked after every piece.
        ASSERT_TRUE(DoMethod(decoder, RGM_Position, 0, &position));
        ASSERT_EQ(position, joined.size());
    }
    ASSERT_EQ(joined.size(), samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The pulled bytes are big-endian samples.
        ASSERT_EQ(soundcheck::BigEndian16(&joined[2 * i]), samples[i]) << "sample " << i;
    }
    DisposeObject(decoder);
}

// A WAV header of our own making, for files no library would write.
std::vector<UBYTE> WavHeader(ULONG channels, ULONG rate, ULONG bits, ULONG dataBytes)
{
    // All fields little-endian, making the usual 44-byte header: for 2 channels, 44100 Hz and 16
    // bits the byte rate is 176400 and each frame 4 bytes.
    std::vector<UBYTE> h;
    auto put32 = [&](ULONG v) {
        for (int i = 0; i < 4; ++i) {
            h.push_back(UBYTE(v >> (8 * i)));
        }
    };
    auto put16 = [&](ULONG v) {
        h.push_back(UBYTE(v));
        h.push_back(UBYTE(v >> 8));
    };
    auto text = [&](const char* s) {
        // Exactly four characters are copied; no terminator is written.
        for (int i = 0; i < 4; ++i) {
            h.push_back(UBYTE(s[i]));
        }
    };
    text("RIFF");
    // The RIFF size counts everything after its own field: the 36 header bytes that follow, plus
    // the data.
    put32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    // A 16-byte fmt chunk with format tag 1, plain PCM.
    put32(16);
    put16(1);
    put16(channels);
    put32(rate);
    put32(rate * channels * bits / 8);
    put16(channels * bits / 8);
    put16(bits);
    text("data");
    put32(dataBytes);
    return h;
}

// An MP3 without the header that tells its length (a variable bit rate makes any
// estimate wrong) and one cut in the middle: the frames are counted, so the pull
// delivers exactly the reported length, and all of the sound there is.
TEST_F(Decoding, Mp3LengthIsCountedNotEstimated)
{
    if (!HaveLame()) {
        GTEST_SKIP() << "the lame tool is not installed";
    }
    const int rate = 44100;
    // Six seconds, 264600 frames.
    const int frames = rate * 6;
    const std::string wav = folder_ / "source.wav";
    const std::string mp3 = folder_ / "untagged.mp3";
    ASSERT_TRUE(testsupport::WriteSoundFile(wav, Sine(440.0, rate, 2, frames), rate, 2,
                                            SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // -t leaves out the tag that tells the length, and -V 2 encodes at a variable bit rate.
    const std::string command = "lame --quiet -t -V 2 '" + wav + "' '" + mp3 + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto bytes = ReadFileBytes(mp3);
    const std::string cut = folder_ / "cut.mp3";
    // The first half of the file's bytes.
    WriteFileBytes(cut, std::vector<UBYTE>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    struct Case {
        std::string path;
        double least; // frames
        double most;
    };
    for (const Case& c :
         {Case{mp3, frames, frames + 2 * 1152.0}, Case{cut, frames * 0.4, frames * 0.6}}) {
        SCOPED_TRACE(c.path);
        LONG error = 0;
        Object* decoder = Decoder(c.path, &error);
        ASSERT_NE(decoder, nullptr) << ReggaeErrorText(error);
        const auto reported = PortAttr<UQUAD>(decoder, 0, RGA_Frames);
        EXPECT_GE(double(reported), c.least);
        EXPECT_LE(double(reported), c.most);
        // Stereo, so two samples per reported frame.
        EXPECT_EQ(PullWhole(decoder).size(), reported * 2);
        DisposeObject(decoder);
    }
}

// The file's bytes pulled as the callers pull them: the whole at once, or a long
// first pull and the rest in short ones.
std::vector<UBYTE> PullBytes(const std::string& path, bool inPieces)
{
    LONG error = 0;
    Object* decoder = Decoder(path, &error);
    if (decoder == nullptr) {
        ADD_FAILURE() << path << ": " << ReggaeErrorText(error);
        return {};
    }
    // Two bytes for every sample of every frame.
    const auto total = ULONG(PortAttr<UQUAD>(decoder, 0, RGA_Frames) *
                             PortAttr<ULONG>(decoder, 0, RGA_Channels) * 2);
    std::vector<UBYTE> bytes(total, 0xA5);
    ULONG at = 0;
    if (inPieces) {
        // The first pull asks for three quarters plus one byte, an odd count that ends inside a
        // sample: for 1000 bytes, 751 and then 249.
        at = ULONG(DoMethod(decoder, RGM_Pull, 0, bytes.data(), total / 4 * 3 + 1));
        // The rest comes in pieces of at most 4099 bytes until the buffer is full or a pull
        // delivers nothing.
        for (ULONG got;
             at < total && (got = ULONG(DoMethod(decoder, RGM_Pull, 0, bytes.data() + at,
                                                 std::min<ULONG>(4099, total - at)))) > 0;) {
            at += got;
        }
    } else {
        at = ULONG(DoMethod(decoder, RGM_Pull, 0, bytes.data(), total));
    }
    // Only the bytes delivered are kept.
    bytes.resize(at);
    DisposeObject(decoder);
    return bytes;
}

// A long MP3 is decoded in stretches on several threads, each by a handle of its own
// that seeks to its stretch: byte for byte what one handle gives from start to end,
// for constant and variable bit rates, and for a file damaged in the middle (where two
// or four stretches meet) and at its start.
TEST_F(Decoding, Mp3DecodedInStretchesIsTheWholeDecodedAtOnce)
{
    if (!HaveLame()) {
        GTEST_SKIP() << "the lame tool is not installed";
    }
    const int rate = 44100;
    // 45 seconds, 1984500 frames.
    const int frames = rate * 45;
    const std::vector<std::int16_t> samples = testsupport::MovingTone(rate, frames, 9000.0);
    const std::string wav = folder_ / "source.wav";
    ASSERT_TRUE(testsupport::WriteSoundFile(wav, samples, rate, 2));
    const std::string cbr = folder_ / "cbr.mp3";
    const std::string vbr = folder_ / "vbr.mp3";
    ASSERT_EQ(std::system(("lame --quiet -b 128 '" + wav + "' '" + cbr + "'").c_str()), 0);
    ASSERT_EQ(std::system(("lame --quiet -V 2 '" + wav + "' '" + vbr + "'").c_str()), 0);
    auto damage = [&](const std::string& from, const std::string& to, std::size_t at,
                      std::size_t length) {
        std::vector<UBYTE> bytes = ReadFileBytes(from);
        // Seeded, so the junk bytes are the same on every run.
        std::mt19937 junk(11);
        // The damage stops at the end of the file if it would run past it.
        for (std::size_t i = at; i < at + length && i < bytes.size(); ++i) {
            bytes[i] = UBYTE(junk());
        }
        WriteFileBytes(to, bytes);
    };
    const std::string middle = folder_ / "damaged-middle.mp3";
    const std::string start = folder_ / "damaged-start.mp3";
    const std::size_t cbrSize = ReadFileBytes(cbr).size();
    // 40000 junk bytes centred on the middle of the constant-rate file.
    damage(cbr, middle, cbrSize / 2 - 20000, 40000);
    // 30000 junk bytes starting 200 bytes in.
    damage(vbr, start, 200, 30000);

    for (const std::string& path : {cbr, vbr, middle, start}) {
        // One thread gives the reference decode that each split decode must match.
        ReggaeSetDecodeThreads(1);
        const std::vector<UBYTE> whole = PullBytes(path, false);
        // More than half of the source's 4 bytes per frame, at least 3969000 bytes, damaged files
        // included.
        ASSERT_GT(whole.size(), std::size_t(frames) * 4 / 2) << path;
        for (ULONG threads : {2u, 3u, 4u}) {
            for (bool inPieces : {false, true}) {
                // Names the file, thread count and pull style in any failure message.
                SCOPED_TRACE(testing::Message() << path << " on " << threads << " threads"
                                                << (inPieces ? ", in pieces" : ""));
                // Set before each PullBytes, which makes its own decoder.
                ReggaeSetDecodeThreads(threads);
                const std::vector<UBYTE> stretched = PullBytes(path, inPieces);
                // Sizes must match first, since std::mismatch reads stretched as far as whole.
                ASSERT_EQ(stretched.size(), whole.size());
                const auto differs = std::mismatch(whole.begin(), whole.end(), stretched.begin());
                EXPECT_TRUE(differs.first == whole.end())
                    << "first difference at byte " << (differs.first - whole.begin());
            }
        }
    }
    // Sets the count to 0 rather than leaving the 4 that the last loop set for later tests.
    ReggaeSetDecodeThreads(0);
}

TEST_F(Decoding, RefusesWhatItDoesNotOpenWithoutHarm)
{
    // A tenth of a second of stereo tone.
    const auto tone = Sine(440.0, 44100, 2, 4410);
    const std::string wav = folder_ / "whole.wav";
    const std::string aiff = folder_ / "whole.aiff";
    ASSERT_TRUE(testsupport::WriteSoundFile(wav, tone, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(
        testsupport::WriteSoundFile(aiff, tone, 44100, 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_16));
    // The raw bytes of both files, cut below to make damaged headers.
    const auto wavBytes = ReadFileBytes(wav);
    const auto aiffBytes = ReadFileBytes(aiff);
    // Takes the bytes by value, so each case cuts its own copy.
    auto cut = [](std::vector<UBYTE> bytes, std::size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    std::vector<UBYTE> noise(5000);
    // Seeded, so the noise is the same on every run.
    std::mt19937 random(7);
    for (UBYTE& b : noise) {
        b = UBYTE(random());
    }
    // Appends the given number of zero bytes after a header.
    auto withData = [](std::vector<UBYTE> header, std::size_t bytes) {
        header.resize(header.size() + bytes, 0);
        return header;
    };

    struct Case {
        std::string name;
        std::vector<UBYTE> bytes; // written as the file; none for the special cases
        LONG code;                // 0: any code will do
    };
    std::vector<Case> cases = {
        {"empty file", {}, RGERR_NO_DATA},
        {"WAV cut in its header", cut(wavBytes, 30), RGERR_DAMAGED_DATA},
        {"AIFF cut in its header", cut(aiffBytes, 30), RGERR_DAMAGED_DATA},
        {"noise", noise, 0},
        {"RIFF header over noise",
         [&] {
             // The first 12 bytes: "RIFF", its size and "WAVE".
             auto bytes = cut(wavBytes, 12);
             bytes.insert(bytes.end(), noise.begin(), noise.end());
             // Only the low two bytes of the RIFF size are rewritten to the new length less 8, so
             // 5012 bytes give 5004; the upper two stay as the source file had them.
             bytes[4] = UBYTE(bytes.size() - 8);
             bytes[5] = UBYTE((bytes.size() - 8) >> 8);
             return bytes;
         }(),
         0},
        {"WAV of no channels", withData(WavHeader(0, 44100, 16, 400), 400), 0},
        {"WAV of 5000 channels", withData(WavHeader(5000, 44100, 16, 40000), 40000), 0},
        {"WAV at 0 Hz", withData(WavHeader(2, 0, 16, 400), 400), 0},
        {"WAV at 4 GHz", withData(WavHeader(2, 0xFFFFFFF0, 16, 400), 400), 0},
        {"WAV without frames", WavHeader(2, 44100, 16, 0), 0},
    };
    // Each case overwrites the same file.
    for (const Case& c : cases) {
        const std::string path = folder_ / "refused.wav";
        WriteFileBytes(path, c.bytes);
        LONG error = 0;
        Object* decoder = Decoder(path, &error);
        EXPECT_EQ(decoder, nullptr) << c.name;
        DisposeObject(decoder);
        // The slot starts at 0, so any refusal must write a code there.
        EXPECT_NE(error, 0) << c.name << ": the slot tells why";
        if (c.code != 0) {
            EXPECT_EQ(error, c.code) << c.name << ": " << ReggaeErrorText(error);
        }
    }
}

TEST_F(Decoding, LeavesOtherFormatsToOtherDecoders)
{
    const auto tone = Sine(440.0, 44100, 2, 44100);
    // An Ogg file goes to the Ogg route by its signature without reaching libsndfile,
    // which loses memory on a damaged one.
    struct Case {
        const char* name;
        int format;
        int sndfileOpens;
    };
    // Each format is written under a .wav name; Ogg must be refused before libsndfile is reached,
    // FLAC and AU after exactly one libsndfile open.
    for (const Case& c : {Case{"Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0},
                          Case{"FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
                          Case{"AU", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1}}) {
        const std::string path = folder_ / "other.wav";
        ASSERT_TRUE(testsupport::WriteSoundFile(path, tone, 44100, 2, c.format)) << c.name;
        LONG error = 0;
        // The count before the call, so the difference covers this open alone.
        const int opens = g_sndfileOpens.load();
        // No decoder is made here, so none is disposed.
        EXPECT_EQ(Decoder(path, &error), nullptr) << c.name;
        EXPECT_EQ(error, RGERR_UNKNOWN_FORMAT) << c.name;
        EXPECT_EQ(g_sndfileOpens.load() - opens, c.sndfileOpens)
            << c.name << ": opened by libsndfile";
    }
}

TEST_F(Decoding, RefusesBadRequests)
{
    const std::string path = folder_ / "sound.wav";
    ASSERT_TRUE(testsupport::WriteSoundFile(path, Sine(440, 44100, 2, 100), 44100, 2,
                                            SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    struct Case {
        const char* name;
        Object* (*make)(const std::string& path, LONG* error);
        LONG code;
    };
    // Captureless lambdas, converted to plain function pointers; each ignores whichever arguments
    // its case does not need, and "no path" passes only the error slot.
    const Case cases[] = {
        {"no path", [](const std::string&, LONG* e) { return ReggaeNewDecoder(RGA_ErrorSlot, e); },
         RGERR_MISSING_ARGUMENT},
        {"another stream class",
         [](const std::string& p, LONG* e) {
             return ReggaeNewDecoder(RGA_StreamClass, "memory.stream", RGA_StreamPath, p.c_str(),
                                     RGA_ErrorSlot, e);
         },
         RGERR_UNKNOWN_FORMAT},
        {"missing file", [](const std::string& p, LONG* e) { return Decoder(p + ".gone", e); },
         RGERR_CANNOT_OPEN},
        {"a folder",
         [](const std::string& p, LONG* e) { return Decoder(p.substr(0, p.rfind('/')), e); },
         RGERR_CANNOT_OPEN},
        {"an overlong path",
         [](const std::string&, LONG* e) { return Decoder("/" + std::string(10000, 'a'), e); },
         RGERR_CANNOT_OPEN},
    };
    // The error slot starts at 0 for every case.
    for (const Case& c : cases) {
        LONG error = 0;
        Object* decoder = c.make(path, &error);
        EXPECT_EQ(decoder, nullptr) << c.name;
        EXPECT_EQ(error, c.code) << c.name << ": " << ReggaeErrorText(error);
    }
}

// A WAV whose data is mostly a hole in the file: the header is all the decoder reads.
bool SparseWav(const std::string& path, ULONG channels, ULONG bits, ULONG dataBytes)
{
    WriteFileBytes(path, WavHeader(channels, 44100, bits, dataBytes));
    const int fd = open(path.c_str(), O_WRONLY);
    // Growing the file with ftruncate to the 44-byte header plus the data length leaves the data
    // as a hole; ok is false if the open or the truncate fails, and an open descriptor is closed
    // either way.
    const bool ok = fd >= 0 && ftruncate(fd, off_t(44) + off_t(dataBytes)) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return ok;
}

TEST_F(Decoding, RefusesAFileWhoseDecodedSizeDoesNotFit32Bits)
{
    // 3 GiB of 8-bit samples decode to 6 GiB of 16-bit ones; 2 GiB of 16-bit ones
    // stay 2 GiB.
    const std::string huge = folder_ / "huge.wav";
    const std::string large = folder_ / "large.wav";
    // Both files must be made, or the test is skipped.
    if (!SparseWav(huge, 1, 8, 0xC0000000u) || !SparseWav(large, 2, 16, 0x80000000u)) {
        GTEST_SKIP() << "this file system keeps no sparse files";
    }
    LONG error = 0;
    EXPECT_EQ(Decoder(huge, &error), nullptr);
    EXPECT_EQ(error, RGERR_TOO_LARGE) << ReggaeErrorText(error);
    // The slot still holds the code from the refusal above.
    Object* decoder = Decoder(large, &error);
    ASSERT_NE(decoder, nullptr) << ReggaeErrorText(error);
    // Four bytes per stereo 16-bit frame: 2 GiB divided by 4 is 536870912 frames.
    EXPECT_EQ(PortAttr<UQUAD>(decoder, 0, RGA_Frames), UQUAD(0x80000000u / 4));
    DisposeObject(decoder);
}

} // namespace
