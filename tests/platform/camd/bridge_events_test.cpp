// The ALSA bridge's reading of sequencer events, and its absence without a sequencer.
#include <camd/bridge_events.h>
#include <camd/bridge_sources.h>
#include <camd/camd.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

using camd_private::ConvertSeqEvent;
using camd_private::SeqEventKind;

snd_seq_event_t Event(snd_seq_event_type_t type)
{
    // Zero-initialised, so the source and every field a case does not set read as 0.
    snd_seq_event_t ev{};
    ev.type = type;
    return ev;
}

snd_seq_event_t NoteEvent(snd_seq_event_type_t type, int channel, int note, int velocity)
{
    snd_seq_event_t ev = Event(type);
    // Values are cut to a byte here, so the out-of-range cases reach the converter as bytes (200,
    // 255, 0x1F).
    ev.data.note.channel = static_cast<unsigned char>(channel);
    ev.data.note.note = static_cast<unsigned char>(note);
    ev.data.note.velocity = static_cast<unsigned char>(velocity);
    return ev;
}

snd_seq_event_t ControlEvent(snd_seq_event_type_t type, int channel, unsigned param, int value)
{
    snd_seq_event_t ev = Event(type);
    ev.data.control.channel = static_cast<unsigned char>(channel);
    ev.data.control.param = param;
    ev.data.control.value = value;
    return ev;
}

TEST(BridgeEvents, EventsBecomeTheMessagesTheDeviceSent)
{
    struct Case {
        const char* what;
        snd_seq_event_t ev;
        UBYTE status, first, second;
    } cases[] = {
        {"note-on ch 10", NoteEvent(SND_SEQ_EVENT_NOTEON, 9, 36, 127), 0x99, 36, 127},
        {"note-off with release", NoteEvent(SND_SEQ_EVENT_NOTEOFF, 0, 60, 64), 0x80, 60, 64},
        {"poly pressure", NoteEvent(SND_SEQ_EVENT_KEYPRESS, 2, 60, 10), 0xA2, 60, 10},
        {"note out of range", NoteEvent(SND_SEQ_EVENT_NOTEON, 0x1F, 200, 255), 0x9F, 127, 127},
        {"controller", ControlEvent(SND_SEQ_EVENT_CONTROLLER, 0, 42, 127), 0xB0, 42, 127},
        {"controller out of range", ControlEvent(SND_SEQ_EVENT_CONTROLLER, 1, 300, -5), 0xB1, 127,
         0},
        {"program", ControlEvent(SND_SEQ_EVENT_PGMCHANGE, 3, 0, 5), 0xC3, 5, 0},
        {"channel pressure", ControlEvent(SND_SEQ_EVENT_CHANPRESS, 4, 0, 99), 0xD4, 99, 0},
        {"pitch bend centre", ControlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, 0), 0xE0, 0x00, 0x40},
        {"pitch bend bottom", ControlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, -8192), 0xE0, 0, 0},
        {"pitch bend top", ControlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, 8191), 0xE0, 0x7F, 0x7F},
        {"pitch bend beyond", ControlEvent(SND_SEQ_EVENT_PITCHBEND, 0, 0, 100000), 0xE0, 0x7F,
         0x7F},
        {"song position", ControlEvent(SND_SEQ_EVENT_SONGPOS, 0, 0, 0x1001), 0xF2, 0x01, 0x20},
        {"song select", ControlEvent(SND_SEQ_EVENT_SONGSEL, 0, 0, 3), 0xF3, 3, 0},
        {"quarter frame", ControlEvent(SND_SEQ_EVENT_QFRAME, 0, 0, 0x25), 0xF1, 0x25, 0},
        {"tune request", Event(SND_SEQ_EVENT_TUNE_REQUEST), 0xF6, 0, 0},
        {"clock", Event(SND_SEQ_EVENT_CLOCK), 0xF8, 0, 0},
        {"start", Event(SND_SEQ_EVENT_START), 0xFA, 0, 0},
        {"continue", Event(SND_SEQ_EVENT_CONTINUE), 0xFB, 0, 0},
        {"stop", Event(SND_SEQ_EVENT_STOP), 0xFC, 0, 0},
        {"active sensing", Event(SND_SEQ_EVENT_SENSING), 0xFE, 0, 0},
        {"reset", Event(SND_SEQ_EVENT_RESET), 0xFF, 0, 0},
    };
    // For example, a pitch bend of 0 is offset by 8192 to 0x2000, giving a low seven bits of 0x00
    // and a high seven bits of 0x40. A song position of 0x1001 gives 0x01 and 0x20. Values past
    // the ends are held there, as 300 → 127 and -5 → 0.
    for (const Case& c : cases) {
        // The message starts non-zero, so the cases whose unused bytes are expected as 0 show that
        // the converter writes them.
        MidiMsg msg{0x12, 0x34, 0x56};
        ASSERT_EQ(ConvertSeqEvent(&c.ev, &msg), SeqEventKind::Message) << c.what;
        EXPECT_EQ(msg.mm_Status, c.status) << c.what;
        EXPECT_EQ(msg.mm_Data1, c.first) << c.what;
        EXPECT_EQ(msg.mm_Data2, c.second) << c.what;
    }
}

