// Clusters, nodes and links: what a receiver gets of what is put into its cluster,
// how much its queue holds, and how raw bytes are read into messages.
#include <atomic>
#include <camd/camd.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Queue length that every Pair receiver gets by default; the flood test expects exactly this many
// messages to be kept.
constexpr ULONG kQueue = 2048;
// Sysex buffer size given to Pair receivers by default, and also the size of the buffer Shown
// reads each sysex into.
constexpr ULONG kSysExSize = 10000;

ULONG Pack(UBYTE status, UBYTE first = 0, UBYTE second = 0)
{
    // Puts the status in the top byte, the first data byte in the next and the second data byte in
    // the third, leaving the low byte zero; for example Pack(0x99, 36, 127) gives 0x99247F00.
    return ULONG{status} << 24 | ULONG{first} << 16 | ULONG{second} << 8;
}

// A receiver node on a cluster and a sender node on the same cluster.
struct Pair {
    MidiNode* receiver = nullptr;
    MidiLink* in = nullptr;
    MidiNode* sender = nullptr;
    MidiLink* out = nullptr;
    // Stays -1 until AllocSignal gives a bit; the destructor frees whatever is held here.
    BYTE sigBit = -1;

    explicit Pair(const char* cluster, ULONG queue = kQueue, ULONG sysEx = kSysExSize)
    {
        // The signal is allocated before the receiver is made, so its bit can be passed as
        // MIDI_RecvSignal. Both links name the same cluster, so whatever the sender puts reaches
        // this receiver.
        sigBit = AllocSignal(-1);
        receiver = CreateMidi(MIDI_MsgQueue, queue, MIDI_SysExSize, sysEx, MIDI_RecvSignal, sigBit,
                              TAG_DONE);
        in = AddMidiLink(receiver, MLTYPE_Receiver, MLINK_Location, cluster, TAG_DONE);
        sender = CreateMidi(TAG_DONE);
        out = AddMidiLink(sender, MLTYPE_Sender, MLINK_Location, cluster, TAG_DONE);
    }
    ~Pair()
    {
        // Both nodes are deleted before the signal bit given to the receiver is freed.
        DeleteMidi(sender);
        DeleteMidi(receiver);
        FreeSignal(sigBit);
    }
    // Drains the receiver's queue until GetMidi reports nothing left and returns the messages in
    // the order they were read, which the flood test expects to be oldest first.
    std::vector<MidiMsg> Take()
    {
        std::vector<MidiMsg> got;
        MidiMsg msg;
        while (GetMidi(receiver, &msg)) {
            got.push_back(msg);
        }
        return got;
    }
    std::vector<std::vector<UBYTE>> Parsed(const std::vector<UBYTE>& bytes)
    {
        // Bytes go through the sender link's parser. A message left unfinished at the end of one
        // call is finished by the next call on the same Pair, and the split-buffer test depends on
        // that.
        ParseMidi(out, bytes.data(), static_cast<ULONG>(bytes.size()));
        return Shown();
    }
    // Each message as its bytes (sysex with all of its bytes).
    std::vector<std::vector<UBYTE>> Shown()
    {
        std::vector<std::vector<UBYTE>> shown;
        MidiMsg msg;
        while (GetMidi(receiver, &msg)) {
            // A sysex message carries no bytes of its own. Its bytes are fetched with GetSysEx
            // into a kSysExSize buffer, which is then shrunk to the count returned.
            if (msg.mm_Status == 0xF0) {
                std::vector<UBYTE> bytes(kSysExSize);
                bytes.resize(GetSysEx(receiver, bytes.data(), kSysExSize));
                shown.push_back(bytes);
            } else {
                // Every other message is shown as three bytes, so a message with one data byte
                // shows a trailing 0.
                shown.push_back({msg.mm_Status, msg.mm_Data1, msg.mm_Data2});
            }
        }
        return shown;
    }
};

