// The loader's Ogg route: libvorbisfile through vorbisfile.library's entry, opened
// for each load.
#include "pcmconvert.h"
#include "soundloader_private.h"

#include <algorithm>
#include <cstring>
#include <exec/exec.h>
#include <new>
#include <vector>
#include <vorbisfile/vorbisfile.h>

using namespace soundloader;

namespace {

// One read asks for at most this much; the library hands out a packet at a time.
constexpr ULONG kReadBytes = 4096;
// The gauge moves in hundredths of the sound.
constexpr ULONG kProgressSteps = 100;
// More frames than any sound the loader takes.
constexpr UQUAD kMostFrames = UQUAD{1} << 40;

void Trace(const SoundLoadRules& rules, CONST_STRPTR line)
{
    if ((rules.trace & SOUNDTRACE_OGG) != 0) {
        KPrintF("%s", line);
    }
}

struct Decoded {
    ULONG position = 0;
    bool ended = true;
};

// Reads the stream into `buffer` up to `size` bytes, every link at the first link's
// rate. It ends at the end of the stream and at the first read error: a broken file
// ends the load with what was decoded up to there, never with a loop that reads the
// same error again. A link whose channel count differs from the first ends it as well:
// its samples would be read wrongly.
class LinkReader {
public:
    LinkReader(OggVorbis_File* file, UBYTE* buffer, ULONG size, const PcmForm& form)
        : file_(file), buffer_(buffer), size_(size), form_(form)
    {
    }

