// The null and capture backends: a thread that renders the mixer in real time,
// 10 ms at a time, and either drops the sound or writes it to a WAV file.
#include <atomic>
#include <audio/backend.h>
#include <chrono>
#include <sndfile.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr ULONG kBlockFrames = kAudioDeviceRate / 100;
constexpr auto kBlockTime = std::chrono::milliseconds(10);
// After a stall longer than this the clock starts afresh instead of catching up.
constexpr auto kLateLimit = std::chrono::milliseconds(200);

class PacedBackend : public AudioBackend {
public:
    explicit PacedBackend(std::string capturePath) : capturePath_(std::move(capturePath)) {}
    ~PacedBackend() override { Close(); }

    bool Open(AudioMixer* mixer) override
    {
        if (!capturePath_.empty()) {
            SF_INFO info{};
            info.samplerate = kAudioDeviceRate;
            info.channels = kAudioDeviceChannels;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            file_ = sf_open(capturePath_.c_str(), SFM_WRITE, &info);
            if (!file_) {
                return false;
            }
        }
        mixer_ = mixer;
        running_.store(true);
        try {
            thread_ = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            // No thread to pace the device: it does not open, and nothing is thrown on.
            running_.store(false);
            if (file_) {
                sf_close(file_);
                file_ = nullptr;
            }
            return false;
        }
        return true;
    }

    void Close() override
    {
        running_.store(false);
        if (thread_.joinable()) {
            thread_.join();
        }
        if (file_) {
            sf_close(file_);
            file_ = nullptr;
        }
    }

    const char* Name() const override { return capturePath_.empty() ? "null" : "capture"; }

private:
    void Run()
    {
        std::vector<std::int16_t> block(kBlockFrames * kAudioDeviceChannels);
        auto due = std::chrono::steady_clock::now();
        while (running_.load()) {
            mixer_->Render(block.data(), kBlockFrames);
            if (file_) {
                sf_writef_short(file_, block.data(), kBlockFrames);
            }
            due += kBlockTime;
            const auto now = std::chrono::steady_clock::now();
            if (now - due > kLateLimit) {
                due = now;
            }
            std::this_thread::sleep_until(due);
        }
    }

    std::string capturePath_;
    SNDFILE* file_ = nullptr;
    AudioMixer* mixer_ = nullptr;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace

std::unique_ptr<AudioBackend> MakeNullBackend()
{
    return std::make_unique<PacedBackend>(std::string());
}

std::unique_ptr<AudioBackend> MakeCaptureBackend(const std::string& path)
{
    return std::make_unique<PacedBackend>(path);
}
