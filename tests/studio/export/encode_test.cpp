// The MP3 and Ogg Vorbis encoders of the export, fed a mix directly and read back
// with decoders of their own; the chunk reader and the extension rule.
#include "export_check.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <muimaster/mui.h>
#include <studio/export/exportfile.h>
#include <studio/export/exportprocess_private.h>
#include <support/file_size_limit.h>
#include <support/temp_folder.h>
#include <vorbis/vorbisenc.h>

namespace {

using testsupport::TempFolder;

using exportcheck::Decoded;
using exportcheck::Tones;

constexpr ULONG kRate = 44100;
// Two tones whose levels the decoded file must keep.
const std::vector<std::pair<double, double>> kTones = {{440.0, 0.25}, {1000.0, 0.125}};

// Fixture for the encoder tests: each test gets its own memory pool, the vorbisfile.library base
// and a scratch folder, and Record turns a mix into the encoder's input record.
class Encoders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pool clears what it hands out; its arguments are the puddle size (1 MiB) and the
        // threshold (512 KiB) above which an allocation gets a puddle of its own.
        pool_ = CreatePool(MEMF_CLEAR, 1 << 20, 1 << 19);
        // The base is not checked here: a test that wants no library clears the record's field
        // itself, as FailuresLeaveNothingBehind does.
        vorbis_ = OpenLibrary("vorbisfile.library", 0);
        ASSERT_NE(pool_, nullptr);
    }
    void TearDown() override
    {
        CloseLibrary(vorbis_);
        DeletePool(pool_);
    }

    // Every field not set here starts zeroed, so bitrateMode, bitrate, quality and gauge default
    // to 0 or null unless a test sets them. The record borrows `mix`: the vector must outlive it
    // and must not be resized while it is used. mixBytes counts bytes, not frames; 21 stereo
    // frames of 16 bits are 84 bytes.
    ExportprocessData Record(std::vector<UBYTE>& mix, ULONG rate, ULONG channels)
    {
        ExportprocessData data{};
        data.pool = pool_;
        data.mix = mix.data();
        data.mixBytes = static_cast<ULONG>(mix.size());
        data.rate = rate;
        data.channels = channels;
        data.vorbisBase = vorbis_;
        return data;
    }

    // Nothing but `keep` is left in the folder: no temporary file, no half file.
    void ExpectOnlyFiles(const std::vector<std::string>& keep, const std::string& name)
    {
        // directory_iterator gives no set order, so both lists are sorted before they are
        // compared.
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        // A copy, because `keep` is const and must be sorted as well.
        std::vector<std::string> want = keep;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(found, want) << name;
    }

    APTR pool_ = nullptr;
    Library* vorbis_ = nullptr;
    TempFolder folder_;
};

// Each tone's level is measured on each channel and must lie within 1 dB of the level it was made
// with. For 88200 frames the window runs from frame 22050 to 66150.
void ExpectTones(const Decoded& sound, std::size_t frames, const std::string& name)
{
    // Away from the edges, where an encoder's filters settle.
    const std::size_t begin = frames / 4;
    const std::size_t end = frames * 3 / 4;
    // Mono files are checked on their one channel, stereo files on both.
    for (int c = 0; c < sound.channels; ++c) {
        for (const auto& [frequency, amplitude] : kTones) {
            EXPECT_NEAR(exportcheck::ToneLevelDb(sound, c, frequency, begin, end),
                        exportcheck::Db(amplitude), 1.0)
                << name << ": " << frequency << " Hz on channel " << c;
        }
    }
}

