// Export as a user meets it: three tracks of known tones and volumes exported through
// the export window in every bitrate mode of MP3 and Ogg Vorbis and through the Save
// Music window as WAV and AIFF, each file read back by a decoder that did not write it;
// then the mixes and places that go wrong.
#include "export_check.h"
#include "fxforge_rig.h"
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <classes/sound/sound.h>
#include <common/pcmconvert.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mcc/lamp.h>
#include <muimaster/muitest.h>
#include <support/media_test.h>
#include <support/pcm.h>
#include <support/player_rig.h>
#include <vorbis/vorbisenc.h>

namespace studiotest {
namespace {

namespace fs = std::filesystem;
using exportcheck::Decoded;

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr ULONG kRate = 44100;
constexpr ULONG kFrames = 2 * kRate;
constexpr ULONG kSaveWindowID = MAKE_ID('H', 'R', 'L', '9');

// A tone of its own on each side of each track, so that a swapped or shared pair of
// channels shows in any format.
struct Track {
    double left; // Hz
    double right;
    LONG volume;
};
// Each at half of full scale in its file; the levels in the mix are the volumes'.
constexpr Track kTracks[] = {{440.0, 660.0, 100}, {1000.0, 1500.0, 50}, {2500.0, 3300.0, 25}};
constexpr double kToneAmplitude = 0.5;
// How far below its own tone a channel holds the other channel's: nothing of it but
// what an encoder's error leaves.
constexpr double kSeparationDb = 30.0;

// Interleaved stereo samples, `left` Hz on the left and `right` Hz on the right.
std::vector<std::int16_t> TwoTones(double left, double right, ULONG rate, ULONG frames,
                                   double amplitude)
{
    std::vector<std::int16_t> samples;
    for (ULONG i = 0; i < frames; ++i) {
        for (double frequency : {left, right}) {
            samples.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate))));
        }
    }
    return samples;
}

struct Studio : MainWindowParts {
    Object* exportWindow = nullptr;
    Object* cycles[4] = {}; // format, bitrate mode, bitrate, quality
};

std::vector<Object*> CyclesIn(Object* window)
{
    std::vector<Object*> cycles;
    for (Object* obj : Tree(reinterpret_cast<Object*>(Attr(window, MUIA_Window_RootObject)))) {
        if (OCLASS(obj)->cl_ID != nullptr && std::string(OCLASS(obj)->cl_ID) == MUIC_Cycle) {
            cycles.push_back(obj);
        }
    }
    return cycles;
}

Studio Find(Object* app)
{
    Studio s;
    static_cast<MainWindowParts&>(s) = FindMainWindowParts(app);
    s.exportWindow = FindWindow(app, kExportWindowID);
    const std::vector<Object*> cycles = CyclesIn(s.exportWindow);
    for (std::size_t i = 0; i < 4 && i < cycles.size(); ++i) {
        s.cycles[i] = cycles[i];
    }
    return s;
}

void Click(Object* app, Object* obj)
{
    EXPECT_TRUE(MuiTestClick(obj));
    MuiTestProcess(app);
}

void TracksOn(const Studio& s, const std::vector<ULONG>& on)
{
    for (ULONG i = 0; i < FXFORGE_TRACKS; ++i) {
        const bool wanted = std::find(on.begin(), on.end(), i) != on.end();
        if ((Attr(s.toggles[i], MUIA_Selected) != 0) != wanted) {
            SetAttrs(s.toggles[i], MUIA_Selected, wanted, TAG_DONE);
        }
    }
    MuiTestProcess(s.app);
}

// The export window opened from the toolbar, its four cycles set, "Export" pressed
// and the requester answered with `path`.
void ExportThroughWindow(const Studio& s, const LONG (&choices)[4], const std::string& path,
                         LONG answer = 1)
{
    Click(s.app, FindPicture(s.main, "toolbar/document-save-as.png"));
    EXPECT_TRUE(IsOpen(s.exportWindow));
    for (int i = 0; i < 4; ++i) {
        SetAttrs(s.cycles[i], MUIA_Cycle_Active, choices[i], TAG_DONE);
    }
    MuiTestProcess(s.app);
    MuiTestQueueAnswer("file", answer, path.c_str());
    Click(s.app, FindByText(s.exportWindow, "Export"));
    EXPECT_FALSE(IsOpen(s.exportWindow)) << "every export request closes the window";
}

