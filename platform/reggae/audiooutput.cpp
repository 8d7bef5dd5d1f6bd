/*
 * An output node that gives its source's PCM view to the audio device as one stream and signals a
 * task when that stream ends. Ended, the stream's end callback, runs on the audio thread and reads
 * the task and mask through SignalTask, so both are atomics. Start also signals at once when no
 * stream begins.
 */
#include <audio/audio.h>
#include <new>
#include <reggae/audiooutput.h>

AudioOutput::~AudioOutput()
{
    AudioStreamStop(stream_);
}

void AudioOutput::SignalAtEnd(Task* task, ULONG bit)
{
    // A bit of 32 or more gives an empty mask, which is never sent. The mask is stored before the
    // task, so a reader that sees the new task also sees its mask.
    signals_.store(bit < 32 ? 1UL << bit : 0);
    task_.store(task);
}

void AudioOutput::SignalTask()
{
    Task* task = task_.load();
    const ULONG signals = signals_.load();
    if (task && signals) {
        Signal(task, signals);
    }
}

void AudioOutput::Ended(void* user)
{
    static_cast<AudioOutput*>(user)->SignalTask();
}

bool AudioOutput::Start()
{
    if (stream_) {
        return false; // one playback per output
    }
    const Link source = SourceOf(0);
    PcmView view;
    if (source.node && source.node->View(source.port, view)) {
        AudioStreamDesc desc;
        desc.data = view.data;
        desc.bytes = view.bytes;
        desc.channels = view.channels;
        desc.rate = view.rate;
        desc.bits = view.bits;
        desc.gain = float(view.volume) / 65536.0f;
        desc.ended = Ended;
        desc.user = this;
        stream_ = AudioStreamStart(desc);
    }
    if (!stream_) {
        // Nothing will sound, so nothing is left to wait for.
        SignalTask();
        return false;
    }
    return true;
}

MediaNode* MakeAudioOutput(TagItem*, LONG* error)
{
    auto* node = new (std::nothrow) AudioOutput;
    if (!node) {
        *error = RGERR_NO_MEMORY;
    }
    return node;
}
