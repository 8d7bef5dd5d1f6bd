// The MIDI input with its receiver running: messages put into its cluster reach the
// stand-in targets through the push-method queue, in the main task, as each mode says.
#include <camd/camd.h>
#include <chrono>
#include <classes/drum/drum.h>
#include <classes/midi/midi.h>
#include <classes/pi/pi.h>
#include <gtest/gtest.h>
#include <muimaster/mui.h>
#include <muimaster/muitest.h>
#include <string>
#include <support/stand_in.h>
#include <thread>

namespace {

constexpr const char* kCluster = "Test Keys.in";
constexpr int kDrums = 9;
constexpr int kPiano = kDrums; // the stand-ins' index of the piano
constexpr int kNothing = -1;
constexpr ULONG kReceiverQueue = 2048;

using Clock = std::chrono::steady_clock;

struct Message {
    UBYTE status, first, second;
};

// What one message should make: the stand-in's index and the value it gets.
struct Expected {
    int target;
    LONG value;
};

class MidiInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::StandInLog().clear();
        DebugCaptureStart();
        for (Object*& target : targets) {
            // A stand-in for a pad or the piano: notes the trigger or key and its value.
            target = testsupport::NewStandIn({{{MUIM_Drum_Trigger, 1}, {MUIM_Pi_MidiKey, 1}}});
        }
        input = MUI_NewObject(MUIC_Midi, MUIA_ShowMe, FALSE, MUIA_Midi_Cluster, kCluster, TAG_DONE);
        ASSERT_NE(input, nullptr);
        for (int n = 0; n < kDrums; ++n) {
            SetAttrs(input, MUIA_Midi_Drum1 + n, targets[n], TAG_DONE);
        }
        SetAttrs(input, MUIA_Midi_Piano, targets[kPiano], TAG_DONE);
        Object* group = MUI_NewObject(MUIC_Group, Child, input, Child,
                                      MUI_NewObject(MUIC_Rectangle, TAG_DONE), TAG_DONE);
        window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Miditest", WindowContents, group,
                               TAG_DONE);
        app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Miditest", SubWindow, window,
                            TAG_DONE);
        ASSERT_NE(app, nullptr);
        sender = CreateMidi(TAG_DONE);
        out = AddMidiLink(sender, MLTYPE_Sender, MLINK_Location, kCluster, TAG_DONE);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        ASSERT_TRUE(WaitForDebug(std::string("Data Hander: ") + kCluster + "\n"));
    }
    void TearDown() override
    {
        MUI_DisposeObject(app);
        DeleteMidi(sender);
        for (Object* target : targets) {
            MUI_DisposeObject(target);
        }
        DebugCaptureStop();
    }

    void Put(const Message& m)
    {
        PutMidi(out, ULONG{m.status} << 24 | ULONG{m.first} << 16 | ULONG{m.second} << 8);
    }

    // Serves the application's input until `done`; FALSE after half a minute.
    template <typename Done> bool Serve(Done done)
    {
        const auto until = Clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (Clock::now() > until) {
                return false;
            }
            MuiTestProcess(app);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool WaitForDebug(const std::string& text)
    {
        return Serve([&] {
            debug = DebugCaptureTake();
            return debug.find(text) != std::string::npos;
        });
    }
    // Until a call of `value` reached the target of index `target`.
    bool WaitForCall(int target, LONG value)
    {
        return Serve([&] {
            for (const testsupport::Noted& call : testsupport::NotedBy(targets[target])) {
                if (LONG(call.args[0]) == value) {
                    return true;
                }
            }
            return false;
        });
    }
    // Sends a control change to drum target 9 until it is heard (a flood may have
    // left no room for the first ones); FALSE after half a minute.
    bool HeardAgain()
    {
        for (int round = 0; round < 300; ++round) {
            Put({0xB0, 51, 77});
            const auto until = Clock::now() + std::chrono::milliseconds(100);
            while (Clock::now() < until) {
                MuiTestProcess(app);
                if (!testsupport::NotedBy(targets[8]).empty()) {
                    return true;
                }
            }
        }
        return false;
    }
    int IndexOf(Object* target) const
    {
        for (int i = 0; i <= kPiano; ++i) {
            if (targets[i] == target) {
                return i;
            }
        }
        return kNothing;
    }
    // The log as (index, value) pairs, all checked to have run in the main task with
    // the method their target's kind takes.
    std::vector<std::pair<int, LONG>> Log()
    {
        std::vector<std::pair<int, LONG>> seen;
        for (const testsupport::Noted& logged : testsupport::StandInLog()) {
            const int index = IndexOf(logged.standIn);
            EXPECT_EQ(logged.task, FindTask(nullptr)) << "ran outside the main task";
            EXPECT_EQ(logged.method, index == kPiano ? MUIM_Pi_MidiKey : MUIM_Drum_Trigger);
            seen.emplace_back(index, LONG(logged.args[0]));
        }
        return seen;
    }

    Object* targets[kDrums + 1] = {};
    Object* input = nullptr;
    Object* window = nullptr;
    Object* app = nullptr;
    MidiNode* sender = nullptr;
    MidiLink* out = nullptr;
    std::string debug;
};

