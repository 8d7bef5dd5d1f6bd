#include <algorithm>
#include <cerrno>
#include <cstring>
#include <reggae/mp3frames.h>
#include <reggae/pcmsource.h>
#include <unistd.h>

namespace {

constexpr std::size_t kWindowBytes = std::size_t{64} << 10;
constexpr UQUAD kNowhere = ~UQUAD{0};
constexpr ULONG kId3HeaderBytes = 10;
constexpr UBYTE kId3FooterFlag = 0x10;
constexpr ULONG kId3v1Bytes = 128;
constexpr ULONG kSeamZeros = 4;

// Layer III bit rates in kbit/s by bit rate index (1-14): MPEG 1, then MPEG 2 and 2.5.
constexpr UWORD kBitRates[14] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr UWORD kLowBitRates[14] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr ULONG kRates[3] = {44100, 48000, 32000};
constexpr UBYTE kLayer3 = 1; // the layer's two bits

struct Header {
    UBYTE version = 0; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    UBYTE rateIndex = 0;
    bool mono = false;
    ULONG length = 0; // bytes of the whole frame
};

// A layer III frame header. Layers I and II are no MP3 (and runs of 0xFF, common in
// programs, read as layer I headers); free-format frames (bit rate index 0) tell no
// length to check, and are not taken either.
bool Parse(const UBYTE* b, Header* header)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) {
        return false;
    }
    const UBYTE version = (b[1] >> 3) & 3;
    const UBYTE layer = (b[1] >> 1) & 3;
    const UBYTE bitRateIndex = b[2] >> 4;
    const UBYTE rateIndex = (b[2] >> 2) & 3;
    const UBYTE emphasis = b[3] & 3;
    if (version == 1 || layer != kLayer3 || bitRateIndex == 0 || bitRateIndex == 15 ||
        rateIndex == 3 || emphasis == 2) {
        return false;
    }
    const bool mpeg1 = version == 3;
    const ULONG kbps = (mpeg1 ? kBitRates : kLowBitRates)[bitRateIndex - 1];
    const ULONG rate = kRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
    const ULONG padding = (b[2] >> 1) & 1;
    header->length = (mpeg1 ? 144000 : 72000) * kbps / rate + padding;
    header->version = version;
    header->rateIndex = rateIndex;
    header->mono = (b[3] >> 6) == 3;
    return true;
}

bool SameStream(const Header& a, const Header& b)
{
    return a.version == b.version && a.rateIndex == b.rateIndex && a.mono == b.mono;
}

// The file's bytes, a window at a time.
class Bytes {
public:
    Bytes(int fd, UQUAD size) : fd_(fd), size_(size), window_(kWindowBytes) {}

    UQUAD size() const { return size_; }
    bool failed() const { return failed_; }

    // `count` (at most 10) bytes at `at`; false past the end or when it cannot be read.
    bool At(UQUAD at, UBYTE* to, ULONG count)
    {
        if (at + count > size_ || failed_) {
            return false;
        }
        if (at < start_ || at + count > start_ + length_) {
            if (!Fill(at)) {
                failed_ = true;
                return false;
            }
        }
        std::memcpy(to, window_.data() + (at - start_), count);
        return true;
    }

    bool HeaderAt(UQUAD at, Header* header)
    {
        UBYTE b[4];
        return At(at, b, sizeof b) && Parse(b, header);
    }

private:
    bool Fill(UQUAD at)
    {
        start_ = at;
        length_ = std::size_t(std::min<UQUAD>(kWindowBytes, size_ - at));
        return ReadFileAt(fd_, window_.data(), length_, at);
    }

    int fd_;
    UQUAD size_;
    std::vector<UBYTE> window_;
    UQUAD start_ = 0;
    std::size_t length_ = 0;
    bool failed_ = false;
};

// Past the ID3v2 tags at `at`, each skipped by the size it gives.
UQUAD PastTags(Bytes& bytes, UQUAD at)
{
    UBYTE tag[kId3HeaderBytes];
    while (bytes.At(at, tag, sizeof tag) && std::memcmp(tag, "ID3", 3) == 0 &&
           (tag[6] | tag[7] | tag[8] | tag[9]) < 0x80) {
        const UQUAD size =
            (UQUAD{tag[6]} << 21) | (UQUAD{tag[7]} << 14) | (UQUAD{tag[8]} << 7) | UQUAD{tag[9]};
        at += kId3HeaderBytes + size + ((tag[5] & kId3FooterFlag) != 0 ? kId3HeaderBytes : 0);
    }
    return at;
}

// Whether the frame at `at` starts a row: kMp3HeadersInARow headers of one stream,
// each where the frame before it ends, or fewer that end the file (exactly, before an
// ID3v1 tag, or, where the sound starts, cut).
bool StartsRow(Bytes& bytes, UQUAD at, const Header& first, bool soundStart)
{
    Header header = first;
    for (ULONG n = 1; n < kMp3HeadersInARow; ++n) {
        const UQUAD next = at + header.length;
        UBYTE tag[3];
        if (next == bytes.size() || (next > bytes.size() && soundStart) ||
            (next + kId3v1Bytes == bytes.size() && bytes.At(next, tag, sizeof tag) &&
             std::memcmp(tag, "TAG", 3) == 0)) {
            return true;
        }
        Header following;
        if (!bytes.HeaderAt(next, &following) || !SameStream(first, following)) {
            return false;
        }
        header = following;
        at = next;
    }
    return true;
}

