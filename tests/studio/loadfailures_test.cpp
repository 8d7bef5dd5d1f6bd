// Sounds that cannot be loaded, as a user meets them in the whole program: every way
// a file comes in (the track's "Add", a drop on the main window, a pad's drop and its
// "Open Sound...", a pad's path in the settings, the piano's path and its "Open
// Sound...") says what is wrong with the file in a request and one debug line, and
// what was loaded before stays, its path shown where it was. A stored sound that fails
// at start-up is only written to the debug output, and the default sound plays.
#include "fxforge_rig.h"
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <classes/drum/drum.h>
#include <classes/fxforge/fxforge.h>
#include <classes/pi/pi.h>
#include <cstdio>
#include <dlfcn.h>
#include <dos/dos.h>
#include <exec/exec.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mcc/piano.h>
#include <muimaster/input.h>
#include <muimaster/muitest.h>
#include <random>
#include <sndfile.h>
#include <support/pcm.h>
#include <support/sound_check.h>
#include <unistd.h>

namespace studiotest {
namespace {

namespace fs = std::filesystem;

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr IPTR kDrumpadItem = 8;
constexpr IPTR kPianoItem = 9;
constexpr IPTR kOpenSoundItem = 4; // of a pad's and of the keyboard's context menu
constexpr ULONG kPadF1Path = 5;    // "Drum 5" of the settings is pad F1
constexpr ULONG kPianoPath = 10;
constexpr const char* kDefaultPiano = "Sounds/Default/Fx 03.wav";
constexpr const char* kDefaultF1 = "Sounds/Default/Fx 03.wav";
constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// How a file comes in, and where what was loaded before shows.
enum class Way { Add, MainDrop, PadDrop, PadOpen, PadPath, PianoPath, PianoOpen };

struct WayInfo {
    Way way;
    const char* name;
    bool track;     // the file was meant for the first track
    bool requester; // it is chosen in a file requester
};

const WayInfo kWays[] = {
    {Way::Add, "the track's Add", true, true},
    {Way::MainDrop, "a drop on the main window", true, false},
    {Way::PadDrop, "a drop on pad F1", false, false},
    {Way::PadOpen, "pad F1's Open Sound...", false, true},
    {Way::PadPath, "pad F1's path in the settings", false, false},
    {Way::PianoPath, "the piano's path", false, false},
    {Way::PianoOpen, "the piano's Open Sound...", false, true},
};

// A bad file, and what the request says of it after its path ("" when it does not
// name the file; nullptr where the file is good for that way).
struct Input {
    const char* name;
    fs::path path;
    const char* told;
    const char* toldByTrack;     // for the track's ways, when it differs
    const char* toldByRequester; // for the requesters, when it differs
    const char* toldByPiano;     // for the piano's typed path, when it differs
};

Object* StringOf(Object* obj)
{
    Object* string = reinterpret_cast<Object*>(Attr(obj, MUIA_Popstring_String));
    return string != nullptr ? string : obj;
}

Object* PianoSoundPath(Object* app)
{
    return StringOf(FindByText(FindWindow(app, kPianoWindowID), kDefaultPiano));
}

Object* Keyboard(Object* app)
{
    for (Object* obj : Tree(FindWindow(app, kPianoWindowID))) {
        if (Attr(obj, MUIA_Piano_Octaves) == 6) {
            return obj;
        }
    }
    return nullptr;
}

// The request names the file, a long path with its middle left out, then what is
// wrong with it.
void ExpectNamed(const std::string& shown, const std::string& path, const std::string& told)
{
    constexpr std::size_t kShownWhole = 120;
    if (path.size() <= kShownWhole) {
        EXPECT_EQ(shown, path + "\n" + told);
        return;
    }
    const std::string end = fs::path(path).filename().string() + "\n" + told;
    EXPECT_TRUE(shown.starts_with(path.substr(0, 30))) << shown;
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_TRUE(shown.ends_with(end)) << shown;
    EXPECT_LT(shown.size(), kShownWhole + told.size() + 2) << shown;
}

// Every value the piano's gauge is set to: a rendering moves it.
IPTR CountGaugeSet(Hook* hook, APTR, APTR)
{
    ++*static_cast<int*>(hook->h_Data);
    return 0;
}

Object* PianoGauge(Object* app)
{
    for (Object* obj : Tree(FindWindow(app, kPianoWindowID))) {
        if (Attr(obj, MUIA_Gauge_Max) == 71) {
            return obj;
        }
    }
    return nullptr;
}

// What stays of earlier loads, as the user can see and hear it.
struct Loaded {
    std::vector<Object*> clips;
    std::vector<UBYTE> padSample;
    std::string padPath;
    std::string pianoPath;
    std::string pianoSettingsPath;
    int pianoRenders = 0;

