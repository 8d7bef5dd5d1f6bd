// The file decoder's source for MP3, over libmpg123: it decodes 16-bit samples
// straight into the caller's buffer.
//
// The library reads the file's MP3 frames alone, as FindMp3Frames found them (no
// tags, junk or damaged stretches), through a block of memory of its own handle, a
// large read() at a time, not a read() for every frame header and body. A long pull is
// decoded on several threads: the first stretch by the source's own handle, every
// other one by a handle of its own that counts the file's frames as the first did
// and seeks to its stretch sample by sample. The library decodes a few frames ahead
// of a seek, so a stretch's samples are those a decode from the start gives there.
#include <algorithm>
#include <atomic>
#include <audio/audio.h>
#include <cstring>
#include <exec/exec.h>
#include <memory>
#include <mpg123.h>
#include <mutex>
#include <new>
#include <reggae/mp3frames.h>
#include <reggae/pcmsource.h>
#include <reggae/reggae.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Read from the file at a time.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
// A stretch decoded on a thread of its own is at least this many seconds long: a
// handle of its own reads every frame header of the file first.
constexpr UQUAD kStretchSeconds = 10;
// Frames a stretch's handle decodes before it, to be compared: four MP3 frames.
constexpr ULONG kLeadFrames = 4 * 1152;

std::atomic<ULONG> g_decodeThreads{0}; // 0: one for each processor

// The file as libmpg123 reads it (its view: the runs of frames one after the other),
// through a block of memory. Reads with pread, so that the handles of one file never move each
// other's place in it.
class BlockReader {
public:
    BlockReader(int fd, std::shared_ptr<const Mp3View> view) : fd_(fd), view_(std::move(view)) {}

    static ssize_t Read(void* self, void* to, std::size_t count)
    {
        return static_cast<BlockReader*>(self)->ReadAt(static_cast<UBYTE*>(to), count);
    }

    static off_t Seek(void* self, off_t offset, int whence)
    {
        auto* reader = static_cast<BlockReader*>(self);
        const off_t base = whence == SEEK_CUR
                               ? off_t(reader->at_)
                               : (whence == SEEK_END ? off_t(reader->view_->size) : 0);
        if (base + offset < 0) {
            return -1;
        }
        reader->at_ = UQUAD(base + offset);
        return off_t(reader->at_);
    }

private:
    ssize_t ReadAt(UBYTE* to, std::size_t count)
    {
        std::size_t done = 0;
        while (done < count) {
            if (at_ < blockStart_ || at_ >= blockStart_ + blockLength_) {
                if (!Fill()) {
                    return done > 0 ? ssize_t(done) : -1;
                }
                if (blockLength_ == 0) {
                    break; // the end of the file
                }
            }
            const std::size_t offset = std::size_t(at_ - blockStart_);
            const std::size_t take = std::min(count - done, blockLength_ - offset);
            std::memcpy(to + done, block_.data() + offset, take);
            done += take;
            at_ += take;
        }
        return ssize_t(done);
    }