TEST(Camd, EveryReceiverOfTheClusterGetsWhatIsPutAndIsSignalled)
{
    // The second receiver shares the cluster but has no signal, and the third sits on another
    // cluster. Neither of them is held in a Pair.
    Pair a("Keys.in");
    MidiNode* second = CreateMidi(TAG_DONE);
    MidiLink* secondIn = AddMidiLink(second, MLTYPE_Receiver, MLINK_Location, "Keys.in", TAG_DONE);
    MidiNode* other = CreateMidi(TAG_DONE);
    AddMidiLink(other, MLTYPE_Receiver, MLINK_Location, "Pads.in", TAG_DONE);
    ASSERT_NE(secondIn, nullptr);

    // SetSignal(0, mask) clears the bit and returns the earlier signals, so the check after
    // PutMidi sees only what the put raised.
    SetSignal(0, 1UL << a.sigBit);
    PutMidi(a.out, Pack(0x99, 36, 127));
    EXPECT_EQ(SetSignal(0, 1UL << a.sigBit) & (1UL << a.sigBit), 1UL << a.sigBit);

    MidiMsg msg;
    ASSERT_TRUE(GetMidi(a.receiver, &msg));
    EXPECT_EQ(msg.mm_Status, 0x99);
    EXPECT_EQ(msg.mm_Data1, 36);
    EXPECT_EQ(msg.mm_Data2, 127);
    // One put leaves exactly one message in each receiver on the cluster.
    EXPECT_FALSE(GetMidi(a.receiver, &msg));
    EXPECT_TRUE(GetMidi(second, &msg));
    EXPECT_FALSE(GetMidi(other, &msg)) << "another cluster";

    RemoveMidiLink(secondIn);
    PutMidi(a.out, Pack(0x80, 36, 0));
    EXPECT_FALSE(GetMidi(second, &msg)) << "after its link was removed";
    // The removed link stops only the second node; the note-off still reaches a, so a holds
    // exactly one message.
    EXPECT_EQ(a.Take().size(), 1u);
    DeleteMidi(second);
    DeleteMidi(other);
}

TEST(Camd, AFloodFillsTheQueueOnceAndTheRestIsDropped)
{
    // Nothing reads during the loop, so the first kQueue puts fill the queue and each of the other
    // 97952 is counted as dropped.
    Pair pair("Flood.in");
    for (int i = 0; i < 100000; ++i) {
        PutMidi(pair.out, Pack(0x90, static_cast<UBYTE>(i % 128), 100));
    }
    EXPECT_EQ(MidiDroppedCount(pair.receiver), 100000u - kQueue);
    const std::vector<MidiMsg> got = pair.Take();
    ASSERT_EQ(got.size(), kQueue);
    for (ULONG i = 0; i < kQueue; ++i) {
        // Message i carried i % 128, so this checks that the kept messages are the first ones, in
        // order.
        ASSERT_EQ(got[i].mm_Data1, i % 128) << "oldest first, message " << i;
    }
    PutMidi(pair.out, Pack(0x90, 1, 1));
    EXPECT_EQ(pair.Take().size(), 1u) << "room again once read";
}