// The Save Music window opened from the toolbar, the format chosen, "Save as..."
// pressed and the requester answered.
void SaveThroughWindow(const Studio& s, LONG format, const std::string& path, LONG answer = 1)
{
    Click(s.app, FindPicture(s.main, "toolbar/document-save-as-3.png"));
    Object* window = FindWindow(s.app, kSaveWindowID);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsOpen(window));
    SetAttrs(CyclesIn(window).at(0), MUIA_Cycle_Active, format, TAG_DONE);
    MuiTestProcess(s.app);
    MuiTestQueueAnswer("file", answer, path.c_str());
    Click(s.app, FindByText(window, "Save as..."));
}

// Every track's left tone on the left only and its right tone on the right only, at
// the track's volume.
void ExpectMix(const Decoded& sound, const std::string& name)
{
    ASSERT_TRUE(sound.ok) << name;
    EXPECT_EQ(sound.rate, int(kRate)) << name;
    EXPECT_EQ(sound.channels, 2) << name;
    EXPECT_EQ(sound.Frames(), kFrames) << name;
    for (int c = 0; c < 2; ++c) {
        for (const Track& t : kTracks) {
            const double own = c == 0 ? t.left : t.right;
            const double other = c == 0 ? t.right : t.left;
            const double level = exportcheck::Db(kToneAmplitude * t.volume / 100.0);
            EXPECT_NEAR(exportcheck::ToneLevelDb(sound, c, own, kFrames / 4, kFrames * 3 / 4),
                        level, 1.0)
                << name << ": " << own << " Hz on channel " << c;
            EXPECT_LT(exportcheck::ToneLevelDb(sound, c, other, kFrames / 4, kFrames * 3 / 4),
                      level - kSeparationDb)
                << name << ": " << other << " Hz on channel " << c;
        }
    }
}

std::string LastRequest()
{
    char text[512] = {};
    MuiTestLastShown("request", text, sizeof text);
    return text;
}

// The clips of every lane, to show that no export changes the arrangement.
std::vector<std::vector<UBYTE>> Snapshot(const Studio& s)
{
    std::vector<std::vector<UBYTE>> lanes;
    for (Object* lane : s.lanes) {
        lanes.push_back(fxtest::Joined(lane));
    }
    return lanes;
}

// One run of the studio with no settings stored and no answers left over: `body` runs
// in the main task with the studio's objects found, and the studio quits after it.
void InStudio(const std::function<void(const Studio&)>& body)
{
    ForgetAllSettings();
    MuiTestResetAnswers();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            body(Find(app));
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
    MuiTestResetAnswers();
}