// Each case gives the source length, the starting position and the bytes wanted, then the expected
// result, the position after and how many bytes were copied. The result is 40 while more data
// follows and 0 once the chunk reaches or passes the end. With position 90 and 40 bytes wanted,
// only 10 bytes are copied, the position stops at 100 and 0 is returned.
TEST(ReadChunk, CopiesChunksAndMarksTheLastOne)
{
    std::vector<UBYTE> source(100);
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Source bytes run from 1 to 100, so none of them equals the 0xEE filler, and a byte that
        // was never copied or came from the wrong offset shows.
        source[i] = static_cast<UBYTE>(i + 1);
    }
    struct Case {
        const char* name;
        UQUAD length;
        UQUAD position;
        ULONG wanted;
        LONG result;
        UQUAD after;
        ULONG copied;
    } cases[] = {
        {"a chunk with more after it", 100, 10, 40, 40, 50, 40},
        {"a chunk that ends at the end", 100, 60, 40, 0, 100, 40},
        {"a chunk past the end", 100, 90, 40, 0, 100, 10},
        {"at the end", 100, 100, 40, 0, 100, 0},
        {"an empty source", 0, 0, 40, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh 64-byte buffer: whatever lies past the copied bytes must still be
        // 0xEE, so a copy that runs long is caught.
        std::vector<UBYTE> destination(64, 0xEE);
        UQUAD position = c.position;
        EXPECT_EQ(ReadChunk(source.data(), c.length, destination.data(), c.wanted, &position),
                  c.result)
            << c.name;
        EXPECT_EQ(position, c.after) << c.name;
        for (ULONG i = 0; i < destination.size(); ++i) {
            // The byte wanted at `i` is the source byte at the case's starting position plus `i`,
            // or the untouched filler.
            const UBYTE want = i < c.copied ? source[c.position + i] : 0xEE;
            ASSERT_EQ(destination[i], want) << c.name << " at " << i;
        }
    }
}

// The suffix is compared without regard to case, and only at the end of the file part.
// "song.mp3.bak" still gains ".mp3", and ".mp3" in a directory name does not count.
TEST(AddExtension, LooksAtTheFilePartsSuffixOnly)
{
    APTR pool = CreatePool(MEMF_CLEAR, 4096, 2048);
    struct Case {
        const char* name;
        const char* extension;
        const char* result;
    } cases[] = {
        {"song", ".mp3", "song.mp3"},
        {"Work:Music/song.MP3", ".mp3", "Work:Music/song.MP3"},
        {"song.mp3.bak", ".mp3", "song.mp3.bak.mp3"},
        {"/home/x.mp3/song", ".mp3", "/home/x.mp3/song.mp3"},
        {"song.ogg", ".mp3", "song.ogg.mp3"},
        {"take.Ogg", ".ogg", "take.Ogg"},
    };
    for (const Case& c : cases) {
        // The joined name comes from the pool and is never freed on its own; DeletePool below
        // releases every one of them.
        STRPTR joined = AddExtension(pool, c.name, c.extension);
        ASSERT_NE(joined, nullptr) << c.name;
        EXPECT_STREQ(joined, c.result) << c.name;
    }
    DeletePool(pool);
}

// Every bitrate mode and bitrate the export window offers; the file is MP3 of the
// mode and bitrate chosen and holds the mix, frame for frame.
TEST_F(Encoders, Mp3EveryModeAndBitrate)
{
    // Two seconds of stereo at 44.1 kHz: 88200 frames.
    constexpr ULONG frames = kRate * 2;
    std::vector<UBYTE> mix = Tones(kTones, kRate, 2, frames);
    // LAME's nearest bitrate to 280 is 256; the others are its own.
    const int cbrRates[] = {128, 192, 224, 256, 320};
    const int chosen[] = {128, 192, 224, 280, 320};
    // Mode 0 is checked as constant, 1 as average and 2 as variable bitrate, through the header
    // checks below.
    for (LONG mode = 0; mode < 3; ++mode) {
        for (LONG bitrate = 0; bitrate < 5; ++bitrate) {
            const std::string name =
                "mode " + std::to_string(mode) + " bitrate " + std::to_string(bitrate);
            // Every file name differs: mode 2 with bitrate 3 writes "m23.mp3".
            const std::string path = folder_ / ("m" + std::to_string(mode * 10 + bitrate) + ".mp3");
            ExportprocessData data = Record(mix, kRate, 2);
            data.bitrateMode = mode;
            data.bitrate = bitrate;
            data.quality = mode; // every quality index once per bitrate mode
            ASSERT_EQ(EncodeMp3(path.c_str(), &data), EXPORT_WRITTEN) << name;
            const Decoded sound = exportcheck::DecodeMp3(path);
            ASSERT_TRUE(sound.ok) << name;
            EXPECT_EQ(sound.rate, int(kRate)) << name;
            EXPECT_EQ(sound.channels, 2) << name;
            // The frame count must match exactly, so the decoded file carries no padding from the
            // encoder.
            EXPECT_EQ(sound.Frames(), frames) << name;
            ExpectTones(sound, frames, name);
            if (mode == 0) {
                EXPECT_EQ(sound.mp3Vbr, MPG123_CBR) << name;
                EXPECT_EQ(sound.mp3Bitrate, cbrRates[bitrate]) << name;
            } else if (mode == 1) {
                // The tag holds the average in one byte: 255 stands for more.
                EXPECT_EQ(sound.mp3Vbr, MPG123_ABR) << name;
                // Bitrates 280 and 320 both read back as 255, since the tag's one byte cannot hold
                // more.
                EXPECT_EQ(sound.mp3Bitrate, std::min(chosen[bitrate], 255)) << name;
            } else {
                // A variable-bitrate file only has its mode checked, since its bitrate changes
                // from frame to frame.
                EXPECT_EQ(sound.mp3Vbr, MPG123_VBR) << name;
            }
        }
    }
}

