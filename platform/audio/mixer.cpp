/*
 * Mixes the joined streams into the device's 16-bit stereo under renderLock_, which the audio
 * thread takes for every block. Add pushes a new stream onto the lock-free incoming_ stack, and
 * each Render first moves that stack onto the end of active_. RenderBlock unlinks a stream once a
 * stop is requested or once it has finished, then marks it released. Remove waits for that mark
 * before it frees the stream, and does the unlinking itself if the audio thread stays silent past
 * kStalledDevice. EndAll and the destructor empty both lists under the lock.
 */
#include <algorithm>
#include <audio/mixer.h>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// How long a stop waits for the audio thread before it takes the render lock itself.
constexpr auto kStalledDevice = std::chrono::milliseconds(250);

// The stream is no longer the mixer's; nothing of it may be touched afterwards.
void Release(AudioStream* stream, bool runEnded)
{
    // `ended` runs before the flag is stored, because once `released` is seen, Remove on another
    // task may delete the stream.
    const AudioStreamDesc& desc = stream->Desc();
    if (runEnded && desc.ended) {
        desc.ended(desc.user);
    }
    stream->released.store(true, std::memory_order_release);
}

} // namespace

// One block's worth of float samples; Render never hands RenderBlock more than kMaxBlock frames,
// so this buffer always suffices.
AudioMixer::AudioMixer() : mix_(AudioStream::kMaxBlock * kAudioDeviceChannels) {}

AudioMixer::~AudioMixer()
{
    std::lock_guard<std::mutex> lock(renderLock_);
    // Streams pushed but never joined are taken first, so they are freed too.
    TakeIncoming();
    while (active_) {
        AudioStream* stream = active_;
        active_ = stream->next;
        delete stream;
    }
}

AudioStream* AudioMixer::Add(const AudioStreamDesc& desc)
{
    AudioStream* stream = AudioStream::Make(desc);
    if (!stream) {
        return nullptr;
    }
    AudioStream* head = incoming_.load(std::memory_order_relaxed);
    // On a failed exchange `head` is reloaded and `next` re-pointed; the release order makes the
    // stream's fields visible to the audio thread's acquire exchange in TakeIncoming.
    do {
        stream->next = head;
    } while (!incoming_.compare_exchange_weak(head, stream, std::memory_order_release,
                                              std::memory_order_relaxed));
    return stream;
}

void AudioMixer::Remove(AudioStream* stream)
{
    if (!stream) {
        return;
    }
    stream->stopRequested.store(true, std::memory_order_release);
    const auto deadline = std::chrono::steady_clock::now() + kStalledDevice;
    // Polls every millisecond; the acquire load pairs with the release store in Release, so the
    // stream is no longer touched once this reads true.
    while (!stream->released.load(std::memory_order_acquire)) {
        if (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // The audio thread does not run (a closed or lost device): do its part here.
        std::lock_guard<std::mutex> lock(renderLock_);
        TakeIncoming();
        AudioStream** link = &active_;
        while (*link) {
            AudioStream* s = *link;
            if (s->stopRequested.load(std::memory_order_acquire)) {
                *link = s->next;
                Release(s, false);
            } else {
                link = &s->next;
            }
        }
    }
    delete stream;
}

void AudioMixer::TakeIncoming()
{
    // Emptying the whole stack in one exchange leaves Add free to push again at once.
    AudioStream* taken = incoming_.exchange(nullptr, std::memory_order_acquire);
    // The stack holds the newest first; joining in the order of the starts keeps the
    // mix the same from run to run.
    AudioStream* ordered = nullptr;
    while (taken) {
        AudioStream* next = taken->next;
        taken->next = ordered;
        ordered = taken;
        taken = next;
    }
    // The walk to the tail is linear in the number of active streams, and it happens once per
    // Render.
    AudioStream** tail = &active_;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = ordered;
}

void AudioMixer::Render(std::int16_t* out, ULONG frames)
{
    std::lock_guard<std::mutex> lock(renderLock_);
    TakeIncoming();
    while (frames > 0) {
        // For example, 1.5 blocks' worth of frames renders as one full block and then one half
        // block.
        const ULONG block = frames < AudioStream::kMaxBlock ? frames : AudioStream::kMaxBlock;
        RenderBlock(out, block);
        out += block * kAudioDeviceChannels;
        frames -= block;
    }
}

void AudioMixer::RenderBlock(std::int16_t* out, ULONG frames)
{
    float* mix = mix_.data();
    const ULONG samples = frames * kAudioDeviceChannels;
    std::fill(mix, mix + samples, 0.0f);
    AudioStream** link = &active_;
    while (*link) {
        AudioStream* stream = *link;
        // A stop wins over mixing: a stopped stream is not mixed into this block and its `ended`
        // does not run.
        if (stream->stopRequested.load(std::memory_order_acquire)) {
            *link = stream->next;
            Release(stream, false);
        } else if (stream->MixInto(mix, frames)) {
            *link = stream->next;
            Release(stream, true);
        } else {
            link = &stream->next;
        }
    }
    for (ULONG i = 0; i < samples; ++i) {
        // Full scale maps to 32768 and is clamped, so 1.0 gives 32767 and -1.0 gives -32768; a sum
        // of loud streams clips here rather than wrapping.
        const float v = std::nearbyint(mix[i] * 32768.0f);
        out[i] =
            static_cast<std::int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
    }
}

void AudioMixer::EndAll()
{
    std::lock_guard<std::mutex> lock(renderLock_);
    TakeIncoming();
    while (active_) {
        AudioStream* stream = active_;
        active_ = stream->next;
        // `ended` runs only for streams whose stop was not requested.
        Release(stream, !stream->stopRequested.load(std::memory_order_acquire));
    }
}