TEST(StudioExport, EveryModeAndFormatHoldsTheMix)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    for (std::size_t i = 0; i < std::size(kTracks); ++i) {
        ASSERT_TRUE(testsupport::WriteSoundFile(
            folder / ("tone" + std::to_string(i) + ".wav"),
            TwoTones(kTracks[i].left, kTracks[i].right, kRate, kFrames, kToneAmplitude), kRate, 2));
    }
    MuiTestResetAnswers();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            const Studio s = Find(app);
            for (ULONG i = 0; i < std::size(kTracks); ++i) {
                TracksOn(s, {i});
                MuiTestQueueAnswer("file", 1,
                                   (folder / ("tone" + std::to_string(i) + ".wav")).c_str());
                Click(app, FindPicture(s.main, "toolbar/folder-sound.png"));
                ASSERT_EQ(fxtest::Clips(s.lanes[i]).size(), 8u);
                SetAttrs(s.volumes[i], MUIA_Numeric_Value, kTracks[i].volume, TAG_DONE);
            }
            TracksOn(s, {0, 1, 2});
            const auto before = Snapshot(s);

            // MP3 and Ogg Vorbis, each bitrate mode: format, mode, bitrate, quality.
            struct Case {
                const char* file;
                LONG choices[4];
            } cases[] = {
                {"cbr", {0, 0, 1, 0}},  {"abr", {0, 1, 2, 1}},  {"vbr", {0, 2, 0, 2}},
                {"ocbr", {1, 0, 0, 0}}, {"oabr", {1, 1, 0, 1}}, {"ovbr", {1, 2, 1, 2}},
            };
            for (const Case& c : cases) {
                ExportThroughWindow(s, c.choices, (folder / c.file).string());
            }
            EXPECT_EQ(MuiTestShownCount("request"), 0u) << LastRequest();
            const Decoded cbr = exportcheck::DecodeMp3(folder / "cbr.mp3");
            ExpectMix(cbr, "MP3 cbr");
            EXPECT_EQ(cbr.mp3Vbr, MPG123_CBR);
            EXPECT_EQ(cbr.mp3Bitrate, 192);
            const Decoded abr = exportcheck::DecodeMp3(folder / "abr.mp3");
            ExpectMix(abr, "MP3 abr");
            EXPECT_EQ(abr.mp3Vbr, MPG123_ABR);
            EXPECT_EQ(abr.mp3Bitrate, 224);
            const Decoded vbr = exportcheck::DecodeMp3(folder / "vbr.mp3");
            ExpectMix(vbr, "MP3 vbr");
            EXPECT_EQ(vbr.mp3Vbr, MPG123_VBR);
            const Decoded ocbr = exportcheck::DecodeOgg(folder / "ocbr.ogg");
            ExpectMix(ocbr, "Ogg cbr");
            EXPECT_EQ(ocbr.oggNominal, 128000);
            const Decoded oabr = exportcheck::DecodeOgg(folder / "oabr.ogg");
            ExpectMix(oabr, "Ogg abr");
            vorbis_info medium;
            vorbis_info_init(&medium);
            ASSERT_EQ(vorbis_encode_init_vbr(&medium, 2, kRate, 0.5F), 0);
            EXPECT_EQ(oabr.oggNominal, medium.bitrate_nominal);
            vorbis_info_clear(&medium);
            const Decoded ovbr = exportcheck::DecodeOgg(folder / "ovbr.ogg");
            ExpectMix(ovbr, "Ogg vbr");
            EXPECT_EQ(ovbr.oggNominal, 192000);

            // Save Music: exactly the chosen name, in the chosen format.
            SaveThroughWindow(s, 0, (folder / "mix.wav").string());
            SaveThroughWindow(s, 1, (folder / "mix.aiff").string());
            EXPECT_FALSE(IsOpen(FindWindow(app, kSaveWindowID)));
            EXPECT_EQ(MuiTestShownCount("request"), 0u) << LastRequest();
            EXPECT_EQ(exportcheck::DecodeSndfile(folder / "mix.wav").sndfileFormat,
                      SF_FORMAT_WAV | SF_FORMAT_PCM_16);
            ExpectMix(exportcheck::DecodeWithSox(folder / "mix.wav"), "WAV");
            EXPECT_EQ(exportcheck::DecodeSndfile(folder / "mix.aiff").sndfileFormat,
                      SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
            ExpectMix(exportcheck::DecodeWithSox(folder / "mix.aiff"), "AIFF");
            EXPECT_TRUE(Snapshot(s) == before) << "an export changed the arrangement";
            MuiTestChooseMenu(s.main, kQuitItem);
        });
    });
    MuiTestResetAnswers();
}