    bool operator==(const Loaded&) const = default;
};

Loaded LoadedNow(Object* app, const int& gaugeSets)
{
    Loaded now;
    now.clips = fxtest::Clips(
        reinterpret_cast<Object**>(Attr(TrackMixer(app), MUIA_Fxforge_TrackLanes))[0]);
    now.padSample = PadSample(DrumPads(app)[0]);
    Object* settings = FindWindow(app, kSettingsWindowID);
    now.padPath = TextOf(FindExported(settings, kPadF1Path));
    now.pianoSettingsPath = TextOf(FindExported(settings, kPianoPath));
    Object* piano = FindWindow(app, kPianoWindowID);
    for (Object* obj : Tree(piano)) {
        if (Attr(obj, MUIA_Popstring_String) != 0) {
            now.pianoPath = TextOf(StringOf(obj));
        }
    }
    now.pianoRenders = gaugeSets;
    return now;
}

// Answers the one file requester a way opens with `path`; a second one, which must
// not come, is cancelled.
void ChooseInRequester(const std::string& path)
{
    MuiTestQueueAnswer("file", 1, path.c_str());
    MuiTestQueueAnswer("file", 0, nullptr);
}

// Brings `path` in the way given.
void Bring(Object* app, Way way, const std::string& path)
{
    Object* main = FindWindow(app, kMainWindowID);
    const char* paths[] = {path.c_str()};
    switch (way) {
    case Way::Add:
        ChooseInRequester(path);
        EXPECT_TRUE(MuiTestClick(FindPicture(main, "toolbar/folder-sound.png")));
        break;
    case Way::MainDrop:
        EXPECT_TRUE(MuiTestDropFiles(main, paths, 1));
        break;
    case Way::PadDrop:
        EXPECT_TRUE(MuiTestDropFiles(DrumPads(app)[0], paths, 1));
        break;
    case Way::PadOpen:
        ChooseInRequester(path);
        EXPECT_TRUE(MuiTestChooseContextMenu(DrumPads(app)[0], kOpenSoundItem));
        break;
    case Way::PadPath:
        SetAttrs(FindExported(FindWindow(app, kSettingsWindowID), kPadF1Path), MUIA_String_Contents,
                 path.c_str(), TAG_DONE);
        break;
    case Way::PianoPath:
        SetAttrs(PianoSoundPath(app), MUIA_String_Contents, path.c_str(), TAG_DONE);
        break;
    case Way::PianoOpen:
        ChooseInRequester(path);
        EXPECT_TRUE(MuiTestChooseContextMenu(Keyboard(app), kOpenSoundItem));
        break;
    }
    MuiTestProcess(app);
}

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(std::size_t count, std::uint32_t seed = 18)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    return bytes;
}

// The file a function of the C library was loaded from, as a drop names it (the real
// path, not through a link).
fs::path SharedLibrary()
{
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&std::fopen), &info) != 0 && info.dli_fname != nullptr
               ? fs::canonical(info.dli_fname)
               : fs::path();
}