    Decoded ReadAll(const SoundLoadRules& rules, const SoundLoadProgress* progress)
    {
        const ULONG step = std::max<ULONG>(size_ / kProgressSteps, 1);
        ULONG nextReport = 0;
        int section = 0;
        UBYTE chunk[kReadBytes];
        // Opening a chained file may leave libvorbisfile at its second link (when the
        // first one is short): reading starts at the file's first byte, so that no link
        // is passed over. Should the seek fail, reading starts where the library is.
        ov_raw_seek(file_, 0);
        while (decoded_.position < size_) {
            const long got = ov_read(file_, reinterpret_cast<char*>(chunk),
                                     static_cast<int>(kReadBytes), 1, 2, 1, &section);
            if (got == 0) {
                break;
            }
            if (got == OV_HOLE) {
                continue; // a gap in the data: the next read goes on behind it
            }
            if (got < 0) {
                if (got == OV_EBADLINK) {
                    Trace(rules, "Corrupt bitstream section! Exiting.\n");
                }
                decoded_.ended = false;
                break;
            }
            const vorbis_info* info = ov_info(file_, section);
            if (info == nullptr || static_cast<ULONG>(info->channels) != form_.channels ||
                info->rate < 1 || !Take(chunk, static_cast<ULONG>(got), ULONG(info->rate))) {
                decoded_.ended = false;
                break;
            }
            if (progress != nullptr && progress->advance != nullptr &&
                decoded_.position >= nextReport) {
                progress->advance(progress->context, decoded_.position);
                nextReport = decoded_.position + step;
            }
        }
        if (!Flush()) {
            decoded_.ended = false;
        }
        return decoded_;
    }

private:
    // Bytes of a link at `rate`: at the first link's rate they go in as they are; at
    // another they are kept until their link ends.
    bool Take(const UBYTE* bytes, ULONG count, ULONG rate)
    {
        if (rate != linkRate_ && !Flush()) {
            return false;
        }
        linkRate_ = rate;
        if (rate == form_.rate) {
            const ULONG taken = std::min(count, size_ - decoded_.position);
            std::memcpy(buffer_ + decoded_.position, bytes, taken);
            decoded_.position += taken;
            return true;
        }
        try {
            link_.insert(link_.end(), bytes, bytes + count);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // A link that would fill the rest of the buffer goes in at once: a damaged one
        // may decode to far more than it declares.
        const ULONG frameBytes = form_.channels * 2;
        const UQUAD converted =
            PcmConvertedFrames(link_.size() / frameBytes, {rate, form_.channels}, form_);
        return converted * frameBytes < size_ - decoded_.position || Flush();
    }

    // The kept link, converted to the first link's rate as one stream, after what
    // came before it.
    bool Flush()
    {
        if (link_.empty()) {
            return true;
        }
        const PcmForm from{linkRate_, form_.channels};
        const ULONG frameBytes = form_.channels * 2;
        const UQUAD frames = link_.size() / frameBytes;
        const UQUAD converted = PcmConvertedFrames(frames, from, form_) * frameBytes;
        const ULONG room = size_ - decoded_.position;
        bool done = false;
        try {
            if (converted <= room) {
                done = PcmConvert16(link_.data(), frames, from, buffer_ + decoded_.position, form_);
                decoded_.position += done ? static_cast<ULONG>(converted) : 0;
            } else {
                std::vector<UBYTE> whole(converted);
                done = PcmConvert16(link_.data(), frames, from, whole.data(), form_);
                std::memcpy(buffer_ + decoded_.position, whole.data(), done ? room : 0);
                decoded_.position += done ? room : 0;
            }
        } catch (const std::bad_alloc&) {
            done = false;
        }
        link_.clear();
        return done;
    }

    OggVorbis_File* file_;
    UBYTE* buffer_;
    ULONG size_;
    PcmForm form_; // the first link's
    Decoded decoded_;
    ULONG linkRate_ = 0;      // of the link being read
    std::vector<UBYTE> link_; // its bytes, when its rate is not the first link's
};

// The bytes the stream gives at its first link's rate: each link's frames converted.
// FALSE when a link cannot tell them.
bool StreamFrames(OggVorbis_File* file, const PcmForm& form, UQUAD* frames)
{
    *frames = 0;
    const long links = ov_streams(file);
    for (long i = 0; i < links; ++i) {
        const vorbis_info* info = ov_info(file, static_cast<int>(i));
        const ogg_int64_t linkFrames = ov_pcm_total(file, static_cast<int>(i));
        if (info == nullptr || info->rate < 1 || linkFrames < 0) {
            return false;
        }
        const PcmForm link{static_cast<ULONG>(info->rate), form.channels};
        // Held below what any sound may be, so that the sum cannot wrap round.
        *frames = std::min(
            *frames + std::min(PcmConvertedFrames(UQUAD(linkFrames), link, form), kMostFrames),
            kMostFrames);
    }
    return true;
}

// The file is open: everything from its stream to the sound.
SoundLoadResult LoadOpened(OggVorbis_File* file, const SoundLoadRules& rules, APTR pool,
                           LoadedSound* sound, const SoundLoadProgress* progress)
{
    // The sound takes the first link's form; links of another rate are converted to it.
    const vorbis_info* info = ov_info(file, 0);
    UQUAD frames = 0;
    // A stream that cannot tell its length (or tells a negative one) is not guessed at.
    if (info == nullptr || info->channels < 1 || info->rate < 1 ||
        !StreamFrames(file, {static_cast<ULONG>(info->rate), static_cast<ULONG>(info->channels)},
                      &frames)) {
        return SOUNDLOAD_NOT_OPENED;
    }
    const auto channels = static_cast<ULONG>(info->channels);
    const auto rate = static_cast<ULONG>(info->rate);
    ULONG size = 0;
    if (!BytesFit(frames, 16, channels, &size)) {
        return SOUNDLOAD_TOO_LARGE;
    }
    if (rules.oggChannels != 0 && channels != rules.oggChannels) {
        return SOUNDLOAD_OGG_WRONG_CHANNELS;
    }
    if (size == 0) {
        return SOUNDLOAD_NOTHING;
    }
    if (progress != nullptr && progress->start != nullptr) {
        progress->start(progress->context, size);
    }
    UBYTE* buffer = TakeBuffer(pool, size);
    if (buffer == nullptr) {
        return SOUNDLOAD_NO_MEMORY;
    }
    if ((rules.trace & SOUNDTRACE_OGG) != 0) {
        KPrintF("Raw Size: %lu\n", static_cast<unsigned long>(size));
    }
    const Decoded decoded =
        LinkReader(file, buffer, size, {rate, channels}).ReadAll(rules, progress);
    // Vorbis's order of channels becomes the studio's.
    if (const AudioPosition* positions = VorbisChannelPositions(channels)) {
        AudioToStudioOrder(buffer, decoded.position / (channels * 2), positions, channels);
    }
    if (progress != nullptr && progress->advance != nullptr) {
        progress->advance(progress->context, 0);
    }
    if ((rules.trace & SOUNDTRACE_OGG) != 0) {
        KPrintF(" OGG Framecount: %lu Samplerate: %lu Channels: %lu Bitpersample: %lu\n",
                static_cast<unsigned long>(frames), static_cast<unsigned long>(rate),
                static_cast<unsigned long>(channels), 16ul);
        KPrintF("Ogg size: %lu\n", static_cast<unsigned long>(decoded.position));
    }
    if (decoded.position == 0) {
        GiveBuffer(pool, buffer, size);
        return SOUNDLOAD_NOTHING;
    }
    LoadedSound loaded{};
    loaded.data = buffer;
    loaded.length = decoded.position;
    loaded.delivered = decoded.position;
    loaded.frames = static_cast<ULONG>(frames);
    loaded.rate = rate;
    loaded.channels = channels;
    loaded.bits = 16;
    SetName(loaded, "OGG");
    loaded.ogg = TRUE;
    loaded.pool = pool;
    loaded.allocated = size;
    *sound = loaded;
    return SOUNDLOAD_OK;
}

} // namespace

SoundLoadResult soundloader::LoadOgg(CONST_STRPTR path, const SoundLoadRules& rules, APTR pool,
                                     LoadedSound* sound, const SoundLoadProgress* progress)
{
    if ((rules.trace & SOUNDTRACE_OGG) != 0) {
        KPrintF("Ogg 00: %s\n", path);
    }
    Library* vorbisBase = OpenLibrary(VorbisfileName, 0);
    if (vorbisBase == nullptr) {
        return SOUNDLOAD_NOT_OPENED;
    }
    SoundLoadResult result = SOUNDLOAD_NOT_OPENED;
    OggVorbis_File file;
    if (VorbisOpenPath(vorbisBase, path, &file) == 0) {
        result = LoadOpened(&file, rules, pool, sound, progress);
        ov_clear(&file);
    }
    Trace(rules, "Stream fertig\n");
    CloseLibrary(vorbisBase);
    return result;
}