// Two full-scale tracks clip at the limits instead of wrapping to the other sign;
// tracks of other rates and channel counts are brought to the mix's form.
TEST(StudioExport, LoudAndMixedTracks)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    MuiTestResetAnswers();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            const Studio s = Find(app);
            const std::vector<UBYTE> loud = exportcheck::Tones({{440.0, 1.0}}, kRate, 2, kRate);
            for (ULONG track : {0u, 1u}) {
                fxtest::AddClip(s.lanes[track],
                                fxtest::NewClip(s.mixer, s.lanes[track], loud, kRate, 2));
            }
            TracksOn(s, {0, 1});
            SaveThroughWindow(s, 0, (folder / "loud.wav").string());
            const Decoded sound = exportcheck::DecodeSndfile(folder / "loud.wav");
            ASSERT_EQ(sound.Frames(), kRate);
            int peaks = 0;
            for (std::size_t f = 0; f < sound.Frames(); ++f) {
                const double want = std::sin(2.0 * M_PI * 440.0 * f / kRate);
                const std::int16_t got = sound.samples[2 * f];
                if (std::abs(want) > 0.6) {
                    ASSERT_EQ(got, want > 0 ? 32767 : -32768) << "frame " << f;
                    ++peaks;
                }
            }
            EXPECT_GT(peaks, 1000);

            // A mono clip of 22050 Hz before a stereo one of 44100 Hz on another track:
            // the mix is 44100 Hz stereo, the mono tone on both sides at its own pitch.
            const std::vector<UBYTE> mono = exportcheck::Tones({{440.0, 0.5}}, 22050, 1, 22050);
            const std::vector<UBYTE> stereo = exportcheck::Tones({{1000.0, 0.25}}, kRate, 2, kRate);
            fxtest::AddClip(s.lanes[5], fxtest::NewClip(s.mixer, s.lanes[5], mono, 22050, 1));
            fxtest::AddClip(s.lanes[6], fxtest::NewClip(s.mixer, s.lanes[6], stereo, kRate, 2));
            TracksOn(s, {5, 6});
            ExportThroughWindow(s, {1, 1, 0, 1}, (folder / "forms").string());
            const Decoded mixed = exportcheck::DecodeOgg(folder / "forms.ogg");
            ASSERT_TRUE(mixed.ok);
            EXPECT_EQ(mixed.rate, int(kRate));
            EXPECT_EQ(mixed.channels, 2);
            EXPECT_EQ(mixed.Frames(), kRate);
            for (int c = 0; c < 2; ++c) {
                EXPECT_NEAR(exportcheck::ToneLevelDb(mixed, c, 440.0, 10000, 34000),
                            exportcheck::Db(0.5), 1.0);
                EXPECT_NEAR(exportcheck::ToneLevelDb(mixed, c, 1000.0, 10000, 34000),
                            exportcheck::Db(0.25), 1.0);
            }
            EXPECT_EQ(MuiTestShownCount("request"), 0u) << LastRequest();
            MuiTestChooseMenu(s.main, kQuitItem);
        });
    });
    MuiTestResetAnswers();
}

// A clip as the track mixer would hold it, added at the end of a lane.
void AddClipTo(const Studio& s, ULONG track, const std::vector<UBYTE>& pcm, ULONG rate,
               ULONG channels)
{
    fxtest::AddClip(s.lanes[track], fxtest::NewClip(s.mixer, s.lanes[track], pcm, rate, channels));
}

std::vector<UBYTE> Constant(ULONG samples, int value)
{
    return testsupport::BigEndianPcm(std::vector<std::int16_t>(samples, std::int16_t(value)));
}

// The mix takes the highest rate and the most channels of the tracks that are on,
// whichever track holds them: a 44100 Hz mono track keeps its 12 kHz tone beside a
// later track of 22050 Hz stereo. That track, a file's eight clips, is converted as
// one stream: the mix holds exactly one conversion of the joined clips, with no click
// where one clip ends and the next begins.
TEST(StudioExport, TracksOfOtherFormsMixAtTheHighestRateAsOneStream)
{
    fxtest::Folder folder;
    InStudio([&](const Studio& s) {
        const std::vector<UBYTE> high = exportcheck::Tones({{12000.0, 0.25}}, kRate, 1, kRate);
        AddClipTo(s, 0, high, kRate, 1);
        constexpr ULONG kClipFrames = 2757;
        const std::vector<UBYTE> joined =
            testsupport::BigEndianPcm(TwoTones(440.0, 700.0, 22050, 8 * kClipFrames, 0.5));
        const std::size_t clipBytes = kClipFrames * 4;
        for (std::size_t at = 0; at < joined.size(); at += clipBytes) {
            AddClipTo(s, 1,
                      std::vector<UBYTE>(joined.begin() + at, joined.begin() + at + clipBytes),
                      22050, 2);
        }
        TracksOn(s, {0, 1});
        SaveThroughWindow(s, 0, (folder / "forms.wav").string());
        ExportThroughWindow(s, {1, 1, 0, 1}, (folder / "forms").string());
        EXPECT_EQ(MuiTestShownCount("request"), 0u) << LastRequest();

        const Decoded wav = exportcheck::DecodeWithSox(folder / "forms.wav");
        ASSERT_TRUE(wav.ok);
        EXPECT_EQ(wav.rate, int(kRate));
        ASSERT_EQ(wav.channels, 2);
        const ULONG frames =
            static_cast<ULONG>(PcmConvertedFrames(8 * kClipFrames, {22050, 2}, {kRate, 2}));
        ASSERT_EQ(wav.Frames(), frames);
        std::vector<UBYTE> converted(std::size_t{frames} * 4);
        ASSERT_TRUE(
            PcmConvert16(joined.data(), 8 * kClipFrames, {22050, 2}, converted.data(), {kRate, 2}));
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < wav.samples.size(); ++i) {
            const std::size_t frame = i / 2;
            const int first = frame < kRate ? soundcheck::BigEndian16(&high[2 * frame]) : 0;
            const int want = first + soundcheck::BigEndian16(&converted[2 * i]);
            if (std::abs(wav.samples[i] - want) > worst) {
                worst = std::abs(wav.samples[i] - want);
                worstAt = i;
            }
        }
        EXPECT_LE(worst, 1) << "at frame " << worstAt / 2 << " channel " << worstAt % 2;

        const Decoded ogg = exportcheck::DecodeOgg(folder / "forms.ogg");
        ASSERT_TRUE(ogg.ok);
        EXPECT_EQ(ogg.rate, int(kRate));
        EXPECT_EQ(ogg.channels, 2);
        for (int c = 0; c < 2; ++c) {
            EXPECT_NEAR(exportcheck::ToneLevelDb(ogg, c, 12000.0, 10000, 34000),
                        exportcheck::Db(0.25), 1.0)
                << "channel " << c;
        }
    });
}

