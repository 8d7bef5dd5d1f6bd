// The file decoder's source for MP3, over libmpg123: it decodes 16-bit samples
// straight into the caller's buffer.
#include <audio/audio.h>
#include <mpg123.h>
#include <mutex>
#include <reggae/pcmsource.h>
#include <reggae/reggae.h>

namespace {

class Mp3Source : public PcmSource {
public:
    explicit Mp3Source(mpg123_handle* handle) : handle_(handle) {}
    ~Mp3Source() override
    {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

    ULONG ReadFrames(UBYTE* out, ULONG frames) override
    {
        const std::size_t frameBytes = std::size_t{channels} * 2;
        // Never more than the length counted at the start: the callers' buffers hold
        // that much.
        const UQUAD left = frames_left();
        const std::size_t want = std::size_t(left < frames ? left : frames) * frameBytes;
        std::size_t done = 0;
        int announcements = 0;
        while (done < want) {
            std::size_t got = 0;
            const int result = mpg123_read(handle_, out + done, want - done, &got);
            done += got;
            // The library announces the output format once before its first samples.
            if (result == MPG123_NEW_FORMAT && ++announcements < 3) {
                continue;
            }
            if (result != MPG123_OK || got == 0) {
                break; // the end, or an error that ends the data
            }
        }
        const std::size_t whole = done / frameBytes * frameBytes;
        SwapToBigEndian(out, whole / 2);
        delivered_ += whole / frameBytes;
        return ULONG(whole / frameBytes);
    }

private:
    UQUAD frames_left() const { return frames > delivered_ ? frames - delivered_ : 0; }

    mpg123_handle* handle_;
    UQUAD delivered_ = 0;
};

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

} // namespace

std::unique_ptr<PcmSource> OpenMp3(int fd, LONG* error)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int result = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &result));
    if (!handle) {
        *error = RGERR_NO_MEMORY;
        return nullptr;
    }
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // A damaged stretch, or junk before the first frame, is searched through to its
    // end however long it is: a file loses only what is damaged.
    mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, -1, 0);
    if (mpg123_open_fd(handle.get(), fd) != MPG123_OK) {
        *error = RGERR_DAMAGED_DATA;
        return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate < 1 ||
        channels < 1) {
        *error = RGERR_DAMAGED_DATA;
        return nullptr;
    }
    if (!AudioFormatPlayable(ULONG(channels), ULONG(rate), 16)) {
        *error = RGERR_UNSUPPORTED_AUDIO;
        return nullptr;
    }
    // One output format for the whole file: the first frame's, as 16-bit samples.
    mpg123_format_none(handle.get());
    if (mpg123_format(handle.get(), rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        *error = RGERR_UNSUPPORTED_AUDIO;
        return nullptr;
    }
    // Counting the frames reads the headers of the whole file, not its sound; a file
    // that does not tell its length is thus never cut short nor padded.
    if (mpg123_scan(handle.get()) != MPG123_OK) {
        *error = RGERR_DAMAGED_DATA;
        return nullptr;
    }
    const off_t frames = mpg123_length(handle.get());
    if (frames <= 0) {
        *error = RGERR_DAMAGED_DATA;
        return nullptr;
    }
    auto source = std::make_unique<Mp3Source>(handle.release());
    source->channels = ULONG(channels);
    source->rate = ULONG(rate);
    source->frames = UQUAD(frames);
    source->formatName = "MP3";
    return source;
}