    bool Fill()
    {
        try {
            block_.resize(kBlockBytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
        blockStart_ = at_;
        blockLength_ = 0;
        UQUAD pieceAt = 0; // where the piece starts in what the library reads
        for (const Mp3Piece& piece : view_->pieces) {
            const UQUAD at = blockStart_ + blockLength_;
            if (blockLength_ == kBlockBytes) {
                break;
            }
            if (at >= pieceAt && at < pieceAt + piece.length) {
                const UQUAD from = piece.at + (at - pieceAt);
                const auto take = std::size_t(
                    std::min<UQUAD>(kBlockBytes - blockLength_, pieceAt + piece.length - at));
                if (piece.made) {
                    std::memcpy(block_.data() + blockLength_, view_->made.data() + from, take);
                } else if (!ReadFileAt(fd_, block_.data() + blockLength_, take, from)) {
                    return false;
                }
                blockLength_ += take;
            }
            pieceAt += piece.length;
        }
        return true;
    }

    int fd_;
    std::shared_ptr<const Mp3View> view_;
    std::vector<UBYTE> block_;
    UQUAD blockStart_ = 0;
    std::size_t blockLength_ = 0;
    UQUAD at_ = 0;
};

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// A handle open on the file, with the reader it reads through (which must outlive it).
struct Mp3Handle {
    std::unique_ptr<BlockReader> reader;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle;
};

struct Mp3Format {
    ULONG rate = 0;
    ULONG channels = 0;
    UQUAD frames = 0;
};

// Opens the file on a new handle and counts its frames; RGERR_NONE, or a code.
LONG OpenHandle(int fd, const std::shared_ptr<const Mp3View>& view, Mp3Handle* opened,
                Mp3Format* format)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int result = MPG123_OK;
    Mp3Handle made;
    made.reader.reset(new (std::nothrow) BlockReader(fd, view));
    made.handle.reset(mpg123_new(nullptr, &result));
    if (!made.reader || !made.handle) {
        return RGERR_NO_MEMORY;
    }
    mpg123_handle* handle = made.handle.get();
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // The library reads the file's frames alone (mp3frames.h): past the zeros where
    // frames were left out it searches on to the next frame, never giving up.
    mpg123_param(handle, MPG123_RESYNC_LIMIT, -1, 0);
    if (mpg123_replace_reader_handle(handle, BlockReader::Read, BlockReader::Seek, nullptr) !=
            MPG123_OK ||
        mpg123_open_handle(handle, made.reader.get()) != MPG123_OK) {
        return RGERR_DAMAGED_DATA;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate < 1 ||
        channels < 1) {
        return RGERR_DAMAGED_DATA;
    }
    if (!AudioFormatPlayable(ULONG(channels), ULONG(rate), 16)) {
        return RGERR_UNSUPPORTED_AUDIO;
    }
    // One output format for the whole file: the first frame's, as 16-bit samples.
    mpg123_format_none(handle);
    if (mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        return RGERR_UNSUPPORTED_AUDIO;
    }
    // Counting the frames reads the headers of the whole file, not its sound; a file
    // that does not tell its length is thus never cut short nor padded.
    if (mpg123_scan(handle) != MPG123_OK) {
        return RGERR_DAMAGED_DATA;
    }
    const off_t frames = mpg123_length(handle);
    if (frames <= 0) {
        return RGERR_DAMAGED_DATA;
    }
    *format = {ULONG(rate), ULONG(channels), UQUAD(frames)};
    *opened = std::move(made);
    return RGERR_NONE;
}

// Up to `frames` frames from where the handle stands, as big-endian samples.
ULONG DecodeFrames(mpg123_handle* handle, UBYTE* out, ULONG frames, ULONG channels)
{
    const std::size_t frameBytes = std::size_t{channels} * 2;
    const std::size_t want = std::size_t{frames} * frameBytes;
    std::size_t done = 0;
    int announcements = 0;
    while (done < want) {
        std::size_t got = 0;
        const int result = mpg123_read(handle, out + done, want - done, &got);
        done += got;
        // The library announces the output format once before its first samples.
        if (result == MPG123_NEW_FORMAT && ++announcements < 3) {
            continue;
        }
        if (result != MPG123_OK || got == 0) {
            break; // the end, or an error that ends the data
        }
    }
    const std::size_t whole = done / frameBytes;
    SwapToBigEndian(out, whole * channels);
    return ULONG(whole);
}

// Whether the sound changes within these bytes: digital silence, or any sound that
// repeats frame by frame, cannot tell one place from another.
bool Varies(const UBYTE* bytes, std::size_t size, std::size_t frameBytes)
{
    for (std::size_t i = frameBytes; i < size; ++i) {
        if (bytes[i] != bytes[i - frameBytes]) {
            return true;
        }
    }
    return false;
}

// One stretch of a long pull, and the handle that decodes it.
struct Stretch {
    ULONG start = 0; // frames from the start of the pull
    ULONG length = 0;
    ULONG got = 0;
    Mp3Handle handle;
    // What the handle decoded just before `start`, to be found at the end of the
    // stretch before.
    std::vector<UBYTE> lead;
};

class Mp3Source : public PcmSource {
public:
    Mp3Source(int fd, std::shared_ptr<const Mp3View> view, Mp3Handle own)
        : fd_(fd), view_(std::move(view)), own_(std::move(own))
    {
    }

    ULONG ReadFrames(UBYTE* out, ULONG frames) override
    {
        // Never more than the length counted at the start: the callers' buffers hold
        // that much.
        const auto want = ULONG(std::min<UQUAD>(frames, frames_left()));
        const ULONG count = Stretches(want);
        const ULONG got = count > 1 ? ReadStretches(out, want, count)
                                    : DecodeFrames(own_.handle.get(), out, want, channels);
        delivered_ += got;
        return got;
    }

private:
    UQUAD frames_left() const { return frames > delivered_ ? frames - delivered_ : 0; }

    ULONG Stretches(ULONG want) const
    {
        const ULONG threads =
            g_decodeThreads.load() != 0 ? g_decodeThreads.load() : ExecProcessors();
        const UQUAD shortest = kStretchSeconds * rate;
        return ULONG(std::min<UQUAD>(threads, std::max<UQUAD>(1, want / shortest)));
    }