// What Play sounds is what "Save Music" keeps: a track whose clips differ in rate or
// in channels plays at the highest rate and the most channels among them, as the mix
// is made. In the form of its last clip, a 12 kHz tone at 44100 Hz ahead of a clip of
// 8000 Hz would play as silence, and a stereo clip ahead of a mono one in mono.
TEST(StudioExport, PlaySoundsWhatTheSavedMixKeeps)
{
    struct Clip {
        double left; // Hz
        double right;
        ULONG rate;
        ULONG channels;
        ULONG frames;
    };
    const struct {
        const char* name;
        std::vector<Clip> clips;
    } cases[] = {
        {"a 12 kHz tone at 44100 Hz, then a clip of 8000 Hz",
         {{12000.0, 11000.0, kRate, 2, kRate}, {1000.0, 1500.0, 8000, 2, 4000}}},
        {"a stereo clip, then a mono one",
         {{440.0, 660.0, kRate, 2, kRate / 2}, {1000.0, 1000.0, kRate, 1, kRate / 2}}},
    };
    constexpr double kAmplitude = 0.25;
    // The track player's gain at volume 100: the percent times 655 / 65536.
    constexpr double kPlayGain = 100 * 655.0 / 65536.0;
    fxtest::Folder folder;
    InStudio([&](const Studio& s) {
        for (ULONG track = 0; track < std::size(cases); ++track) {
            SCOPED_TRACE(cases[track].name);
            for (const Clip& c : cases[track].clips) {
                AddClipTo(s, track,
                          c.channels == 2 ? testsupport::BigEndianPcm(TwoTones(
                                                c.left, c.right, c.rate, c.frames, kAmplitude))
                                          : exportcheck::Tones({{c.left, kAmplitude}}, c.rate,
                                                               c.channels, c.frames),
                          c.rate, c.channels);
            }
            TracksOn(s, {track});
            const fs::path saved = folder / ("track" + std::to_string(track) + ".wav");
            SaveThroughWindow(s, 0, saved.string());
            const Decoded mix = exportcheck::DecodeSndfile(saved);
            ASSERT_TRUE(mix.ok);
            ASSERT_EQ(mix.rate, int(kRate));
            ASSERT_EQ(mix.channels, 2);

            Capture capture;
            const std::size_t played = capture.FramesWritten();
            Click(s.app, _parent(FindPicture(s.main, "toolbar/media-playback-start-7.png")));
            ASSERT_TRUE(ServeUntil(s.app, [&] { return Attr(s.playLamp, MUIA_Lamp_State) == 0; }));
            ASSERT_TRUE(ServeUntilSilent(s.app, capture, played));
            ASSERT_TRUE(capture.Finish());
            const auto runs = capture.Runs();
            ASSERT_FALSE(runs.empty());
            // The capture lined up with the mix by where each begins to sound.
            std::size_t first = 0;
            while (first < mix.Frames() && mix.samples[2 * first] == 0 &&
                   mix.samples[2 * first + 1] == 0) {
                ++first;
            }
            ASSERT_GE(runs.front().first, first);
            const std::size_t at = runs.front().first - first;
            double worst = 0.0;
            std::size_t worstAt = 0;
            for (std::size_t i = 0; i < mix.samples.size(); ++i) {
                const std::size_t k = 2 * at + i;
                const double heard = k < capture.Samples().size() ? capture.Samples()[k] : 0.0;
                const double off = std::abs(heard - mix.samples[i] * kPlayGain);
                if (off > worst) {
                    worst = off;
                    worstAt = i;
                }
            }
            EXPECT_LE(worst, 2.0) << "at frame " << worstAt / 2 << " channel " << worstAt % 2;
            EXPECT_LE(runs.back().second, at + mix.Frames()) << "Play sounded past the mix";
            EXPECT_EQ(MuiTestShownCount("request"), 0u) << LastRequest();
        }
    });
}