// A mono mix is encoded as mono at its own speed; the last chunk is neither repeated
// nor cut: an exact number of chunks, a short last chunk, nothing at all. MP3 chunks
// are 1152 frames, Ogg Vorbis chunks 1024.
TEST_F(Encoders, LengthsAndChannels)
{
    using Encoder = ExportOutcome (*)(CONST_STRPTR, ExportprocessData*);
    using Decoder = Decoded (*)(const std::string&);
    struct Case {
        const char* name;
        Encoder encode;
        Decoder decode;
        ULONG channels;
        ULONG rate;
        ULONG frames;
    } cases[] = {
        {"MP3 mono", EncodeMp3, exportcheck::DecodeMp3, 1, 22050, 22050},
        {"MP3 two chunks and 84 bytes", EncodeMp3, exportcheck::DecodeMp3, 2, kRate, 2 * 1152 + 21},
        {"MP3 exactly three chunks", EncodeMp3, exportcheck::DecodeMp3, 2, kRate, 3 * 1152},
        {"MP3 48 kHz", EncodeMp3, exportcheck::DecodeMp3, 2, 48000, 48000},
        {"Ogg mono", EncodeOgg, exportcheck::DecodeOgg, 1, 22050, 22050},
        {"Ogg a last chunk of 21 frames", EncodeOgg, exportcheck::DecodeOgg, 2, kRate,
         3 * 1024 + 21},
        {"Ogg exactly four chunks", EncodeOgg, exportcheck::DecodeOgg, 2, kRate, 4 * 1024},
        {"Ogg nothing", EncodeOgg, exportcheck::DecodeOgg, 2, kRate, 0},
    };
    for (const Case& c : cases) {
        // With 0 frames this makes an empty mix, which is the "Ogg nothing" case.
        std::vector<UBYTE> mix = Tones(kTones, c.rate, c.channels, c.frames);
        const std::string path = folder_ / c.name;
        ExportprocessData data = Record(mix, c.rate, c.channels);
        // Every case here uses bitrate mode 1; the tests above cover the other modes.
        data.bitrateMode = 1;
        ASSERT_EQ(c.encode(path.c_str(), &data), EXPORT_WRITTEN) << c.name;
        const Decoded sound = c.decode(path);
        ASSERT_TRUE(sound.ok) << c.name;
        EXPECT_EQ(sound.channels, int(c.channels)) << c.name;
        EXPECT_EQ(sound.rate, int(c.rate)) << c.name;
        EXPECT_EQ(sound.Frames(), c.frames) << c.name;
        // Only cases of at least 20000 frames get their tone levels checked: 22050 mono frames and
        // 48000 frames at 48 kHz qualify, while the cases of a few chunks are too short for that
        // measurement.
        if (c.frames >= 20000) {
            ExpectTones(sound, c.frames, c.name);
        }
    }
    // An empty mix must still give a file; this test only checks that the file exists, it does not
    // decode it.
    std::vector<UBYTE> empty;
    ExportprocessData data = Record(empty, kRate, 2);
    EXPECT_EQ(EncodeMp3((folder_ / "empty.mp3").c_str(), &data), EXPORT_WRITTEN);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "empty.mp3"));
}