TEST(Camd, AFloodWhileTheReceiverReadsLosesOnlyWhatFoundNoRoom)
{
    std::atomic<bool> done{false};
    std::atomic<ULONG> received{0};
    // The receiver must wait in its own task: the signal goes to the node's task.
    MidiNode* receiver = nullptr;
    std::atomic<bool> ready{false};
    std::thread reader([&] {
        const BYTE bit = AllocSignal(-1);
        // The queue holds only 64 messages, so some puts can find no room while the reader is
        // busy.
        receiver = CreateMidi(MIDI_MsgQueue, 64, MIDI_RecvSignal, bit, TAG_DONE);
        AddMidiLink(receiver, MLTYPE_Receiver, MLINK_Location, "Busy.in", TAG_DONE);
        ready = true;
        MidiMsg msg;
        while (!done) {
            Wait(1UL << bit);
            while (GetMidi(receiver, &msg)) {
                ++received;
            }
        }
        FreeSignal(bit);
    });
    // Spins until the node and its link exist; any put made before then would find no receiver on
    // the cluster and be counted nowhere.
    while (!ready) {
        std::this_thread::yield();
    }
    MidiNode* sender = CreateMidi(TAG_DONE);
    MidiLink* out = AddMidiLink(sender, MLTYPE_Sender, MLINK_Location, "Busy.in", TAG_DONE);
    for (int i = 0; i < 100000; ++i) {
        PutMidi(out, Pack(0xB0, 7, static_cast<UBYTE>(i % 128)));
    }
    done = true;
    // done is set before this put, so after the wake-up the reader drains once more and leaves its
    // loop. This put makes the total 100001.
    PutMidi(out, Pack(0xB0, 7, 0)); // wakes the reader for its last round
    reader.join();
    MidiMsg msg;
    while (GetMidi(receiver, &msg)) {
        ++received; // what came after the reader's last look
    }
    // Each put is either received or dropped, so the two add up to 100000 + 1.
    EXPECT_EQ(received + MidiDroppedCount(receiver), 100001u);
    EXPECT_GT(received.load(), 0u);
    DeleteMidi(receiver);
    DeleteMidi(sender);
}