// Tracks are added wide and the mix is held at the 16-bit limits once: +30000,
// +30000 and -30000 make 30000 in any order of the tracks.
TEST(StudioExport, TheOrderOfTheTracksDoesNotChangeTheMix)
{
    fxtest::Folder folder;
    InStudio([&](const Studio& s) {
        const struct {
            const char* file;
            std::vector<ULONG> tracks;
            std::vector<int> values;
        } orders[] = {{"up-up-down.wav", {0, 1, 2}, {30000, 30000, -30000}},
                      {"down-up-up.wav", {3, 4, 5}, {-30000, 30000, 30000}}};
        for (const auto& order : orders) {
            for (std::size_t i = 0; i < order.tracks.size(); ++i) {
                AddClipTo(s, order.tracks[i], Constant(2000, order.values[i]), kRate, 2);
            }
            TracksOn(s, order.tracks);
            SaveThroughWindow(s, 0, (folder / order.file).string());
            const Decoded mix = exportcheck::DecodeWithSox(folder / order.file);
            ASSERT_TRUE(mix.ok) << order.file;
            ASSERT_EQ(mix.samples.size(), 2000u) << order.file;
            EXPECT_TRUE(std::all_of(mix.samples.begin(), mix.samples.end(),
                                    [](std::int16_t v) { return v == 30000; }))
                << order.file << ": " << mix.samples[0];
        }
    });
}

