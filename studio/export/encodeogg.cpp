// Ogg Vorbis export with libvorbis, libvorbisenc and libogg, reached through the
// vorbisfile.library the exporter opened.
#include "exportfile.h"
#include "exportprocess_private.h"

#include <vorbis/vorbisenc.h>

namespace {

constexpr ULONG kFramesPerPass = 1024;
constexpr long kBitrates[] = {128000, 192000, 224000, 280000, 320000};
constexpr float kQualities[] = {1.0F, 0.5F, 0.1F};
constexpr long kManagedMinKbps = 128;
constexpr long kManagedMaxKbps = 320;
constexpr float kSampleScale = 32768.0F;
constexpr CONST_STRPTR kCommentTag = "Ogg Encoder";
constexpr CONST_STRPTR kCommentValue = "Harmorel";
constexpr ULONG kSerialBound = 65535;

enum : LONG { kCbr = 0, kAbr = 1, kVbr = 2 };

template <typename T, std::size_t N> T Pick(const T (&table)[N], LONG index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : table[0];
}

// A 16-bit range generator that starts from the same seed in every run, as the C
// runtime's does: the stream serial numbers of a run repeat from run to run.
ULONG RangeRand(ULONG bound)
{
    static ULONG seed = 1;
    seed = seed * 1103515245UL + 12345UL;
    return ((seed >> 16) & 0xFFFF) * bound >> 16;
}

bool Setup(vorbis_info* info, const ExportprocessData* data)
{
    const auto channels = static_cast<long>(data->channels);
    const auto rate = static_cast<long>(data->rate);
    const long bitrate = Pick(kBitrates, data->bitrate);
    switch (data->bitrateMode) {
    case kAbr:
        return vorbis_encode_init_vbr(info, channels, rate, Pick(kQualities, data->quality)) == 0;
    case kVbr: {
        if (vorbis_encode_setup_managed(info, channels, rate, -1, bitrate, -1) != 0) {
            return false;
        }
        // The managed set-up's own reservoir and damping, with the limits and average
        // of the export.
        ovectl_ratemanage2_arg manage{};
        if (vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE2_GET, &manage) != 0) {
            return false;
        }
        manage.management_active = 1;
        manage.bitrate_limit_min_kbps = kManagedMinKbps;
        manage.bitrate_limit_max_kbps = kManagedMaxKbps;
        manage.bitrate_average_kbps = bitrate / 1000;
        return vorbis_encode_ctl(info, OV_ECTL_RATEMANAGE2_SET, &manage) == 0 &&
               vorbis_encode_setup_init(info) == 0;
    }
    default:
        return vorbis_encode_init(info, channels, rate, bitrate, bitrate, bitrate) == 0;
    }
}

struct OggState {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
};

void WritePage(ExportFile* out, const ogg_page& page)
{
    ExportFileWrite(out, page.header, static_cast<ULONG>(page.header_len));
    ExportFileWrite(out, page.body, static_cast<ULONG>(page.body_len));
}

// The three header packets, flushed so that the sound starts on a page of its own.
void WriteHeaders(OggState* state, ExportFile* out)
{
    ogg_packet header;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&state->dsp, &state->comment, &header, &comments, &codebooks);
    ogg_stream_packetin(&state->stream, &header);
    ogg_stream_packetin(&state->stream, &comments);
    ogg_stream_packetin(&state->stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&state->stream, &page) != 0) {
        WritePage(out, page);
    }
}

// Samples of whole frames, each channel into its own analysis buffer as -1.0..1.0.
void Submit(OggState* state, const UBYTE* chunk, ULONG frames, ULONG channels)
{
    float** buffer = vorbis_analysis_buffer(&state->dsp, static_cast<int>(kFramesPerPass));
    for (ULONG frame = 0; frame < frames; ++frame) {
        for (ULONG c = 0; c < channels; ++c) {
            const UBYTE* s = chunk + 2 * (frame * channels + c);
            buffer[c][frame] =
                static_cast<float>(static_cast<WORD>((s[0] << 8) | s[1])) / kSampleScale;
        }
    }
    vorbis_analysis_wrote(&state->dsp, static_cast<int>(frames));
}