TEST(StudioLoadFailures, EveryWayInSaysWhatIsWrongAndKeepsWhatWasLoaded)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    fxtest::WriteSound(folder / "good.wav", 4410, 44100, 2, kWav16);
    WriteBytes(folder / "notes.wav", "These are only words, no sound at all.\n");
    WriteBytes(folder / "empty.wav", "");
    WriteBytes(folder / "noise.mp3", RandomBytes(20000));
    // Files that are no sound, as their own programs begin them, over bytes as random
    // as compressed data.
    WriteBytes(folder / "more-noise.mp3", RandomBytes(1 << 20, 19));
    WriteBytes(folder / "paper.pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n" + RandomBytes(1 << 18, 20));
    WriteBytes(folder / "photo.jpg",
               std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) + RandomBytes(1 << 18, 21));
    WriteBytes(folder / "packed.gz", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x02\x03", 10) +
                                         RandomBytes(1 << 18, 22));
    WriteBytes(folder / "packed.zip",
               std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + RandomBytes(1 << 18, 23));
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const fs::path library = SharedLibrary();
    ASSERT_FALSE(library.empty());
    fxtest::WriteSound(folder / "few.wav", 5, 44100, 2, kWav16);
    fs::create_directory(folder / "drawer.wav");
    // A path longer than a dropped or typed pad path may be (250 bytes), in drawers
    // whose names each fit.
    fs::path deep = folder / std::string(120, 'd');
    fs::create_directory(deep);
    deep /= std::string(120, 'e');
    fs::create_directory(deep);
    fxtest::WriteSound(deep / "long.wav", 4410, 44100, 2, kWav16);
    fxtest::WriteSound(folder / "locked.wav", 4410, 44100, 2, kWav16);
    fs::permissions(folder / "locked.wav", fs::perms::none);

    const Input inputs[] = {
        {"a text file", folder / "notes.wav", "is not a sound file that can be read !"},
        {"an empty file", folder / "empty.wav", "is empty !"},
        {"random bytes named .mp3", folder / "noise.mp3", "is not a sound file that can be read !"},
        {"1 MB of random bytes", folder / "more-noise.mp3",
         "is not a sound file that can be read !"},
        {"this test's own program", program, "is not a sound file that can be read !"},
        {"a shared library", library, "is not a sound file that can be read !"},
        {"a PDF", folder / "paper.pdf", "is not a sound file that can be read !"},
        {"a JPEG picture", folder / "photo.jpg", "is not a sound file that can be read !"},
        {"a gzip file", folder / "packed.gz", "is not a sound file that can be read !"},
        {"a zip file", folder / "packed.zip", "is not a sound file that can be read !"},
        {"a file of five frames", folder / "few.wav", nullptr,
         "is too short to be cut into eight clips !"},
        {"a folder", folder / "drawer.wav", "cannot be read: it is a folder !"},
        {"a file that is not there", folder / "gone.wav",
         "cannot be read: there is no such file or folder !"},
        {"a path of 260 bytes", deep / "long.wav", "has too long a name !", "has too long a name !",
         "", ""},
        {"a file that may not be read", folder / "locked.wav",
         "cannot be read: permission denied !"},
    };
    // Root reads every file.
    const bool everythingReadable = geteuid() == 0;

    int gaugeSets = 0;
    Hook gaugeHook{};
    gaugeHook.h_Entry = CountGaugeSet;
    gaugeHook.h_Data = &gaugeSets;
    const fs::path picture = OutputFolder() / "load-failure-request.png";
    fs::remove(picture);
    RunStudio(
        [&](Script& script) {
            script.InMain([&](Object* app) {
                Object* main = FindWindow(app, kMainWindowID);
                SetAttrs(TrackMixer(app), MUIA_Fxforge_TrackSelected0, 1, TAG_DONE);
                DoMethod(TrackMixer(app), MUIM_Fxforge_Load, (folder / "good.wav").c_str());
                EXPECT_TRUE(MuiTestChooseMenu(main, kDrumpadItem));
                EXPECT_TRUE(MuiTestChooseMenu(main, kPianoItem));
            });
            ASSERT_TRUE(script.WaitFor([](Object* app) {
                return IsOpen(FindWindow(app, kDrumpadWindowID)) &&
                       IsOpen(FindWindow(app, kPianoWindowID)) && Keyboard(app) != nullptr;
            }));
            Loaded before;
            script.InMain([&](Object* app) {
                before = LoadedNow(app, gaugeSets);
                ASSERT_EQ(before.clips.size(), 8u);
                EXPECT_EQ(before.padPath, kDefaultF1);
                EXPECT_EQ(before.pianoPath, kDefaultPiano);
            });
            bool pictured = false;
            for (const Input& input : inputs) {
                if (input.path.filename() == "locked.wav" && everythingReadable) {
                    continue;
                }
                for (const WayInfo& way : kWays) {
                    SCOPED_TRACE(std::string(input.name) + " through " + way.name);
                    const char* told = input.told;
                    if (way.track && input.toldByTrack != nullptr) {
                        told = input.toldByTrack;
                    }
                    if (way.requester && input.toldByRequester != nullptr) {
                        told = input.toldByRequester;
                    }
                    if (way.way == Way::PianoPath && input.toldByPiano != nullptr) {
                        told = input.toldByPiano;
                    }
                    if (told == nullptr || (told[0] == '\0' && !way.requester)) {
                        continue; // a good file for this way
                    }
                    std::string printed;
                    std::string shown;
                    script.InMain([&](Object* app) {
                        MuiTestResetAnswers();
                        const std::string drawn = pictured ? "" : picture.string();
                        MuiTestQueueAnswer("request", 1, drawn.c_str());
                        pictured = true;
                        DebugCaptureStart();
                        Bring(app, way.way, input.path.string());
                        printed = DebugCaptureTake();
                        DebugCaptureStop();
                        char text[1024] = {};
                        MuiTestLastShown("request", text, sizeof text);
                        shown = text;
                        EXPECT_EQ(MuiTestShownCount("request"), 1u) << shown;
                        EXPECT_EQ(MuiTestShownCount("file"), way.requester ? 1u : 0u);
                    });
                    if (told[0] == '\0') {
                        EXPECT_EQ(shown, "The file name is too long !");
                        EXPECT_NE(printed.find("Sound not loaded: The file name is too long !"),
                                  std::string::npos)
                            << printed;
                    } else {
                        // A drop too long for its path names the dropped file alone.
                        const bool dropped = way.way == Way::MainDrop || way.way == Way::PadDrop;
                        const std::string named =
                            dropped && std::string(told).starts_with("has too long")
                                ? input.path.filename().string()
                                : input.path.string();
                        ExpectNamed(shown, named, told);
                        EXPECT_NE(printed.find("Sound not loaded: " + named), std::string::npos)
                            << printed;
                    }
                    // What was loaded stays, and the paths show it again once the
                    // notifications that brought the file are over.
                    EXPECT_TRUE(script.WaitFor([&](Object* app) {
                        return LoadedNow(app, gaugeSets) == before;
                    })) << "what was loaded changed";
                }
            }
            script.InMain([&](Object* app) {
                MuiTestResetAnswers();
                MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
            });
        },
        [&](Object* app) {
            DoMethod(PianoGauge(app), MUIM_Notify, MUIA_Gauge_Current, MUIV_EveryTime,
                     MUIV_Notify_Self, 3, MUIM_CallHook, &gaugeHook, MUIV_TriggerValue);
        });
    fs::permissions(folder / "locked.wav", fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(picture) && fs::file_size(picture) > 0) << picture;
}