// What goes wrong gets a clear answer and loses nothing.
TEST(StudioExport, BadInput)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::ofstream(folder / "old.mp3") << "old";
    MuiTestResetAnswers();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            const Studio s = Find(app);
            const LONG mp3[4] = {0, 0, 0, 0};
            const std::vector<UBYTE> tone = exportcheck::Tones({{440.0, 0.5}}, kRate, 2, kRate / 2);
            auto requestsAfter = [&](ULONG before) {
                return MuiTestShownCount("request") - before;
            };

            // Nothing on: the request, no file.
            TracksOn(s, {});
            MuiTestQueueAnswer("request", 0, "");
            ULONG before = MuiTestShownCount("request");
            ExportThroughWindow(s, mp3, (folder / "none.mp3").string());
            EXPECT_EQ(requestsAfter(before), 1u);
            EXPECT_EQ(LastRequest(), "You have not selected a music track!");
            EXPECT_FALSE(fs::exists(folder / "none.mp3"));

            // Cancelled: the export window closes, the Save Music window stays open, and
            // nothing is written.
            ExportThroughWindow(s, mp3, (folder / "cancelled.mp3").string(), 0);
            EXPECT_FALSE(fs::exists(folder / "cancelled.mp3"));
            SaveThroughWindow(s, 0, (folder / "cancelled.wav").string(), 0);
            EXPECT_TRUE(IsOpen(FindWindow(app, kSaveWindowID)));
            EXPECT_FALSE(fs::exists(folder / "cancelled.wav"));

            // Tracks on but empty: a file with no sound in it, no request.
            TracksOn(s, {3, 4});
            before = MuiTestShownCount("request");
            SaveThroughWindow(s, 0, (folder / "empty.wav").string());
            EXPECT_EQ(requestsAfter(before), 0u) << LastRequest();
            const Decoded empty = exportcheck::DecodeSndfile(folder / "empty.wav");
            EXPECT_TRUE(empty.ok);
            EXPECT_EQ(empty.Frames(), 0u);

            fxtest::AddClip(s.lanes[0], fxtest::NewClip(s.mixer, s.lanes[0], tone, kRate, 2));
            TracksOn(s, {0});
            const auto before0 = fxtest::Joined(s.lanes[0]);
            // The extension rule: added when the name has none or another one, kept when
            // it is there; an existing file is replaced once the user says so.
            const struct {
                std::string chosen;
                std::string written;
            } names[] = {{"plain", "plain.mp3"},
                         {"take.wav", "take.wav.mp3"},
                         {"old.mp3", "old.mp3"},
                         {"LOUD.MP3", "LOUD.MP3"}};
            for (const auto& n : names) {
                const bool there = fs::exists(folder / n.written);
                MuiTestQueueAnswer("request", 1, "");
                before = MuiTestShownCount("request");
                ExportThroughWindow(s, mp3, (folder / n.chosen).string());
                EXPECT_EQ(requestsAfter(before), there ? 1u : 0u) << n.chosen;
                MuiTestResetAnswers();
                const Decoded sound = exportcheck::DecodeMp3(folder / n.written);
                EXPECT_TRUE(sound.ok) << n.chosen;
                EXPECT_EQ(sound.Frames(), kRate / 2) << n.chosen;
            }

            // Places that take no file: the request names it and the reason the system
            // gave, nothing is left behind.
            const std::string longName = (folder / std::string(160, 'x')).string();
            const struct {
                std::string path;
                std::string request;
            } places[] = {
                {longName, "The file name is too long !"},
                {"/proc/x.mp3", "/proc/x.mp3 could not be written:\n"},
                {(folder / "missing/x.mp3").string(),
                 (folder / "missing/x.mp3").string() +
                     " could not be written:\nthere is no such file or folder !"},
            };
            for (const auto& p : places) {
                MuiTestQueueAnswer("request", 0, "");
                before = MuiTestShownCount("request");
                ExportThroughWindow(s, mp3, p.path);
                EXPECT_EQ(requestsAfter(before), 1u) << p.path;
                EXPECT_TRUE(LastRequest().starts_with(p.request)) << LastRequest();
            }
            // A mix longer than a 32-bit length: a long 1000 Hz clip beside a short one
            // of 384000 Hz, which the mix takes, would be some 4.5 GB.
            AddClipTo(s, 8, Constant(2900000, 100), 1000, 1);
            AddClipTo(s, 9, Constant(20, 100), 384000, 2);
            TracksOn(s, {8, 9});
            MuiTestQueueAnswer("request", 0, "");
            before = MuiTestShownCount("request");
            SaveThroughWindow(s, 0, (folder / "long.wav").string());
            EXPECT_EQ(requestsAfter(before), 1u);
            EXPECT_EQ(LastRequest(), "The mix is too long to be exported !");
            EXPECT_FALSE(fs::exists(folder / "long.wav"));
            TracksOn(s, {0});

            // A device under the chosen name (Save Music adds no extension).
            MuiTestQueueAnswer("request", 0, "");
            before = MuiTestShownCount("request");
            SaveThroughWindow(s, 0, "/dev/full");
            EXPECT_EQ(requestsAfter(before), 1u);
            EXPECT_EQ(LastRequest(), "/dev/full could not be written:\nit is not a plain file !");
            EXPECT_TRUE(fs::is_character_file("/dev/full"));
            if (geteuid() != 0) { // root writes into any folder
                MuiTestQueueAnswer("request", 0, "");
                before = MuiTestShownCount("request");
                ExportThroughWindow(s, mp3, (folder / "locked/x.mp3").string());
                EXPECT_EQ(requestsAfter(before), 1u);
            }
            for (const auto& entry : fs::directory_iterator(folder / "")) {
                EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
            }
            EXPECT_TRUE(fxtest::Joined(s.lanes[0]) == before0);
            MuiTestChooseMenu(s.main, kQuitItem);
        });
    });
    fs::permissions(folder / "locked", fs::perms::owner_all);
    MuiTestResetAnswers();
}