// Constant bitrate, quality and managed bitrate; the header carries what was chosen.
TEST_F(Encoders, OggEveryModeAndBitrate)
{
    constexpr ULONG frames = kRate * 2;
    std::vector<UBYTE> mix = Tones(kTones, kRate, 2, frames);
    // Bitrates in bits per second, indexed like data.bitrate; `qualities` is indexed by
    // data.quality.
    const long bitrates[] = {128000, 192000, 224000, 280000, 320000};
    const float qualities[] = {1.0F, 0.5F, 0.1F};
    for (LONG mode = 0; mode < 3; ++mode) {
        for (LONG bitrate = 0; bitrate < 5; ++bitrate) {
            // Bitrate indices 0 to 4 give quality indices 0, 1, 2, 0, 1, so every quality is used
            // in every mode.
            const LONG quality = bitrate % 3;
            const std::string name =
                "mode " + std::to_string(mode) + " bitrate " + std::to_string(bitrate);
            const std::string path = folder_ / ("o" + std::to_string(mode * 10 + bitrate) + ".ogg");
            ExportprocessData data = Record(mix, kRate, 2);
            data.bitrateMode = mode;
            data.bitrate = bitrate;
            data.quality = quality;
            ASSERT_EQ(EncodeOgg(path.c_str(), &data), EXPORT_WRITTEN) << name;
            const Decoded sound = exportcheck::DecodeOgg(path);
            ASSERT_TRUE(sound.ok) << name;
            EXPECT_EQ(sound.rate, int(kRate)) << name;
            EXPECT_EQ(sound.channels, 2) << name;
            EXPECT_EQ(sound.Frames(), frames) << name;
            EXPECT_EQ(sound.oggEncoderTag, "Harmorel") << name;
            ExpectTones(sound, frames, name);
            // In quality mode, libvorbis itself is set up with the same quality, and the nominal
            // bitrate it reports is the one the header must carry.
            if (mode == 1) {
                // A quality set-up names the nominal bitrate of its quality.
                vorbis_info want;
                vorbis_info_init(&want);
                ASSERT_EQ(vorbis_encode_init_vbr(&want, 2, kRate, qualities[quality]), 0);
                EXPECT_EQ(sound.oggNominal, want.bitrate_nominal) << name;
                vorbis_info_clear(&want);
            } else {
                EXPECT_EQ(sound.oggNominal, bitrates[bitrate]) << name;
            }
            // Only mode 0 pins the upper and lower bounds to the chosen rate, which makes the
            // stream constant bitrate.
            if (mode == 0) {
                EXPECT_EQ(sound.oggUpper, bitrates[bitrate]) << name;
                EXPECT_EQ(sound.oggLower, bitrates[bitrate]) << name;
            }
        }
    }
}

// A file that cannot be made, a set-up the encoder refuses, a disk that fills up:
// the outcome says so, nothing is left that looks like a finished file, and a file
// that was there keeps its contents.
TEST_F(Encoders, FailuresLeaveNothingBehind)
{
    std::vector<UBYTE> mix = Tones(kTones, kRate, 2, kRate);
    const std::string kept = folder_ / "kept.mp3";
    // Two cases below encode onto this existing file and fail; it must still hold "old"
    // afterwards.
    std::ofstream(kept) << "old";
    // A directory under an .mp3 name, so no file can be made at that path.
    ASSERT_EQ(mkdir((folder_ / "drawer.mp3").c_str(), 0700), 0);
    using Encoder = ExportOutcome (*)(CONST_STRPTR, ExportprocessData*);
    struct Case {
        const char* name;
        std::string path;
        Encoder encode;
        ULONG rate;
        ULONG channels;
        ExportOutcome outcome;
    } cases[] = {
        {"MP3 into a missing drawer", folder_ / "missing/x.mp3", EncodeMp3, kRate, 2,
         EXPORT_NOT_WRITTEN},
        {"MP3 onto a drawer", folder_ / "drawer.mp3", EncodeMp3, kRate, 2, EXPORT_NOT_WRITTEN},
        {"MP3 onto /dev/full", "/dev/full", EncodeMp3, kRate, 2, EXPORT_NOT_WRITTEN},
        {"MP3 into /proc", "/proc/x.mp3", EncodeMp3, kRate, 2, EXPORT_NOT_WRITTEN},
        {"MP3 of three channels", kept, EncodeMp3, kRate, 3, EXPORT_ENCODER},
        {"Ogg onto /dev/full", "/dev/full", EncodeOgg, kRate, 2, EXPORT_NOT_WRITTEN},
        {"Ogg into a missing drawer", folder_ / "missing/x.ogg", EncodeOgg, kRate, 2,
         EXPORT_NOT_WRITTEN},
        {"Ogg at 320 kbit/s of 8 kHz", kept, EncodeOgg, 8000, 2, EXPORT_ENCODER},
    };
    for (const Case& c : cases) {
        ExportprocessData data = Record(mix, c.rate, c.channels);
        // Index 4 is 320 kbit/s for every case, which is a set-up the Ogg encoder refuses at 8
        // kHz.
        data.bitrate = 4;
        EXPECT_EQ(c.encode(c.path.c_str(), &data), c.outcome) << c.name;
        // After each failure, only the two entries that were there before may remain.
        ExpectOnlyFiles({"kept.mp3", "drawer.mp3"}, c.name);
        // /dev/full must still be the device and not a file put in its place.
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << c.name;
    }
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");

    // A record with no vorbisfile base must fail as EXPORT_NO_LIBRARY and create nothing.
    ExportprocessData data = Record(mix, kRate, 2);
    data.vorbisBase = nullptr;
    EXPECT_EQ(EncodeOgg((folder_ / "x.ogg").c_str(), &data), EXPORT_NO_LIBRARY);
    ExpectOnlyFiles({"kept.mp3", "drawer.mp3"}, "without vorbisfile.library");
}