TEST(Camd, RawBytesAreReadAsACableCarriesThem)
{
    using Bytes = std::vector<UBYTE>;
    struct Case {
        const char* what;
        Bytes in;
        std::vector<Bytes> out;
    } cases[] = {
        {"note-on", {0x90, 60, 100}, {{0x90, 60, 100}}},
        {"running status",
         {0x99, 36, 127, 38, 100, 42, 0},
         {{0x99, 36, 127}, {0x99, 38, 100}, {0x99, 42, 0}}},
        {"one data byte, running", {0xC0, 5, 6}, {{0xC0, 5, 0}, {0xC0, 6, 0}}},
        {"real-time inside a message", {0x90, 60, 0xF8, 100}, {{0xF8, 0, 0}, {0x90, 60, 100}}},
        {"real-time keeps running status",
         {0x90, 60, 100, 0xFE, 62, 90},
         {{0x90, 60, 100}, {0xFE, 0, 0}, {0x90, 62, 90}}},
        {"undefined real-time bytes", {0xF9, 0xFD, 0x90, 1, 2}, {{0x90, 1, 2}}},
        {"sysex", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
        {"real-time inside sysex", {0xF0, 1, 0xF8, 2, 0xF7}, {{0xF8, 0, 0}, {0xF0, 1, 2, 0xF7}}},
        {"sysex ends running status", {0x90, 1, 2, 0xF0, 0xF7, 3, 4}, {{0x90, 1, 2}, {0xF0, 0xF7}}},
        {"sysex cut off by a status", {0xF0, 1, 2, 0x80, 60, 0}, {{0x80, 60, 0}}},
        {"system common ends running status",
         {0x90, 1, 2, 0xF3, 7, 3, 4},
         {{0x90, 1, 2}, {0xF3, 7, 0}}},
        {"song position", {0xF2, 0x10, 0x20}, {{0xF2, 0x10, 0x20}}},
        {"tune request", {0xF6}, {{0xF6, 0, 0}}},
        {"data without status", {1, 2, 3, 0xF7, 0xF4, 5}, {}},
        {"status cut off by a status", {0x90, 60, 0xB0, 7, 100}, {{0xB0, 7, 100}}},
    };
    for (const Case& c : cases) {
        // A fresh Pair for each case keeps parser state from one case out of the next. The cluster
        // name is reused only after the previous Pair is destroyed.
        Pair pair("Parse.in");
        EXPECT_EQ(pair.Parsed(c.in), c.out) << c.what;
    }
}

TEST(Camd, AMessageCutByTheEndOfABufferIsFinishedByTheNext)
{
    Pair pair("Pieces.in");
    // 0x90 60 has no second data byte yet, so nothing is shown until 100 arrives. The 61 after it
    // opens a running-status note that is still waiting for its second data byte.
    EXPECT_TRUE(pair.Parsed({0x90, 60}).empty());
    EXPECT_EQ(pair.Parsed({100, 61}), (std::vector<std::vector<UBYTE>>{{0x90, 60, 100}}));
    EXPECT_TRUE(pair.Parsed({0xF0, 1}).empty());
    EXPECT_EQ(pair.Parsed({50, 0xF7}), (std::vector<std::vector<UBYTE>>{{0xF0, 1, 50, 0xF7}}))
        << "the note's lone 61 was cut off by the sysex";
}

TEST(Camd, SysExLargerThanTheNodeHoldsIsDroppedWhole)
{
    // The sysex buffer holds 16 bytes, and the first sysex is 22 bytes (0xF0, twenty data bytes,
    // 0xF7).
    Pair pair("Big.in", kQueue, 16);
    std::vector<UBYTE> big = {0xF0};
    big.insert(big.end(), 20, 0x11);
    big.push_back(0xF7);
    big.insert(big.end(), {0xF0, 1, 2, 0xF7, 0x90, 3, 4});
    const auto shown = pair.Parsed(big);
    // Only the small sysex and the note 0x90 3 4 are kept; the big sysex counts as one drop.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], (std::vector<UBYTE>{0xF0, 1, 2, 0xF7}));
    EXPECT_EQ(MidiDroppedCount(pair.receiver), 1u);

    std::vector<UBYTE> endless = {0xF0};
    // 200001 bytes with no 0xF7. The 0xF7 in the next call ends it, and only the note after it
    // comes through.
    endless.insert(endless.end(), 200000, 0x22);
    EXPECT_TRUE(pair.Parsed(endless).empty()) << "an endless sysex is never kept";
    EXPECT_EQ(pair.Parsed({0xF7, 0x90, 1, 1}).size(), 1u);
}

TEST(Camd, PutMidiTakesSevenBitsAndOnlyWholeMessages)
{
    Pair pair("Put.in");
    // Data bytes are cut to seven bits: 0xBC becomes 0x3C and 0xFF becomes 0x7F. 0xC3 keeps one
    // data byte, 0x40 is no status, a sysex cannot be put whole, and 0xF8 loses its data bytes.
    PutMidi(pair.out, Pack(0x90, 0xBC, 0xFF));
    PutMidi(pair.out, Pack(0xC3, 5, 99));
    PutMidi(pair.out, Pack(0x40, 1, 2));
    PutMidi(pair.out, Pack(0xF0, 1, 2));
    PutMidi(pair.out, Pack(0xF8, 1, 2));
    PutMidi(pair.in, Pack(0x90, 1, 2)); // a receiver link sends nothing
    PutMidi(nullptr, Pack(0x90, 1, 2));
    EXPECT_EQ(pair.Shown(),
              (std::vector<std::vector<UBYTE>>{{0x90, 0x3C, 0x7F}, {0xC3, 5, 0}, {0xF8, 0, 0}}));
}

TEST(Camd, MessageTypes)
{
    struct Case {
        UBYTE status;
        UBYTE first;
        LONG type;
    } cases[] = {
        {0x90, 60, MMT_Note},     {0x8F, 60, MMT_Note},     {0xA0, 1, MMT_PolyPress},
        {0xB0, 7, MMT_Ctrl},      {0xB0, 123, MMT_Mode},    {0xC0, 0, MMT_Prog},
        {0xD0, 0, MMT_ChanPress}, {0xE0, 0, MMT_PitchBend}, {0xF0, 0, MMT_SysEx},
        {0xF2, 0, MMT_SysCom},    {0xF8, 0, MMT_RealTime},  {0xFF, 0, MMT_RealTime},
        {0x3C, 0, MMT_Invalid},
    };
    for (const Case& c : cases) {
        // Only the status and the first data byte are set here; the other fields start at zero.
        MidiMsg msg{c.status, c.first};
        EXPECT_EQ(MidiMsgType(&msg), c.type) << std::hex << int{c.status};
    }
    EXPECT_EQ(MidiMsgType(nullptr), MMT_Invalid);
}

TEST(Camd, BadArgumentsMakeNothing)
{
    // A queue of zero and one of 1 << 20 are both refused.
    EXPECT_EQ(CreateMidi(MIDI_MsgQueue, 0, TAG_DONE), nullptr);
    EXPECT_EQ(CreateMidi(MIDI_MsgQueue, 1 << 20, TAG_DONE), nullptr);
    MidiNode* node = CreateMidi(TAG_DONE);
    EXPECT_EQ(AddMidiLink(node, MLTYPE_Receiver, TAG_DONE), nullptr);
    EXPECT_EQ(AddMidiLink(node, MLTYPE_Receiver, MLINK_Location, "", TAG_DONE), nullptr);
    EXPECT_EQ(AddMidiLink(node, 7, MLINK_Location, "x.in", TAG_DONE), nullptr);
    EXPECT_EQ(AddMidiLink(nullptr, MLTYPE_Receiver, MLINK_Location, "x.in", TAG_DONE), nullptr);
    // GetMidi on an empty queue must leave every field of the message as it was, checked here on
    // the status and the time.
    MidiMsg sentinel{0x12, 0x34, 0x56, 0x78, 0x9ABC};
    EXPECT_FALSE(GetMidi(node, &sentinel));
    EXPECT_EQ(sentinel.mm_Status, 0x12);
    EXPECT_EQ(sentinel.mm_Time, 0x9ABCu);
    UBYTE byte = 0x42;
    EXPECT_EQ(GetSysEx(node, &byte, 1), 0u);
    DeleteMidi(node);
    DeleteMidi(nullptr);
    RemoveMidiLink(nullptr);
}

TEST(Camd, UsbClusterNamesFitTheirBlock)
{
    // One two-byte UTF-8 character. Sixty of them make 120 bytes, so a cut at an odd byte count
    // would split a character.
    const std::string e9 = "\xc3\xa9";
    std::string accents;
    for (int i = 0; i < 60; ++i) {
        accents += e9;
    }
    struct Case {
        const char* what;
        std::string product;
        ULONG size;
        std::string cluster;
    } cases[] = {
        {"short", "Keyboard 49", 100, "Keyboard 49.in"},
        {"empty", "", 100, ".in"},
        {"just fits", std::string(96, 'k'), 100, std::string(96, 'k') + ".in"},
        {"one too many", std::string(97, 'k'), 100, std::string(96, 'k') + ".in"},
        {"long", std::string(500, 'k'), 100, std::string(96, 'k') + ".in"},
        {"cut at a character", accents, 100, accents.substr(0, 96) + ".in"},
        {"cut at a character, odd room", "a" + accents, 100, "a" + accents.substr(0, 94) + ".in"},
        {"no room for a name", "Keys", 4, ".in"},
        {"no room at all", "Keys", 3, ""},
    };
    for (const Case& c : cases) {
        // The eight '#' bytes past the block show any write beyond the size given.
        std::vector<char> block(c.size + 8, '#');
        CamdUsbClusterName(c.product.c_str(), block.data(), c.size);
        EXPECT_EQ(std::string(block.data()), c.cluster) << c.what;
        EXPECT_EQ(block[c.size], '#') << c.what << ": wrote past its block";
    }
    char block[8] = "xxxxxxx";
    // A null product name gives the same ".in" as an empty one.
    CamdUsbClusterName(nullptr, block, sizeof block);
    EXPECT_STREQ(block, ".in");
}

} // namespace