// A pad's path typed into the settings and confirmed with Return: the request that
// tells the failure takes the keyboard from the field, and that is no second value.
// One request and one debug line, and the path shows the sound that plays.
TEST(StudioLoadFailures, APathTypedInTheSettingsIsToldOnce)
{
    ForgetAllSettings();
    MuiTestResetAnswers();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            Object* settings = FindWindow(app, kSettingsWindowID);
            SetAttrs(settings, MUIA_Window_Open, TRUE, TAG_DONE);
            MuiTestProcess(app);
            Object* path = FindExported(settings, kPadF1Path);
            // The request is answered in its box, as a user answers it; a second one
            // is answered too, so that it is counted.
            MuiTestQueueAnswerInBox(0, 0);
            MuiTestQueueAnswer("request", 0, "");
            DebugCaptureStart();
            ASSERT_TRUE(MuiTestTypeText(path, "/gone.wav"));
            ASSERT_TRUE(MuiTestRawKey(settings, RAWKEY_RETURN, 0));
            MuiTestProcess(app);
            const std::string printed = DebugCaptureTake();
            DebugCaptureStop();
            char shown[1024] = {};
            MuiTestLastShown("request", shown, sizeof shown);
            EXPECT_EQ(MuiTestShownCount("request"), 1u) << shown;
            std::size_t lines = 0;
            for (std::size_t at = printed.find("Sound not loaded: "); at != std::string::npos;
                 at = printed.find("Sound not loaded: ", at + 1)) {
                ++lines;
            }
            EXPECT_EQ(lines, 1u) << printed;
            EXPECT_EQ(TextOf(path), kDefaultF1);
            MuiTestResetAnswers();
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
    ForgetAllSettings();
}

