// MP3 export with LAME.
#include "exportfile.h"
#include "exportprocess_private.h"

#include <algorithm>
#include <lame/lame.h>

namespace {

constexpr ULONG kFramesPerPass = 1152; // one MPEG frame of samples
constexpr ULONG kOutputBytes = 147456;
// LAME encodes one or two channels; a mix of more is brought to stereo first.
constexpr ULONG kMaxMp3Channels = 2;

constexpr vbr_mode kVbrModes[] = {vbr_off, vbr_abr, vbr_rh};
constexpr int kBitrates[] = {128, 192, 224, 280, 320};
constexpr int kQualities[] = {2, 5, 7};

// An index outside its cycle's entries is taken as the first entry.
template <typename T, std::size_t N> T Pick(const T (&table)[N], LONG index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : table[0];
}

// The settings of the export window, in the order LAME is given them. "abr" is an
// average bitrate around the chosen one; in "vbr" LAME chooses each frame's bitrate
// itself and does not use the one passed.
bool Configure(lame_global_flags* lame, const ExportprocessData* data)
{
    const vbr_mode mode = Pick(kVbrModes, data->bitrateMode);
    const int bitrate = Pick(kBitrates, data->bitrate);
    lame_set_VBR(lame, mode);
    lame_set_brate(lame, bitrate);
    if (mode == vbr_abr) {
        lame_set_VBR_mean_bitrate_kbps(lame, bitrate);
    }
    lame_set_quality(lame, Pick(kQualities, data->quality));
    lame_set_num_channels(lame, static_cast<int>(data->channels));
    lame_set_in_samplerate(lame, static_cast<int>(data->rate));
    lame_set_mode(lame, data->channels == 1 ? MONO : STEREO);
    return lame_init_params(lame) >= 0;
}

// Big-endian samples of the chunk to the machine's own order, which LAME reads.
void ToHostSamples(const UBYTE* chunk, ULONG samples, short* out)
{
    for (ULONG i = 0; i < samples; ++i) {
        out[i] = static_cast<short>((chunk[2 * i] << 8) | chunk[2 * i + 1]);
    }
}

int EncodeFrames(lame_global_flags* lame, short* samples, ULONG frames, ULONG channels,
                 UBYTE* output)
{
    if (channels == 1) {
        return lame_encode_buffer(lame, samples, samples, static_cast<int>(frames), output,
                                  kOutputBytes);
    }
    return lame_encode_buffer_interleaved(lame, samples, static_cast<int>(frames), output,
                                          kOutputBytes);
}

struct Mp3Buffers {
    UBYTE* output = nullptr;
    UBYTE* chunk = nullptr;
    short* samples = nullptr;
    ULONG chunkBytes = 0;
};

bool TakeBuffers(APTR pool, ULONG frameBytes, Mp3Buffers* buffers)
{
    buffers->chunkBytes = kFramesPerPass * frameBytes;
    buffers->output = static_cast<UBYTE*>(AllocPooled(pool, kOutputBytes));
    buffers->chunk = static_cast<UBYTE*>(AllocPooled(pool, buffers->chunkBytes));
    buffers->samples = static_cast<short*>(AllocPooled(pool, buffers->chunkBytes));
    return buffers->output != nullptr && buffers->chunk != nullptr && buffers->samples != nullptr;
}

void GiveBuffers(APTR pool, Mp3Buffers* buffers)
{
    FreePooled(pool, buffers->output, kOutputBytes);
    FreePooled(pool, buffers->chunk, buffers->chunkBytes);
    FreePooled(pool, buffers->samples, buffers->chunkBytes);
}

// Every frame of the mix, chunk by chunk; the last chunk holds only what remains,
// so nothing of an earlier chunk is encoded twice. FALSE when LAME fails.
bool EncodeMix(lame_global_flags* lame, ExportprocessData* data, Mp3Buffers* buffers,
               ExportFile* out)
{
    const ULONG frameBytes = data->channels * 2;
    const auto* mix = static_cast<const UBYTE*>(data->mix);
    ExportProgress progress;
    ProgressStart(&progress, data->gauge, data->mixBytes);
    UQUAD position = 0;
    bool ok = true;
    for (;;) {
        const UQUAD before = position;
        const LONG n =
            ReadChunk(mix, data->mixBytes, buffers->chunk, buffers->chunkBytes, &position);
        ProgressSet(&progress, position);
        const auto frames = static_cast<ULONG>((position - before) / frameBytes);
        if (frames > 0) {
            ToHostSamples(buffers->chunk, frames * data->channels, buffers->samples);
            const int r =
                EncodeFrames(lame, buffers->samples, frames, data->channels, buffers->output);
            if (r < 0) {
                KPrintF(r == -1 ? "mp3buf was too small\n" : "Many Probems\n");
                ok = false;
                break;
            }
            ExportFileWrite(out, buffers->output, static_cast<ULONG>(r));
        }
        if (n == 0 || out->failed) {
            break;
        }
    }
    ProgressEnd(&progress);
    return ok;
}

// The end of the stream, and the tag frame LAME leaves room for at the start (it
// tells players the encoder's delay and padding, and a VBR file's length).
void Finish(lame_global_flags* lame, UBYTE* output, ExportFile* out)
{
    const int flushed = lame_encode_flush(lame, output, kOutputBytes);
    if (flushed > 0) {
        ExportFileWrite(out, output, static_cast<ULONG>(flushed));
    }
    const std::size_t tag = lame_get_lametag_frame(lame, output, kOutputBytes);
    if (tag > 0 && tag <= kOutputBytes) {
        ExportFileRewriteStart(out, output, static_cast<ULONG>(tag));
    }
}

struct Mp3Job {
    lame_global_flags* lame;
    ExportprocessData* data;
    Mp3Buffers* buffers;
    bool started;
    bool encoded;
};

BOOL EncodeInto(ExportFile* out, APTR job)
{
    auto* mp3 = static_cast<Mp3Job*>(job);
    mp3->started = true;
    mp3->encoded = EncodeMix(mp3->lame, mp3->data, mp3->buffers, out);
    if (mp3->encoded) {
        Finish(mp3->lame, mp3->buffers->output, out);
    }
    return mp3->encoded ? TRUE : FALSE;
}

} // namespace

ExportOutcome EncodeMp3(CONST_STRPTR path, ExportprocessData* data)
{
    if (data->channels == 0 || data->channels > kMaxMp3Channels) {
        return EXPORT_ENCODER;
    }
    Mp3Buffers buffers;
    if (!TakeBuffers(data->pool, data->channels * 2, &buffers)) {
        GiveBuffers(data->pool, &buffers);
        return EXPORT_NO_MEMORY;
    }
    ExportOutcome outcome = EXPORT_WRITTEN;
    lame_global_flags* lame = lame_init();
    if (lame == nullptr) {
        outcome = EXPORT_NO_MEMORY;
    } else if (!Configure(lame, data)) {
        outcome = EXPORT_ENCODER;
    } else {
        Mp3Job job{lame, data, &buffers, false, false};
        if (!ExportFileWriteWhole(path, EncodeInto, &job)) {
            outcome = job.started && !job.encoded ? EXPORT_ENCODER : EXPORT_NOT_WRITTEN;
        }
    }
    if (lame != nullptr) {
        lame_close(lame);
    }
    GiveBuffers(data->pool, &buffers);
    return outcome;
}