TEST(BridgeEvents, SysExIsPassedOnAsBytesAndTheRestIsNothing)
{
    MidiMsg msg{0x12};
    snd_seq_event_t sysex = Event(SND_SEQ_EVENT_SYSEX);
    EXPECT_EQ(ConvertSeqEvent(&sysex, &msg), SeqEventKind::SysEx);
    const snd_seq_event_type_t nothing[] = {SND_SEQ_EVENT_PORT_START, SND_SEQ_EVENT_CLIENT_EXIT,
                                            SND_SEQ_EVENT_ECHO,       SND_SEQ_EVENT_NOTE,
                                            SND_SEQ_EVENT_CONTROL14,  SND_SEQ_EVENT_USR0};
    for (snd_seq_event_type_t type : nothing) {
        snd_seq_event_t ev = Event(type);
        EXPECT_EQ(ConvertSeqEvent(&ev, &msg), SeqEventKind::None) << int{type};
    }
    // Events that give no message leave the message as it was.
    EXPECT_EQ(msg.mm_Status, 0x12) << "left alone";
    // A null event gives nothing.
    EXPECT_EQ(ConvertSeqEvent(nullptr, &msg), SeqEventKind::None);
}

snd_seq_event_t From(snd_seq_event_t ev, int client, int port)
{
    ev.source.client = static_cast<unsigned char>(client);
    ev.source.port = static_cast<unsigned char>(port);
    return ev;
}

// The port that went away is carried in data.addr, not in the source.
snd_seq_event_t Gone(snd_seq_event_type_t type, int client, int port)
{
    snd_seq_event_t ev = Event(type);
    ev.data.addr.client = static_cast<unsigned char>(client);
    ev.data.addr.port = static_cast<unsigned char>(port);
    return ev;
}

snd_seq_event_t SysExPiece(std::vector<UBYTE>& bytes, int client, int port)
{
    snd_seq_event_t ev = From(Event(SND_SEQ_EVENT_SYSEX), client, port);
    // The event points at bytes instead of copying them, so bytes must outlive it.
    snd_seq_ev_set_variable(&ev, bytes.size(), bytes.data());
    return ev;
}

std::vector<std::vector<UBYTE>> Drain(MidiNode* node)
{
    std::vector<std::vector<UBYTE>> got;
    MidiMsg msg;
    while (GetMidi(node, &msg)) {
        // A SysEx status is followed by its bytes, read from the node into at most 64 bytes and
        // cut to the length GetSysEx gives back. Any other message is kept as status, both data
        // bytes and its port.
        if (msg.mm_Status == 0xF0) {
            std::vector<UBYTE> bytes(64);
            bytes.resize(GetSysEx(node, bytes.data(), 64));
            got.push_back(bytes);
        } else {
            got.push_back({msg.mm_Status, msg.mm_Data1, msg.mm_Data2, msg.mm_Port});
        }
    }
    return got;
}