// Stored sounds that fail while the studio starts: no request before the main window
// is open (nor after it), one debug line each, and the pad and the piano play their
// default sounds with the default paths shown.
TEST(StudioLoadFailures, StoredSoundsThatFailAtStartUpOnlyTellTheDebugOutput)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    WriteBytes(folder / "notes.wav", "These are only words, no sound at all.\n");
    const std::string gone = (folder / "gone.wav").string();
    const std::string notes = (folder / "notes.wav").string();
    {
        std::ofstream settings(fs::path(AssignFolder("ENVARC")) / "Harmorel.settings");
        settings << "HARMOREL-MUI-SETTINGS 1\n"
                 << kPadF1Path << " T " << gone << "\n"
                 << kPianoPath << " T " << notes << "\n";
    }
    MuiTestResetAnswers();
    MuiTestQueueAnswer("request", 1, "");
    DebugCaptureStart();
    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            EXPECT_TRUE(MuiTestChooseMenu(FindWindow(app, kMainWindowID), kPianoItem));
        });
        // The paths show the sounds that play once the start-up's notifications are over.
        EXPECT_TRUE(script.WaitFor([&](Object* app) {
            Object* settings = FindWindow(app, kSettingsWindowID);
            return TextOf(FindExported(settings, kPadF1Path)) == kDefaultF1 &&
                   TextOf(FindExported(settings, kPianoPath)) == kDefaultPiano &&
                   IsOpen(FindWindow(app, kPianoWindowID)) &&
                   TextOf(PianoSoundPath(app)) == kDefaultPiano;
        }));
        script.InMain([&](Object* app) {
            EXPECT_EQ(MuiTestShownCount("request"), 0u);
            const soundcheck::Sound sound = soundcheck::ReadSound(Drawer() / kDefaultF1);
            ASSERT_TRUE(sound.ok);
            const std::vector<UBYTE> f1 = testsupport::BigEndianPcm(sound.samples);
            EXPECT_EQ(PadSample(DrumPads(app)[0]), f1) << "pad F1 plays its default sound";
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
    const std::string printed = DebugCaptureTake();
    DebugCaptureStop();
    MuiTestResetAnswers();
    ForgetAllSettings();
    const std::string padLine =
        "Sound not loaded: " + gone + " cannot be read: there is no such file or folder\n";
    const std::string pianoLine =
        "Sound not loaded: " + notes + " is not a sound file that can be read\n";
    EXPECT_NE(printed.find(padLine), std::string::npos) << printed;
    EXPECT_NE(printed.find(pianoLine), std::string::npos) << printed;
}

} // namespace
} // namespace studiotest