// The first place in [from, limit) where a row of frames of `stream` (of any stream,
// given none) starts; kNowhere if none does.
UQUAD FindRow(Bytes& bytes, UQUAD from, UQUAD limit, const Header* stream, UQUAD soundStart)
{
    for (UQUAD at = from; at < limit; ++at) {
        Header header;
        if (bytes.HeaderAt(at, &header) && (stream == nullptr || SameStream(*stream, header)) &&
            StartsRow(bytes, at, header, at == soundStart)) {
            return at;
        }
        if (bytes.failed()) {
            break;
        }
    }
    return kNowhere;
}

// A run of whole frames, one after the other in the file.
struct Run {
    UQUAD at = 0;
    UQUAD length = 0;
    ULONG frames = 0;
};

// The runs of frames of the file, in order; none when it holds no MPEG audio.
std::vector<Run> FindRuns(Bytes& bytes, Header* stream)
{
    std::vector<Run> runs;
    const UQUAD size = bytes.size();
    const UQUAD soundStart = PastTags(bytes, 0);
    UQUAD at =
        FindRow(bytes, soundStart, std::min(size, soundStart + kMp3MaxJunk), nullptr, soundStart);
    if (at == kNowhere || !bytes.HeaderAt(at, stream)) {
        return runs;
    }
    Run run{at, 0, 1};
    Header header = *stream;
    for (;;) {
        const UQUAD next = at + header.length;
        if (next >= size) {
            run.length = size - run.at;
            runs.push_back(run);
            break;
        }
        Header following;
        if (bytes.HeaderAt(next, &following) && SameStream(*stream, following)) {
            at = next;
            header = following;
            ++run.frames;
            continue;
        }
        // The frame is not followed by one: the frames go on where a row starts again.
        // Without one the file ends with this frame (and a tag, or junk).
        const UQUAD again = FindRow(bytes, at + 1, size, stream, kNowhere);
        if (again == kNowhere) {
            run.length = next - run.at;
            runs.push_back(run);
            break;
        }
        if (at > run.at) {
            run.length = at - run.at;
            --run.frames;
            runs.push_back(run);
        }
        run = {again, 0, 1};
        at = again;
        bytes.HeaderAt(at, &header);
    }
    return runs;
}

void Add(Mp3View* view, bool made, UQUAD at, UQUAD length)
{
    view->pieces.push_back({made, at, length});
    view->size += length;
}

// Where the frame count of the Info header in the first frame stands; 0 for none.
std::size_t FrameCountAt(const std::vector<UBYTE>& frame, const Header& stream)
{
    const bool crc = (frame[1] & 1) == 0;
    const std::size_t sideInfo =
        stream.version == 3 ? (stream.mono ? 17 : 32) : (stream.mono ? 9 : 17);
    const std::size_t tag = 4 + (crc ? 2 : 0) + sideInfo;
    constexpr ULONG kHasFrames = 1;
    if (frame.size() < tag + 12 ||
        (std::memcmp(&frame[tag], "Xing", 4) != 0 && std::memcmp(&frame[tag], "Info", 4) != 0) ||
        (frame[tag + 7] & kHasFrames) == 0) {
        return 0;
    }
    return tag + 8;
}

} // namespace

bool ReadFileAt(int fd, UBYTE* to, std::size_t count, UQUAD at)
{
    for (std::size_t done = 0; done < count;) {
        const ssize_t got = pread(fd, to + done, count - done, off_t(at + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

bool FindMp3Frames(int fd, UQUAD size, Mp3View* view)
{
    *view = Mp3View{};
    Bytes bytes(fd, size);
    Header stream;
    const std::vector<Run> runs = FindRuns(bytes, &stream);
    if (bytes.failed()) {
        return false;
    }
    if (runs.empty()) {
        return true;
    }
    if (runs.size() == 1) {
        Add(view, false, runs[0].at, runs[0].length);
        return true;
    }
    // The seam: a silent frame (the stream's header without a checksum or padding,
    // then zeros) and four zeros.
    UBYTE header[4];
    Header silent;
    if (!bytes.At(runs[1].at, header, sizeof header)) {
        return false;
    }
    header[1] |= 1;
    header[2] &= UBYTE(~2);
    Parse(header, &silent);
    view->made.assign(silent.length + kSeamZeros, 0);
    std::memcpy(view->made.data(), header, sizeof header);
    // The first frame as it is, or with its Info header's frame count mended.
    Header first;
    bytes.HeaderAt(runs[0].at, &first);
    std::vector<UBYTE> frame(std::min<UQUAD>(first.length, runs[0].length));
    for (std::size_t i = 0; i < frame.size(); i += 8) {
        const auto n = ULONG(std::min<std::size_t>(8, frame.size() - i));
        if (!bytes.At(runs[0].at + i, &frame[i], n)) {
            return false;
        }
    }
    ULONG frames = 0;
    for (const Run& run : runs) {
        frames += run.frames + 1; // and the silent frame after it
    }
    if (const std::size_t count = FrameCountAt(frame, stream); count != 0) {
        const ULONG left = frames - 1 - 1; // without the Info frame and the last seam's
        for (int i = 0; i < 4; ++i) {
            frame[count + i] = UBYTE(left >> (24 - 8 * i));
        }
    }
    const std::size_t seam = 0;
    const std::size_t firstFrame = view->made.size();
    view->made.insert(view->made.end(), frame.begin(), frame.end());
    Add(view, true, firstFrame, frame.size());
    Add(view, false, runs[0].at + frame.size(), runs[0].length - frame.size());
    for (std::size_t i = 1; i < runs.size(); ++i) {
        Add(view, true, seam, silent.length + kSeamZeros);
        Add(view, false, runs[i].at, runs[i].length);
    }
    return true;
}