// Links planted at names the file could have while it is written, dangling or leading
// to a file, stay as they are: the export writes nothing through them and is a plain
// file of its own.
TEST_F(Encoders, LinksAtTheTemporaryNamesAreLeftAlone)
{
    std::vector<UBYTE> mix = Tones(kTones, kRate, 2, kRate / 2);
    const std::filesystem::path target = folder_ / "target";
    std::ofstream(target) << "kept";
    using Encoder = ExportOutcome (*)(CONST_STRPTR, ExportprocessData*);
    using Decoder = Decoded (*)(const std::string&);
    const struct {
        const char* name;
        std::string path;
        Encoder encode;
        Decoder decode;
    } cases[] = {
        {"MP3", folder_ / "song.mp3", EncodeMp3, exportcheck::DecodeMp3},
        {"Ogg", folder_ / "song.ogg", EncodeOgg, exportcheck::DecodeOgg},
    };
    // The process id is part of two of the planted names.
    const std::string pid = std::to_string(getpid());
    for (const auto& c : cases) {
        // The names the export once took, and the first ones of this process.
        const std::string planted[] = {c.path + ".part", c.path + ".part1",
                                       c.path + ".part" + pid + "-0",
                                       c.path + ".part" + pid + "-1"};
        // Even entries dangle into the folder ("nowhere0", "nowhere2"); odd entries point at
        // `target`.
        for (std::size_t i = 0; i < std::size(planted); ++i) {
            const std::filesystem::path to =
                i % 2 == 0 ? folder_ / ("nowhere" + std::to_string(i)) : target;
            std::filesystem::create_symlink(to, planted[i]);
        }
        ExportprocessData data = Record(mix, kRate, 2);
        EXPECT_EQ(c.encode(c.path.c_str(), &data), EXPORT_WRITTEN) << c.name;
        // symlink_status does not follow links, so a link left at the final name would fail this
        // check.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(c.path)))
            << c.name;
        EXPECT_TRUE(c.decode(c.path).ok) << c.name;
        for (std::size_t i = 0; i < std::size(planted); ++i) {
            EXPECT_TRUE(std::filesystem::is_symlink(planted[i])) << c.name << ": " << planted[i];
            // A file at any "nowhere" name would mean the export wrote through a dangling link.
            EXPECT_FALSE(std::filesystem::exists(folder_ / ("nowhere" + std::to_string(i))))
                << c.name << ": written through " << planted[i];
        }
        std::ifstream in(target);
        std::string text;
        in >> text;
        EXPECT_EQ(text, "kept") << c.name;
        // The links are removed so that the next case starts from a folder without them.
        for (const std::string& link : planted) {
            std::filesystem::remove(link);
        }
    }
}

