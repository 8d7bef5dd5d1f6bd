// audio.output: plays the sound of its source (port 0) on the audio device from
// RGM_Start on, and signals a task once everything has sounded.
#pragma once

#include <atomic>
#include <reggae/medianode.h>

struct AudioStream;

class AudioOutput : public MediaNode {
public:
    ~AudioOutput() override; // a playing stream is stopped first

    bool IsInput(ULONG port) const override { return port == 0; }
    void SignalAtEnd(Task* task, ULONG bit) override;
    bool Start() override;

private:
    static void Ended(void* user);
    void SignalTask();

    // Written by the owning task, read by the audio thread when the stream ends.
    std::atomic<Task*> task_{nullptr};
    std::atomic<ULONG> signals_{0};
    AudioStream* stream_ = nullptr; // the owning task's
};

MediaNode* MakeAudioOutput(TagItem* tags, LONG* error);