struct Case {
    const char* what;
    Message message;
    Expected expected;
};

TEST_F(MidiInput, DrumModeHitsAndReleasesThePadsOfTheDrumNotes)
{
    const Case cases[] = {
        {"note-on ch 10, velocity 127", {0x99, 36, 127}, {4, 127}},
        {"note-on velocity 100 hits", {0x90, 38, 100}, {2, 127}},
        {"note-on velocity 1 hits", {0x90, 38, 1}, {2, 127}},
        {"note-on velocity 0 releases", {0x90, 38, 0}, {2, 0}},
        {"note-off releases", {0x80, 36, 0}, {4, 0}},
        {"note-off with release velocity 127 releases", {0x8F, 36, 127}, {4, 0}},
        {"control change on a drum note", {0xB0, 42, 127}, {1, 127}},
        {"control change 0xB2 49", {0xB2, 49, 127}, {0, 127}},
        {"control change passes its value", {0xB0, 42, 5}, {1, 5}},
        {"poly pressure passes its value", {0xA3, 57, 64}, {7, 64}},
        {"each note its pad: 47", {0x99, 47, 90}, {5, 127}},
        {"41", {0x99, 41, 90}, {6, 127}},
        {"50", {0x99, 50, 90}, {3, 127}},
        {"note 37", {0x90, 37, 127}, {kNothing, 0}},
        {"note 60", {0x90, 60, 127}, {kNothing, 0}},
        {"real time", {0xF8, 0, 0}, {kNothing, 0}},
        {"song select of a drum note", {0xF3, 36, 0}, {kNothing, 0}},
    };
    std::vector<std::pair<int, LONG>> expected;
    for (const Case& c : cases) {
        Put(c.message);
        if (c.expected.target != kNothing) {
            expected.emplace_back(c.expected.target, c.expected.value);
        }
    }
    Put({0xB5, 51, 77});
    expected.emplace_back(8, 77);
    ASSERT_TRUE(WaitForCall(8, 77));
    EXPECT_EQ(Log(), expected);
}

TEST_F(MidiInput, RawBytesWithRunningStatusSysExAndRealTime)
{
    const UBYTE bytes[] = {0x99, 36,   100, 0xF8, 38, 0,    0xF0, 0x7E, 36, 127, 0xF7,
                           0xFE, 0x89, 51,  64,   42, 0xFA, 90,   0xB0, 51, 77};
    ParseMidi(out, bytes, sizeof bytes);
    ASSERT_TRUE(WaitForCall(8, 77));
    const std::vector<std::pair<int, LONG>> expected = {{4, 127}, {2, 0}, {8, 0}, {1, 0}, {8, 77}};
    EXPECT_EQ(Log(), expected);
}

TEST_F(MidiInput, PianoModePlaysTheKeysOfNoteOnsWithinTheKeySlots)
{
    SetAttrs(input, MUIA_Midi_Mode, MIDIMODE_PIANO, TAG_DONE);
    const Case cases[] = {
        {"note-on 60", {0x90, 60, 100}, {kPiano, 39}},
        {"velocity 0 is a note-off", {0x90, 60, 0}, {kNothing, 0}},
        {"lowest key", {0x90, 21, 1}, {kPiano, 0}},
        {"note 108", {0x90, 108, 1}, {kPiano, 87}},
        {"highest key slot", {0x90, 120, 1}, {kPiano, 99}},
        {"above the slots", {0x90, 121, 1}, {kNothing, 0}},
        {"top note", {0x90, 127, 1}, {kNothing, 0}},
        {"below the slots", {0x90, 20, 1}, {kNothing, 0}},
        {"note 0", {0x90, 0, 1}, {kNothing, 0}},
        {"note-off", {0x80, 60, 64}, {kNothing, 0}},
        {"control change on 60", {0xB0, 60, 127}, {kNothing, 0}},
        {"channel 16", {0x9F, 57, 90}, {kPiano, 36}},
        {"a drum note", {0x99, 36, 127}, {kPiano, 15}},
    };
    std::vector<std::pair<int, LONG>> expected;
    for (const Case& c : cases) {
        Put(c.message);
        if (c.expected.target != kNothing) {
            expected.emplace_back(c.expected.target, c.expected.value);
        }
    }
    Put({0x90, 100, 5});
    expected.emplace_back(kPiano, 79);
    ASSERT_TRUE(WaitForCall(kPiano, 79));
    EXPECT_EQ(Log(), expected);
}

