// The controls of the settings and the piano window that the program ties to its
// engine objects, each changed as a user changes it: what reaches which object, with
// which value and in which order. The objects are found as the windows show them, not
// through the program's own tables, so a row tied to the wrong pad shows too.
#include "fxforge_rig.h"
#include "set_log.h"
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <algorithm>
#include <classes/drum/drum.h>
#include <classes/fxforge/fxforge.h>
#include <classes/midi/midi.h>
#include <classes/pi/pi.h>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>
#include <sndfile.h>
#include <string>
#include <vector>

namespace studiotest {
namespace {

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr int kPads = 9;
constexpr int kMidiInputs = 5;
// The F-number of each pad in the drum pad window's tree order (row 1, then row 2).
constexpr int kPadInTreeOrder[kPads] = {1, 2, 3, 4, 5, 8, 6, 7, 9};
// "Drum 1" to "Drum 9" of the settings play these pads.
constexpr int kSlotPad[kPads] = {2, 4, 6, 7, 1, 3, 5, 8, 9};
// The master volume reaches the pads in this order.
constexpr int kVolumeOrder[kPads] = {2, 4, 6, 7, 1, 8, 9, 3, 5};
// The export identifiers of the settings.
constexpr ULONG kDrumPathID = 1;
constexpr ULONG kPianoPathID = 10;
constexpr ULONG kDrumStartID = 11; // slot N: 11 + 2(N-1); its end trim one more
constexpr ULONG kMasterVolumeID = 29;
constexpr ULONG kMidiModeID = 30;
constexpr int kGridColumns = 6; // of the piano window's controls, labels above them
constexpr LONG kLastKey = PI_RENDERED_KEYS - 1;

std::string PadName(int f)
{
    return "F" + std::to_string(f);
}

Object* Root(Object* window)
{
    return reinterpret_cast<Object*>(Attr(window, MUIA_Window_RootObject));
}

// What the wiring reaches, as the windows hold it.
struct Engine {
    Object* pads[kPads] = {}; // by F-number - 1
    Object* piano = nullptr;
    Object* pianoGauge = nullptr;
    Object* mixer = nullptr;
    Object* midi[kMidiInputs] = {};
};

Engine FindEngine(Object* app)
{
    Engine e;
    int found = 0;
    for (Object* obj : Tree(Root(FindWindow(app, kDrumpadWindowID)))) {
        if (Attr(obj, MUIA_Drum_Rate) != 0 && found < kPads) {
            e.pads[kPadInTreeOrder[found++] - 1] = obj;
        }
    }
    // The piano window: controls, the gauge, the piano's group with the piano first.
    const auto piano = Members(Root(FindWindow(app, kPianoWindowID)));
    if (piano.size() == 3) {
        e.pianoGauge = piano[1];
        e.piano = Members(piano[2]).at(0);
    }
    // The main window's hidden objects: the five MIDI inputs just before the mixer.
    const auto hidden = Members(Root(FindWindow(app, kMainWindowID)));
    for (std::size_t i = kMidiInputs; i < hidden.size(); ++i) {
        if (Attr(hidden[i], MUIA_Fxforge_TrackLanes) != 0) {
            e.mixer = hidden[i];
            std::copy(hidden.begin() + long(i) - kMidiInputs, hidden.begin() + long(i), e.midi);
            break;
        }
    }
    return e;
}

bool Complete(const Engine& e)
{
    const bool pads = std::none_of(e.pads, e.pads + kPads, [](Object* o) { return o == nullptr; });
    const bool midi =
        std::none_of(e.midi, e.midi + kMidiInputs, [](Object* o) { return o == nullptr; });
    return pads && midi && e.piano != nullptr && e.pianoGauge != nullptr && e.mixer != nullptr;
}

// The control under a label of the piano window.
Object* PianoControl(Object* window, const char* label)
{
    const auto grid = Members(Members(Root(window)).at(0));
    const auto at = std::find(grid.begin(), grid.end(), FindByText(window, label));
    if (grid.end() - at <= kGridColumns) {
        return nullptr;
    }
    Object* control = at[kGridColumns];
    Object* string = reinterpret_cast<Object*>(Attr(control, MUIA_Popstring_String));
    return string != nullptr ? string : control;
}

// Every attribute the wiring sets, watched on its object.
void WatchEngine(SetLog& log, const Engine& e, Object* pianoPath, Object* soundPath)
{
    for (int f = 1; f <= kPads; ++f) {
        log.Watch(e.pads[f - 1], MUIA_Drum_Volume, PadName(f) + " volume");
        log.Watch(e.pads[f - 1], MUIA_Drum_TrimStart, PadName(f) + " start trim");
        log.Watch(e.pads[f - 1], MUIA_Drum_TrimEnd, PadName(f) + " end trim");
    }
    log.Watch(e.piano, MUIA_Pi_Volume, "piano volume");
    log.Watch(e.piano, MUIA_Pi_Segment, "piano segment");
    log.Watch(e.piano, MUIA_Pi_Search, "piano search");
    log.Watch(e.pianoGauge, MUIA_Gauge_Current, "piano rendered to key", false, kLastKey);
    log.Watch(e.mixer, MUIA_Fxforge_RecordVolume, "recording volume");
    for (int n = 1; n <= kMidiInputs; ++n) {
        log.Watch(e.midi[n - 1], MUIA_Midi_Mode, "MIDI input " + std::to_string(n) + " mode");
    }
    log.Watch(pianoPath, MUIA_String_Contents, "settings' piano path", true);
    log.Watch(soundPath, MUIA_String_Contents, "piano window's path", true);
}

// A drum path reaches its pad by a method, not an attribute: the pad that took a new
// sound shows it in the length of its sample. Each test sound has a length of its own.
std::vector<ULONG> PadLengths(const Engine& e)
{
    std::vector<ULONG> lengths;
    for (Object* pad : e.pads) {
        lengths.push_back(static_cast<ULONG>(Attr(pad, MUIA_Drum_Length)));
    }
    return lengths;
}

void NoteNewSounds(SetLog& log, const Engine& e, const std::vector<ULONG>& before)
{
    const std::vector<ULONG> after = PadLengths(e);
    for (int f = 1; f <= kPads; ++f) {
        if (after[f - 1] != before[f - 1]) {
            log.Note(PadName(f) + " sound of " + std::to_string(after[f - 1]) + " bytes");
        }
    }
}

// One control changed to one value, and every line that must then be in the log.
struct Row {
    std::string what;
    Object* control;
    Tag attr;
    IPTR value;
    std::vector<std::string> reaches;
};

// Longer than its pad's trims cut (slot + 1 and slot + 11 tenths of a second), so
// that the pad takes it; a different length for every pad.
ULONG DrumSoundFrames(int slot)
{
    return 4410 * (2 * slot + 13) + 7 * slot;
}

std::vector<Row> Rows(Object* app, const std::vector<std::string>& drumSounds,
                      const std::string& pianoSound, const std::string& otherPianoSound)
{
    Object* settings = FindWindow(app, kSettingsWindowID);
    Object* piano = FindWindow(app, kPianoWindowID);
    std::vector<Row> rows;

    Row master{
        "master volume", FindExported(settings, kMasterVolumeID), MUIA_Numeric_Value, 37, {}};
    for (int f : kVolumeOrder) {
        master.reaches.push_back(PadName(f) + " volume 37");
    }
    master.reaches.push_back("piano volume 37");
    master.reaches.push_back("recording volume 37");
    rows.push_back(master);

    rows.push_back({"piano window's Segment",
                    PianoControl(piano, "Segment"),
                    MUIA_Numeric_Value,
                    55,
                    {"piano segment 55"}});
    rows.push_back({"piano window's Search",
                    PianoControl(piano, "Search"),
                    MUIA_Numeric_Value,
                    17,
                    {"piano search 17"}});
    rows.push_back({"piano window's Volume",
                    PianoControl(piano, "Volume"),
                    MUIA_Numeric_Value,
                    63,
                    {"recording volume 63", "piano volume 63"}});
    // A new path of either string makes the piano render it and shows in the other.
    rows.push_back({"settings' piano path",
                    FindExported(settings, kPianoPathID),
                    MUIA_String_Contents,
                    reinterpret_cast<IPTR>(pianoSound.c_str()),
                    {"piano rendered to key " + std::to_string(kLastKey),
                     "piano window's path " + pianoSound}});
    rows.push_back({"piano window's path",
                    PianoControl(piano, "Sound"),
                    MUIA_String_Contents,
                    reinterpret_cast<IPTR>(otherPianoSound.c_str()),
                    {"piano rendered to key " + std::to_string(kLastKey),
                     "settings' piano path " + otherPianoSound}});

    for (int slot = 0; slot < kPads; ++slot) {
        const std::string drum = "drum " + std::to_string(slot + 1);
        const std::string pad = PadName(kSlotPad[slot]);
        const IPTR start = IPTR(slot + 1);
        const IPTR end = IPTR(slot + 11);
        rows.push_back({drum + " start trim",
                        FindExported(settings, kDrumStartID + 2 * slot),
                        MUIA_Numeric_Value,
                        start,
                        {pad + " start trim " + std::to_string(start)}});
        rows.push_back({drum + " end trim",
                        FindExported(settings, kDrumStartID + 2 * slot + 1),
                        MUIA_Numeric_Value,
                        end,
                        {pad + " end trim " + std::to_string(end)}});
    }
    // The paths after the trims: the trims cut silence into a sample but keep its length.
    for (int slot = 0; slot < kPads; ++slot) {
        rows.push_back({"drum " + std::to_string(slot + 1) + " path",
                        FindExported(settings, kDrumPathID + slot),
                        MUIA_String_Contents,
                        reinterpret_cast<IPTR>(drumSounds[slot].c_str()),
                        {PadName(kSlotPad[slot]) + " sound of " +
                         std::to_string(DrumSoundFrames(slot) * 4) + " bytes"}});
    }
    for (int n = 0; n < kMidiInputs; ++n) {
        const IPTR mode = IPTR(n % 2 + 1); // "Piano" or "Debug"
        rows.push_back({"MIDI mode " + std::to_string(n + 1),
                        FindExported(settings, kMidiModeID + n),
                        MUIA_Cycle_Active,
                        mode,
                        {"MIDI input " + std::to_string(n + 1) + " mode " + std::to_string(mode)}});
    }
    return rows;
}

TEST(StudioWiring, EachSettingAndPianoControlReachesItsObjects)
{
    ForgetAllSettings();
    fxtest::Folder folder;
    std::vector<std::string> drumSounds;
    for (int slot = 0; slot < kPads; ++slot) {
        drumSounds.push_back((folder / ("drum" + std::to_string(slot + 1) + ".wav")).string());
        fxtest::WriteSound(drumSounds.back(), DrumSoundFrames(slot), 44100, 2,
                           SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }
    const std::string pianoSound = (folder / "piano.wav").string();
    const std::string otherPianoSound = (folder / "other piano.wav").string();
    fxtest::WriteSound(pianoSound, 2205, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    fxtest::WriteSound(otherPianoSound, 4410, 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SetLog log;

    RunStudio([&](Script& script) {
        script.InMain([&](Object* app) {
            const Engine engine = FindEngine(app);
            ASSERT_TRUE(Complete(engine)) << "the pads, the piano, the mixer and the MIDI inputs";
            Object* pianoPath = FindExported(FindWindow(app, kSettingsWindowID), kPianoPathID);
            Object* soundPath = PianoControl(FindWindow(app, kPianoWindowID), "Sound");
            ASSERT_NE(soundPath, nullptr);
            WatchEngine(log, engine, pianoPath, soundPath);
            for (const Row& row : Rows(app, drumSounds, pianoSound, otherPianoSound)) {
                SCOPED_TRACE(row.what);
                ASSERT_NE(row.control, nullptr);
                const std::vector<ULONG> lengths = PadLengths(engine);
                SetAttrs(row.control, row.attr, row.value, TAG_DONE);
                NoteNewSounds(log, engine, lengths);
                EXPECT_EQ(log.Take(row.control), row.reaches);
            }
            MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem);
        });
    });
}

} // namespace
} // namespace studiotest