// What the encoder has ready goes out as pages; TRUE once the last page is written.
bool Drain(OggState* state, ExportFile* out)
{
    bool ended = false;
    while (vorbis_analysis_blockout(&state->dsp, &state->block) == 1) {
        vorbis_analysis(&state->block, nullptr);
        vorbis_bitrate_addblock(&state->block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&state->dsp, &packet) != 0) {
            ogg_stream_packetin(&state->stream, &packet);
            ogg_page page;
            while (!ended && ogg_stream_pageout(&state->stream, &page) != 0) {
                WritePage(out, page);
                ended = ogg_page_eos(&page) != 0;
            }
        }
    }
    return ended;
}

// Every frame of the mix: the frames of the last chunk go in before the end of the
// stream is signalled.
void EncodeMix(OggState* state, ExportprocessData* data, UBYTE* chunk, ExportFile* out)
{
    const ULONG frameBytes = data->channels * 2;
    const ULONG chunkBytes = kFramesPerPass * frameBytes;
    const auto* mix = static_cast<const UBYTE*>(data->mix);
    ExportProgress progress;
    ProgressStart(&progress, data->gauge, data->mixBytes);
    UQUAD position = 0;
    bool ended = false;
    while (!ended && !out->failed) {
        const UQUAD before = position;
        const LONG n = ReadChunk(mix, data->mixBytes, chunk, chunkBytes, &position);
        ProgressSet(&progress, position);
        const auto frames = static_cast<ULONG>((position - before) / frameBytes);
        if (frames > 0) {
            Submit(state, chunk, frames, data->channels);
        }
        if (n == 0) {
            vorbis_analysis_wrote(&state->dsp, 0);
        }
        ended = Drain(state, out);
        if (n == 0 && !ended) {
            // Whatever the stream still holds goes out, so the loop ends with the mix.
            ogg_page page;
            while (ogg_stream_flush(&state->stream, &page) != 0) {
                WritePage(out, page);
            }
            ended = true;
        }
    }
    ProgressEnd(&progress);
}

struct OggJob {
    OggState* state;
    ExportprocessData* data;
    UBYTE* chunk;
};

// The stream is made once the file is there, so that every file written in a run
// takes the next serial number.
BOOL EncodeInto(ExportFile* out, APTR job)
{
    auto* ogg = static_cast<OggJob*>(job);
    OggState* state = ogg->state;
    vorbis_comment_init(&state->comment);
    vorbis_comment_add_tag(&state->comment, kCommentTag, kCommentValue);
    vorbis_analysis_init(&state->dsp, &state->info);
    vorbis_block_init(&state->dsp, &state->block);
    const bool streamMade =
        ogg_stream_init(&state->stream, static_cast<int>(RangeRand(kSerialBound))) == 0;
    if (streamMade) {
        WriteHeaders(state, out);
        EncodeMix(state, ogg->data, ogg->chunk, out);
        ogg_stream_clear(&state->stream);
    }
    vorbis_block_clear(&state->block);
    vorbis_dsp_clear(&state->dsp);
    vorbis_comment_clear(&state->comment);
    return streamMade ? TRUE : FALSE;
}

} // namespace

ExportOutcome EncodeOgg(CONST_STRPTR path, ExportprocessData* data)
{
    if (data->vorbisBase == nullptr) {
        return EXPORT_NO_LIBRARY;
    }
    const ULONG chunkBytes = kFramesPerPass * data->channels * 2;
    auto* chunk = static_cast<UBYTE*>(AllocPooled(data->pool, chunkBytes));
    if (chunk == nullptr) {
        return EXPORT_NO_MEMORY;
    }
    OggState state;
    vorbis_info_init(&state.info);
    ExportOutcome outcome = EXPORT_WRITTEN;
    if (!Setup(&state.info, data)) {
        outcome = EXPORT_ENCODER;
    } else {
        OggJob job{&state, data, chunk};
        if (!ExportFileWriteWhole(path, EncodeInto, &job)) {
            outcome = EXPORT_NOT_WRITTEN;
        }
    }
    vorbis_info_clear(&state.info);
    FreePooled(data->pool, chunk, chunkBytes);
    return outcome;
}