TEST_F(MidiInput, DebugModePrintsEveryChannelMessage)
{
    SetAttrs(input, MUIA_Midi_Mode, MIDIMODE_DEBUG, TAG_DONE);
    const Message messages[] = {{0x99, 0x24, 0x7F}, {0xF8, 0, 0},   {0x80, 60, 64},
                                {0xA0, 1, 2},       {0xB0, 7, 100}, {0xC5, 3, 0},
                                {0xD0, 9, 0},       {0xF2, 1, 1},   {0xEF, 0x00, 0x40}};
    for (const Message& m : messages) {
        Put(m);
    }
    const std::string prefix = std::string(kCluster) + " Message on channel ";
    const std::string expected =
        prefix + "10, NoteOn    99 24 7f 00 \n" + prefix + "01, NoteOff   80 3c 40 00 \n" + prefix +
        "01, PolyPress a0 01 02 00 \n" + prefix + "01, Control   b0 07 64 00 \n" + prefix +
        "06, Program   c5 03 00 00 \n" + prefix + "01, ChanPress d0 09 00 00 \n" + prefix +
        "16, PitchBend ef 00 40 00 \n";
    ASSERT_TRUE(WaitForDebug("PitchBend")) << debug;
    EXPECT_NE(debug.find(expected), std::string::npos) << debug;
    EXPECT_TRUE(Log().empty());
}

TEST_F(MidiInput, AnUnknownModeLeavesMessagesQueuedUntilAModeIsKnownAgain)
{
    SetAttrs(input, MUIA_Midi_Mode, 3, TAG_DONE);
    Put({0x90, 36, 127});
    Put({0x90, 60, 100});
    // The piano mode, not the drums, reads what waited.
    SetAttrs(input, MUIA_Midi_Mode, MIDIMODE_PIANO, TAG_DONE);
    Put({0x90, 100, 5});
    ASSERT_TRUE(WaitForCall(kPiano, 79));
    const std::vector<std::pair<int, LONG>> expected = {{kPiano, 15}, {kPiano, 39}, {kPiano, 79}};
    EXPECT_EQ(Log(), expected);
}

TEST_F(MidiInput, StopEndsTheReceiverAndStartRunsItAgain)
{
    DoMethod(input, MUIM_Midi_Stop);
    // A start while the old receiver still ends leaves it be; once it has ended, a
    // start runs a new one, which says so as the first did.
    const std::string line = std::string("Data Hander: ") + kCluster + "\n";
    ASSERT_TRUE(Serve([&] {
        DoMethod(input, MUIM_Midi_Start);
        debug = DebugCaptureTake();
        return debug.find(line) != debug.rfind(line);
    }));
    DoMethod(input, MUIM_Midi_Start); // a start while it runs leaves it running
    Put({0x99, 36, 127});
    ASSERT_TRUE(WaitForCall(4, 127));
    EXPECT_EQ(Log().size(), 1u) << "one receiver, one call";
}

TEST_F(MidiInput, AFloodWhileTheMainTaskIsBusyStaysBoundedAndInputIsStillServed)
{
    // The main task serves nothing while the flood comes.
    for (int i = 0; i < 100000; ++i) {
        Put({0x99, 36, static_cast<UBYTE>(1 + i % 127)});
    }
    // Then it serves again: a control change sent now is heard.
    const bool arrived = HeardAgain();
    ASSERT_TRUE(arrived);
    const std::size_t hits = testsupport::NotedBy(targets[4]).size();
    EXPECT_GT(hits, 0u);
    // What waited for the main task: a full push queue, a full node queue and the
    // message in the receiver's hand.
    EXPECT_LE(hits, std::size_t{MUI_PUSHMETHOD_MAX_QUEUED} + kReceiverQueue + 1);
}

TEST_F(MidiInput, AFloodWhileServingLeavesTheInputServed)
{
    std::thread flood([this] {
        for (int i = 0; i < 100000; ++i) {
            Put({0x99, 36, static_cast<UBYTE>(i % 2 == 0 ? 100 : 0)});
        }
    });
    const bool served = Serve([&] { return !testsupport::NotedBy(targets[4]).empty(); });
    flood.join();
    ASSERT_TRUE(served);
    ASSERT_TRUE(HeardAgain());
    EXPECT_LE(testsupport::NotedBy(targets[4]).size(), 100000u);
}

} // namespace