// The two requesters that save ask before they replace a file that is there, naming
// the file that would be written (the export's with its extension): "No" writes
// nothing and leaves the file as it was, "Yes" replaces it.
TEST(StudioExport, SaveRequestersAskBeforeTheyReplaceAFile)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    const std::string chosenToo = "a file chosen by mistake";
    MuiTestResetAnswers();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            const Studio s = Find(app);
            const LONG mp3[4] = {0, 0, 0, 0};
            const std::vector<UBYTE> tone = exportcheck::Tones({{440.0, 0.5}}, kRate, 2, kRate / 4);
            fxtest::AddClip(s.lanes[0], fxtest::NewClip(s.mixer, s.lanes[0], tone, kRate, 2));
            TracksOn(s, {0});
            const struct {
                const char* name;
                std::string chosen;  // in the requester
                std::string written; // the file asked about
                bool exported;       // else saved through the Save Music window
            } cases[] = {
                {"Export music as...", (folder / "song").string(), (folder / "song.mp3").string(),
                 true},
                {"Save music as...", (folder / "song.wav").string(), (folder / "song.wav").string(),
                 false},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                for (LONG answer : {0, 1}) {
                    std::ofstream(c.written, std::ios::binary) << chosenToo;
                    MuiTestResetAnswers();
                    MuiTestQueueAnswer("request", answer, "");
                    if (c.exported) {
                        ExportThroughWindow(s, mp3, c.chosen);
                    } else {
                        SaveThroughWindow(s, 0, c.chosen);
                        EXPECT_EQ(IsOpen(FindWindow(app, kSaveWindowID)), answer == 0)
                            << "No leaves the window open, as Cancel does";
                    }
                    EXPECT_EQ(MuiTestShownCount("request"), 1u);
                    EXPECT_EQ(LastRequest(),
                              c.written + "\nalready exists. Do you want to replace it ?");
                    std::ifstream in(c.written, std::ios::binary);
                    const std::string now((std::istreambuf_iterator<char>(in)), {});
                    if (answer == 0) {
                        EXPECT_EQ(now, chosenToo) << "No writes nothing";
                    } else {
                        const Decoded sound = c.exported ? exportcheck::DecodeMp3(c.written)
                                                         : exportcheck::DecodeSndfile(c.written);
                        EXPECT_TRUE(sound.ok) << "Yes replaces it";
                    }
                    for (const auto& entry : fs::directory_iterator(folder / "")) {
                        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos)
                            << entry.path();
                    }
                }
            }
            MuiTestResetAnswers();
            MuiTestChooseMenu(s.main, kQuitItem);
        });
    });
}

// SIGINT and SIGTERM end the studio as CTRL-C does, a request open or not: a break
// while the replace question is open answers it with its cancelling choice, No, and
// the studio ends by itself.
TEST(StudioExport, ABreakAnswersTheOpenReplaceQuestionNoAndEndsTheStudio)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    const std::string chosenToo = "a file chosen by mistake";
    const std::string written = (folder / "song.mp3").string();
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        std::ofstream(written, std::ios::binary) << chosenToo;
        MuiTestResetAnswers();
        RunStudio([&](Script& script) {
            script.InMain([&](Object* app) {
                const Studio s = Find(app);
                const LONG mp3[4] = {0, 0, 0, 0};
                const std::vector<UBYTE> tone =
                    exportcheck::Tones({{440.0, 0.5}}, kRate, 2, kRate / 4);
                fxtest::AddClip(s.lanes[0], fxtest::NewClip(s.mixer, s.lanes[0], tone, kRate, 2));
                TracksOn(s, {0});
                // Yes, should the box outlast the break.
                MuiTestQueueAnswerInBox(1, signal);
                ExportThroughWindow(s, mp3, (folder / "song").string());
                EXPECT_EQ(MuiTestShownCount("request"), 1u);
            });
        });
        std::ifstream in(written, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(now == chosenToo)
            << "the break answered No, yet the file now has " << now.size() << " bytes";
    }
    MuiTestResetAnswers();
}

} // namespace
} // namespace studiotest