TEST_F(Encoders, AFullDiskIsAFailure)
{
    // Four seconds of stereo is 705600 bytes of PCM, far more than the 20000-byte limit set below.
    std::vector<UBYTE> mix = Tones(kTones, kRate, 2, kRate * 4);
    const std::string kept = folder_ / "kept.mp3";
    std::ofstream(kept) << "old";
    ExportprocessData mp3 = Record(mix, kRate, 2);
    ExportprocessData ogg = Record(mix, kRate, 2);
    ExportOutcome mp3Outcome = EXPORT_WRITTEN;
    ExportOutcome oggOutcome = EXPORT_WRITTEN;
    LONG mp3Error = 0;
    LONG oggError = 0;
    {
        const FileSizeLimit full(20000);
        ASSERT_TRUE(full.Set());
        // The error is cleared before each encode, so what IoErr reports afterwards comes from
        // that encoder alone.
        SetIoErr(0);
        mp3Outcome = EncodeMp3(kept.c_str(), &mp3);
        mp3Error = IoErr();
        SetIoErr(0);
        oggOutcome = EncodeOgg((folder_ / "new.ogg").c_str(), &ogg);
        oggError = IoErr();
    }
    EXPECT_EQ(mp3Outcome, EXPORT_NOT_WRITTEN);
    EXPECT_EQ(oggOutcome, EXPORT_NOT_WRITTEN);
    // The reason is left for the exporter to tell.
    EXPECT_EQ(mp3Error, ERROR_DISK_FULL);
    EXPECT_EQ(oggError, ERROR_DISK_FULL);
    // Neither encode may leave a partial file, and kept.mp3 must keep its old contents.
    ExpectOnlyFiles({"kept.mp3"}, "a full disk");
    std::ifstream in(kept);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
}

} // namespace

namespace {

// Reads one attribute from the gauge; the result stays 0 if GetAttr leaves it unset.
IPTR GaugeAttr(Object* gauge, Tag attr)
{
    IPTR value = 0;
    GetAttr(attr, gauge, &value);
    return value;
}

// Hook function: h_Data points at the test's counter, which goes up by one for each call.
IPTR CountSet(Hook* hook, APTR, APTR)
{
    ++*static_cast<int*>(hook->h_Data);
    return 0;
}

// The gauge in its window is set only when its bar moves by a step (a pixel, at most
// 100 steps): far fewer times than there are chunks; it ends reset to 0.
TEST_F(Encoders, TheGaugeIsSetOnlyWhenItsBarMoves)
{
    Object* gauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_FixWidth, 120, TAG_DONE);
    Object* window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Gauge", WindowContents,
                                   MUI_NewObject(MUIC_Group, Child, gauge, TAG_DONE), TAG_DONE);
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Gaugetest", SubWindow,
                                window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // The width is only known once the window is open, which is why the window is opened first.
    const LONG width = _mwidth(gauge);
    ASSERT_GT(width, 0);
    int sets = 0;
    Hook counter{{}, CountSet, nullptr, &sets};
    // Every setting of MUIA_Gauge_Current, changed or not, calls the counting hook.
    DoMethod(gauge, MUIM_Notify, MUIA_Gauge_Current, MUIV_EveryTime, gauge, 2, MUIM_CallHook,
             &counter);
    // 2000 chunks of 1152 mono frames, 2304000 frames at 8 kHz, far more chunks than the gauge has
    // steps.
    constexpr ULONG chunks = 2000;
    std::vector<UBYTE> mix = Tones(kTones, 8000, 1, chunks * 1152);
    ExportprocessData data = Record(mix, 8000, 1);
    data.gauge = gauge;
    ASSERT_EQ(EncodeMp3((folder_ / "gauge.mp3").c_str(), &data), EXPORT_WRITTEN);
    const int steps = std::min(width, 100);
    // Up to two sets beyond the step count are allowed, such as the final reset to 0; fewer than
    // half the steps would mean the bar skipped most of them.
    EXPECT_LE(sets, steps + 2);
    EXPECT_GE(sets, steps / 2);
    EXPECT_EQ(GaugeAttr(gauge, MUIA_Gauge_Current), 0u);
    // The gauge's maximum is the mix size in bytes.
    EXPECT_EQ(GaugeAttr(gauge, MUIA_Gauge_Max), mix.size());
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    // Disposing of the application also disposes of its window and the gauge inside it.
    MUI_DisposeObject(app);
}

} // namespace