TEST(BridgeSources, TakenPortsFeedTheirClusterUntilTheyGoAway)
{
    camd_private::BridgeSources sources;
    MidiNode* node = CreateMidi(MIDI_SysExSize, 64, TAG_DONE);
    AddMidiLink(node, MLTYPE_Receiver, MLINK_Location, "Plug.in", TAG_DONE);
    // Two ports of client 20 feed Plug.in. Port 24:0 feeds Other.in, which has no receiver here.
    sources.Add(20, 0, "Plug.in");
    sources.Add(20, 1, "Plug.in");
    sources.Add(24, 0, "Other.in");

    snd_seq_event_t note = NoteEvent(SND_SEQ_EVENT_NOTEON, 9, 36, 127);
    // The zero source, 0:0, is not a taken port, so nothing is delivered for it.
    sources.Serve(&note); // from the system, not a taken port
    const snd_seq_event_t fromPorts[] = {From(note, 20, 0), From(note, 20, 1), From(note, 24, 0),
                                         From(note, 21, 0)};
    for (const snd_seq_event_t& ev : fromPorts) {
        sources.Serve(&ev);
    }
    std::vector<UBYTE> first = {0xF0, 0x7E, 0x01};
    std::vector<UBYTE> second = {0x02, 0xF7};
    const snd_seq_event_t pieces[] = {SysExPiece(first, 20, 0), SysExPiece(second, 20, 0)};
    for (const snd_seq_event_t& ev : pieces) {
        sources.Serve(&ev);
    }
    using Got = std::vector<std::vector<UBYTE>>;
    // The notes from 20:0 and 20:1 arrive with mm_Port 0 and 1. The notes from 24:0 and the
    // untaken 21:0 do not reach this node. The two SysEx pieces join into one message of five
    // bytes.
    EXPECT_EQ(Drain(node), (Got{{0x99, 36, 127, 0}, {0x99, 36, 127, 1}, {0xF0, 0x7E, 1, 2, 0xF7}}));

    // The device is unplugged: its port goes, and what it sent last is not heard.
    const snd_seq_event_t exit = Gone(SND_SEQ_EVENT_PORT_EXIT, 20, 0);
    sources.Serve(&exit);
    // A port exit removes only that port.
    EXPECT_FALSE(sources.Has(20, 0));
    EXPECT_TRUE(sources.Has(20, 1));
    // A note from the port that went away is no longer delivered.
    sources.Serve(&fromPorts[0]);
    EXPECT_TRUE(Drain(node).empty());
    const snd_seq_event_t clientExit = Gone(SND_SEQ_EVENT_CLIENT_EXIT, 20, 0);
    sources.Serve(&clientExit);
    // A client exit removes every port of the client, here 20:1, and leaves the other clients'
    // ports.
    EXPECT_FALSE(sources.Has(20, 1));
    EXPECT_TRUE(sources.Has(24, 0));
    // A null event must be handled without harm.
    sources.Serve(nullptr);
    DeleteMidi(node);
}

TEST(Bridge, WithoutTheSequencerItSaysSoOnceAndReceiversStillWork)
{
    // Runs only where the sequencer device cannot be opened for reading and writing.
    if (access("/dev/snd/seq", R_OK | W_OK) == 0) {
        GTEST_SKIP() << "this machine has a sequencer";
    }
    DebugCaptureStart();
    MidiNode* node = CreateMidi(TAG_DONE);
    // Each of the three receiver links is still made and removed without a sequencer.
    for (int i = 0; i < 3; ++i) {
        MidiLink* link = AddMidiLink(node, MLTYPE_Receiver, MLINK_Location, "Absent.in", TAG_DONE);
        ASSERT_NE(link, nullptr);
        RemoveMidiLink(link);
    }
    DeleteMidi(node);
    const std::string said = DebugCaptureTake();
    DebugCaptureStop();
    const std::string line = "no ALSA sequencer";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    // The first and last match are the same, so the sequencer's absence was said exactly once,
    // though three links were made.
    EXPECT_EQ(said.find(line), said.rfind(line)) << said;
}

} // namespace
