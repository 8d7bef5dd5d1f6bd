// The loader's Ogg route: libvorbisfile through vorbisfile.library's entry, opened
// for each load.
#include "soundloader_private.h"

#include <algorithm>
#include <exec/exec.h>
#include <vorbisfile/vorbisfile.h>

using namespace soundloader;

namespace {

// One read asks for at most this much; the library hands out a packet at a time.
constexpr ULONG kReadBytes = 4096;
// The gauge moves in hundredths of the sound.
constexpr ULONG kProgressSteps = 100;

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

// Reads the stream into `buffer` up to `size` bytes. It ends at the end of the stream
// and at the first read error: a broken file ends the load with what was decoded up
// to there, never with a loop that reads the same error again. A link whose channel
// count differs from the first ends it as well: its samples would be read wrongly.
Decoded ReadAll(OggVorbis_File* file, UBYTE* buffer, ULONG size, ULONG channels,
                const SoundLoadRules& rules, const SoundLoadProgress* progress)
{
    Decoded decoded;
    const ULONG step = std::max<ULONG>(size / kProgressSteps, 1);
    ULONG nextReport = 0;
    int section = 0;
    while (decoded.position < size) {
        const ULONG want = std::min(kReadBytes, size - decoded.position);
        const long got = ov_read(file, reinterpret_cast<char*>(buffer + decoded.position),
                                 static_cast<int>(want), 1, 2, 1, &section);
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
            decoded.ended = false;
            break;
        }
        const vorbis_info* info = ov_info(file, section);
        if (info == nullptr || static_cast<ULONG>(info->channels) != channels) {
            decoded.ended = false;
            break;
        }
        decoded.position += static_cast<ULONG>(std::min<long>(got, size - decoded.position));
        if (progress != nullptr && progress->advance != nullptr && decoded.position >= nextReport) {
            progress->advance(progress->context, decoded.position);
            nextReport = decoded.position + step;
        }
    }
    return decoded;
}

// The file is open: everything from its stream to the sound.
SoundLoadResult LoadOpened(OggVorbis_File* file, const SoundLoadRules& rules, APTR pool,
                           LoadedSound* sound, const SoundLoadProgress* progress)
{
    const vorbis_info* info = ov_info(file, -1);
    const ogg_int64_t frames = ov_pcm_total(file, -1);
    // A stream that cannot tell its length (or tells a negative one) is not guessed at.
    if (info == nullptr || info->channels < 1 || info->rate < 1 || frames < 0) {
        return SOUNDLOAD_NOT_OPENED;
    }
    const auto channels = static_cast<ULONG>(info->channels);
    const auto rate = static_cast<ULONG>(info->rate);
    ULONG size = 0;
    if (!BytesFit(static_cast<UQUAD>(frames), 16, channels, &size)) {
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
    const Decoded decoded = ReadAll(file, buffer, size, channels, rules, progress);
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
