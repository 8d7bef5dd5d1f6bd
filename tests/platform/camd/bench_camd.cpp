// How fast a receiver takes messages: bursts of messages put into a cluster and read
// by a receiver in its own thread, woken by its signal, against the same bursts put
// and read in one thread. A burst is half a MIDI input's queue, so none is dropped;
// items per second is how many messages a second one receiver takes.
#include <atomic>
#include <benchmark/benchmark.h>
#include <camd/camd.h>
#include <thread>

namespace {

constexpr ULONG kQueue = 2048;
constexpr int kBurst = 1024;
constexpr ULONG kNoteOn = 0x99247F00;

void BM_ReceiverTakesBurst(benchmark::State& state)
{
    std::atomic<long> received{0};
    std::atomic<bool> stop{false};
    std::atomic<Task*> readerTask{nullptr};
    std::thread reader([&] {
        const BYTE bit = AllocSignal(-1);
        MidiNode* node = CreateMidi(MIDI_MsgQueue, kQueue, MIDI_RecvSignal, bit, TAG_DONE);
        MidiLink* link = AddMidiLink(node, MLTYPE_Receiver, MLINK_Location, "Bench.in", TAG_DONE);
        readerTask = FindTask(nullptr);
        MidiMsg msg;
        while (!stop) {
            Wait((1UL << bit) | SIGBREAKF_CTRL_C);
            while (GetMidi(node, &msg)) {
                ++received;
            }
        }
        RemoveMidiLink(link);
        DeleteMidi(node);
        FreeSignal(bit);
    });
    while (readerTask == nullptr) {
        std::this_thread::yield();
    }
    MidiNode* sender = CreateMidi(TAG_DONE);
    MidiLink* out = AddMidiLink(sender, MLTYPE_Sender, MLINK_Location, "Bench.in", TAG_DONE);
    long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            PutMidi(out, kNoteOn);
        }
        sent += kBurst;
        while (received < sent) {
            std::this_thread::yield();
        }
    }
    stop = true;
    Signal(readerTask, SIGBREAKF_CTRL_C);
    reader.join();
    DeleteMidi(sender);
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_ReceiverTakesBurst)->UseRealTime();

void BM_QueueOnlyBurst(benchmark::State& state)
{
    MidiNode* node = CreateMidi(MIDI_MsgQueue, kQueue, TAG_DONE);
    AddMidiLink(node, MLTYPE_Receiver, MLINK_Location, "Bench1.in", TAG_DONE);
    MidiNode* sender = CreateMidi(TAG_DONE);
    MidiLink* out = AddMidiLink(sender, MLTYPE_Sender, MLINK_Location, "Bench1.in", TAG_DONE);
    MidiMsg msg;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            PutMidi(out, kNoteOn);
        }
        while (GetMidi(node, &msg)) {
        }
    }
    DeleteMidi(sender);
    DeleteMidi(node);
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_QueueOnlyBurst)->UseRealTime();

} // namespace