    // A stretch after the first: a handle of its own, sought to a little before it.
    void DecodeStretch(Stretch& stretch, UBYTE* out) const
    {
        const std::size_t frameBytes = std::size_t{channels} * 2;
        Mp3Format format;
        if (OpenHandle(fd_, view_, &stretch.handle, &format) != RGERR_NONE || format.rate != rate ||
            format.channels != channels) {
            return;
        }
        mpg123_handle* handle = stretch.handle.handle.get();
        const off_t from = off_t(delivered_ + stretch.start - kLeadFrames);
        try {
            stretch.lead.resize(kLeadFrames * frameBytes);
        } catch (const std::bad_alloc&) {
            return;
        }
        if (mpg123_seek(handle, from, SEEK_SET) != from ||
            DecodeFrames(handle, stretch.lead.data(), kLeadFrames, channels) != kLeadFrames) {
            stretch.lead.clear();
            return;
        }
        stretch.got =
            DecodeFrames(handle, out + stretch.start * frameBytes, stretch.length, channels);
    }

    // `want` frames in `count` stretches at once. A stretch counts when what its handle
    // decoded just before it is what the stretch before ended with: then the handle
    // stands where a decode from the start stands there. Where a damaged file makes
    // the counted frames and the decoded ones part (a seek then lands elsewhere), the
    // handle of the stretch before decodes on from there to the end. The handle that
    // decoded the last stretch reads on from then on.
    ULONG ReadStretches(UBYTE* out, ULONG want, ULONG count)
    {
        const std::size_t frameBytes = std::size_t{channels} * 2;
        std::vector<Stretch> stretches;
        try {
            stretches.resize(count);
        } catch (const std::bad_alloc&) {
            return DecodeFrames(own_.handle.get(), out, want, channels);
        }
        for (ULONG k = 0; k < count; ++k) {
            stretches[k].start = ULONG(UQUAD{want} * k / count);
            stretches[k].length = ULONG(UQUAD{want} * (k + 1) / count) - stretches[k].start;
        }
        stretches[0].handle = std::move(own_);
        ExecRunParallel(count, count, [&](ULONG k) {
            if (k == 0) {
                stretches[0].got = DecodeFrames(stretches[0].handle.handle.get(), out,
                                                stretches[0].length, channels);
            } else {
                DecodeStretch(stretches[k], out);
            }
        });
        ULONG done = stretches[0].got;
        ULONG last = 0;
        for (ULONG k = 1; k < count && done == stretches[k].start; ++k) {
            const Stretch& stretch = stretches[k];
            const UBYTE* before = out + (stretch.start - kLeadFrames) * frameBytes;
            if (!stretch.lead.empty() &&
                Varies(stretch.lead.data(), stretch.lead.size(), frameBytes) &&
                std::memcmp(stretch.lead.data(), before, stretch.lead.size()) == 0) {
                done += stretch.got;
                last = k;
                continue;
            }
            done += DecodeFrames(stretches[last].handle.handle.get(), out + done * frameBytes,
                                 want - done, channels);
            break;
        }
        // What stretches after the end decoded does not count.
        std::memset(out + std::size_t{done} * frameBytes, 0, (want - done) * frameBytes);
        own_ = std::move(stretches[last].handle);
        return done;
    }

    int fd_;
    std::shared_ptr<const Mp3View> view_;
    Mp3Handle own_;
    UQUAD delivered_ = 0;
};

} // namespace

void ReggaeSetDecodeThreads(ULONG threads)
{
    g_decodeThreads.store(threads);
}

std::unique_ptr<PcmSource> OpenMp3(int fd, LONG* error)
{
    struct stat info {};
    auto view = std::make_shared<Mp3View>();
    if (fstat(fd, &info) != 0 || !FindMp3Frames(fd, UQUAD(info.st_size), view.get())) {
        *error = RGERR_CANNOT_OPEN;
        return nullptr;
    }
    if (view->pieces.empty()) {
        *error = RGERR_UNKNOWN_FORMAT;
        return nullptr;
    }
    Mp3Handle handle;
    Mp3Format format;
    *error = OpenHandle(fd, view, &handle, &format);
    if (*error != RGERR_NONE) {
        return nullptr;
    }
    auto source =
        std::unique_ptr<Mp3Source>(new (std::nothrow) Mp3Source(fd, view, std::move(handle)));
    if (!source) {
        *error = RGERR_NO_MEMORY;
        return nullptr;
    }
    source->channels = format.channels;
    source->rate = format.rate;
    source->frames = format.frames;
    source->formatName = "MP3";
    return source;
}
