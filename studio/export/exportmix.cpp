// The mix-down of the tracks that are on: every track's clips joined in one form,
// mixed at their track volumes into one 16-bit buffer, and handed to a writer.
#include "exportfile.h"
#include "exportprocess_private.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <classes/fxforge/fxforge.h>
#include <classes/sound/sound.h>
#include <common/laneclips.h>
#include <common/pcmconvert.h>
#include <common/soundloader.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dos/dos.h>

namespace {

constexpr CONST_STRPTR kNoTrackText = "You have not selected a music track!";
constexpr CONST_STRPTR kTooLongText = "The mix is too long to be exported !";
constexpr CONST_STRPTR kNoMemoryText = "There is not enough memory for the mix !";
constexpr CONST_STRPTR kNotWrittenText = "%s could not be written !";
// With the reason the system gave.
constexpr CONST_STRPTR kNotWrittenWhyText = "%s could not be written:\n%s !";
constexpr CONST_STRPTR kEncoderText =
    "The encoder cannot take a mix of %lu Hz and %lu channels with these settings !";
constexpr CONST_STRPTR kNoVorbisText = "vorbisfile.library is missing: no Ogg export !";
constexpr CONST_STRPTR kEncodeInfo = "Encode data...";
constexpr CONST_STRPTR kMp3Extension = ".mp3";
constexpr CONST_STRPTR kOggExtension = ".ogg";

constexpr ULONG kBits = LANECLIP_BITS;
constexpr ULONG kSampleBytes = kBits / 8;
// A mix with no clip at all still needs a form for its writer.
constexpr PcmForm kEmptyMixForm = {44100, 2};
// The encoders take one or two channels; a mix of more is brought to stereo.
constexpr ULONG kMaxEncoderChannels = 2;
// Lengths are 32-bit throughout the system; a longer mix is refused before any
// buffer is taken.
constexpr UQUAD kMaxMixBytes = SOUNDLOAD_MAX_BYTES;
constexpr LONG kFullVolume = 100;

struct Arrangement {
    Object** lanes = nullptr;
    LONG* selected = nullptr;
    Object* formatGui = nullptr;
    LONG* volumes = nullptr;
};

// The bytes the lane's clips take in the mix's form.
UQUAD LaneDataSize(Object* lane, const PcmForm& form)
{
    ForEachLaneClip(lane, SOUND_CLIP_TAGS, [](const LaneClip& clip) {
        KPrintF("Size: %ld\n", static_cast<long>(clip.length));
    });
    return LaneFramesIn(lane, SOUND_CLIP_TAGS, form) * LaneFrameBytes(form);
}

// A piece of one track in the mix: a clip where it lies, or the converted copy of a
// run of clips of another form.
struct Segment {
    const UBYTE* data;
    ULONG offset; // in the mix, bytes
    ULONG bytes;
    UBYTE* converted; // from the pool when the run had another form, else NULL
    WORD volume;
};

// The segments of every track that is on, in track order and, within a track, back
// to back from the start of the mix; clips of another rate or channel count are
// converted first, never taken as they stand, a run of them as one stream so that
// they join without a click.
struct SegmentList {
    Segment* items = nullptr;
    ULONG count = 0;
    ULONG size = 0; // entries taken from the pool
};

ULONG CountClips(Object* lane)
{
    ULONG count = 0;
    ForEachLaneClip(lane, SOUND_CLIP_TAGS, [&](const LaneClip&) { ++count; });
    return count;
}

ExportOutcome AddLane(ExportprocessData* data, Object* lane, const PcmForm& form, WORD volume,
                      SegmentList* list)
{
    UQUAD offset = 0;
    ExportOutcome outcome = EXPORT_WRITTEN;
    auto add = [&](const UBYTE* bytes, UQUAD length) -> Segment* {
        if (outcome != EXPORT_WRITTEN || length == 0 || offset + length > data->mixBytes ||
            list->count == list->size) {
            return nullptr;
        }
        Segment& segment = list->items[list->count++];
        segment = {bytes, static_cast<ULONG>(offset), static_cast<ULONG>(length), nullptr, volume};
        offset += length;
        return &segment;
    };
    ForEachLaneRun(lane, SOUND_CLIP_TAGS, [&](const LaneRun& run) {
        if (PcmSameForm(run.form, form)) {
            for (const PcmPiece& piece : run.pieces) {
                add(piece.data, piece.frames * LaneFrameBytes(form));
            }
            return;
        }
        const UQUAD bytes = PcmConvertedFrames(run.frames, run.form, form) * LaneFrameBytes(form);
        Segment* segment = add(nullptr, bytes);
        if (segment == nullptr) {
            return;
        }
        segment->converted = static_cast<UBYTE*>(AllocPooled(data->pool, segment->bytes));
        if (segment->converted == nullptr) {
            --list->count;
            outcome = EXPORT_NO_MEMORY;
            return;
        }
        PcmConvertPieces16(run.pieces.data(), static_cast<ULONG>(run.pieces.size()), run.form,
                           segment->converted, form);
        segment->data = segment->converted;
    });
    return outcome;
}

void FreeSegments(APTR pool, SegmentList* list)
{
    for (ULONG i = 0; i < list->count; ++i) {
        FreePooled(pool, list->items[i].converted, list->items[i].bytes);
    }
    FreePooled(pool, list->items, list->size * static_cast<ULONG>(sizeof(Segment)));
    *list = SegmentList{};
}

// The mix block by block: every segment that reaches into a block is added into
// 32-bit sums, and the block is held at the 16-bit limits once, when it is stored.
// The order of the tracks does not change the mix, and the block stays in the
// processor's cache.
constexpr ULONG kBlockSamples = 32 * 1024;
constexpr ULONG kBlockBytes = kBlockSamples * 2;

void MixSegments(UBYTE* mix, ULONG mixBytes, const SegmentList& list, LONG* sums)
{
    for (ULONG start = 0; start < mixBytes; start += kBlockBytes) {
        const ULONG end = mixBytes - start > kBlockBytes ? start + kBlockBytes : mixBytes;
        std::fill(sums, sums + (end - start) / 2, 0);
        for (ULONG i = 0; i < list.count; ++i) {
            const Segment& segment = list.items[i];
            const ULONG from = std::max(start, segment.offset);
            const ULONG to = std::min(end, segment.offset + segment.bytes);
            if (from < to) {
                MixTrack(sums + (from - start) / 2, segment.data + (from - segment.offset),
                         (to - from) / 2, segment.volume);
            }
        }
        StoreMix(mix + start, sums, (end - start) / 2);
    }
}

bool ReadArrangement(Object* mixer, Arrangement* arrangement)
{
    if (mixer == nullptr) {
        return false;
    }
    GetAttr(MUIA_Fxforge_TrackLanes, mixer, reinterpret_cast<IPTR*>(&arrangement->lanes));
    GetAttr(MUIA_Fxforge_TrackSelectedFlags, mixer,
            reinterpret_cast<IPTR*>(&arrangement->selected));
    GetAttr(MUIA_Fxforge_FormatGui, mixer, reinterpret_cast<IPTR*>(&arrangement->formatGui));
    GetAttr(MUIA_Fxforge_TrackVolumes, mixer, reinterpret_cast<IPTR*>(&arrangement->volumes));
    return arrangement->lanes != nullptr && arrangement->selected != nullptr &&
           arrangement->volumes != nullptr;
}

bool IsOn(const Arrangement& arrangement, ULONG track)
{
    return arrangement.selected[track] != 0;
}

void Request(Object* obj, CONST_STRPTR format, ...) __attribute__((format(printf, 2, 3)));

void Request(Object* obj, CONST_STRPTR format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    MUI_Request(_app(obj), _win(obj), 0, nullptr, "Ok", "%s", text);
}

void TellOutcome(Object* obj, const ExportprocessData* data, CONST_STRPTR path,
                 ExportOutcome outcome)
{
    switch (outcome) {
    case EXPORT_WRITTEN:
        break;
    case EXPORT_NOT_WRITTEN:
        if (const LONG error = IoErr(); error != 0) {
            char reason[128];
            Fault(error, nullptr, reason, sizeof reason);
            Request(obj, kNotWrittenWhyText, path, reason);
        } else {
            Request(obj, kNotWrittenText, path);
        }
        break;
    case EXPORT_ENCODER:
        Request(obj, kEncoderText, static_cast<unsigned long>(data->rate),
                static_cast<unsigned long>(data->channels));
        break;
    case EXPORT_NO_MEMORY:
        Request(obj, "%s", kNoMemoryText);
        break;
    case EXPORT_NO_LIBRARY:
        Request(obj, "%s", kNoVorbisText);
        break;
    case EXPORT_NO_TRACK:
        Request(obj, "%s", kNoTrackText);
        break;
    case EXPORT_TOO_LONG:
        Request(obj, "%s", kTooLongText);
        break;
    }
}

} // namespace

CONST_STRPTR ExportExtension(const ExportprocessData* data)
{
    return data->format == 0 ? kMp3Extension : kOggExtension;
}

void ExportGiveBack(ExportprocessData* data)
{
    FreePooled(data->pool, data->mix, data->mixBytes);
    data->mix = nullptr;
    data->mixBytes = 0;
}

namespace {

// Sizes first, in 64 bits: a mix that does not fit is refused before its buffer is
// taken. The mix is as long as the longest track that is on.
ExportOutcome TakeMix(ExportprocessData* data, const Arrangement& arrangement, const PcmForm& form)
{
    UQUAD longest = 0;
    for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
        if (IsOn(arrangement, track)) {
            longest = std::max(longest, LaneDataSize(arrangement.lanes[track], form));
        }
    }
    if (longest > kMaxMixBytes) {
        return EXPORT_TOO_LONG;
    }
    data->mixBytes = static_cast<ULONG>(longest);
    if (longest > 0) {
        data->mix = AllocPooled(data->pool, data->mixBytes);
        if (data->mix == nullptr) {
            data->mixBytes = 0;
            return EXPORT_NO_MEMORY;
        }
    }
    return EXPORT_WRITTEN;
}

// The mix takes the highest rate and the most channels of the clips of the tracks that
// are on, so no track loses the top of its sound or a side.
PcmForm MixForm(const Arrangement& arrangement, LONG mode)
{
    PcmForm form = kEmptyMixForm;
    bool found = false;
    for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
        if (IsOn(arrangement, track)) {
            WidenToLaneForm(arrangement.lanes[track], SOUND_CLIP_TAGS, &form, &found);
        }
    }
    if (mode == EXPORTMODE_ENCODER) {
        form.channels = std::min(form.channels, kMaxEncoderChannels);
    }
    return form;
}

ExportOutcome Encode(ExportprocessData* data, CONST_STRPTR path)
{
    const bool mp3 = data->format == 0;
    CONST_STRPTR extension = ExportExtension(data);
    STRPTR named = AddExtension(data->pool, path, extension);
    if (named == nullptr) {
        return EXPORT_NO_MEMORY;
    }
    if (data->gauge != nullptr) {
        SetAttrs(data->gauge, MUIA_Gauge_InfoText, kEncodeInfo, TAG_DONE);
    }
    const ExportOutcome outcome = mp3 ? EncodeMp3(named, data) : EncodeOgg(named, data);
    if (data->gauge != nullptr) {
        SetAttrs(data->gauge, MUIA_Gauge_InfoText, "", TAG_DONE);
    }
    // AddExtension takes room for the extension whether it adds it or not.
    FreePooled(data->pool, named,
               static_cast<ULONG>(std::strlen(path) + std::strlen(extension) + 1));
    return outcome;
}

} // namespace

namespace {

LONG BigEndianAt(const UBYTE* p)
{
    UWORD word;
    std::memcpy(&word, p, sizeof word);
    return static_cast<WORD>(__builtin_bswap16(word));
}

void AddSamples(LONG* sums, const UBYTE* track, ULONG samples, WORD volume)
{
    for (ULONG k = 0; k < samples; ++k) {
        const LONG s = BigEndianAt(track + 2 * k);
        sums[k] += volume == kFullVolume ? s : s * volume / kFullVolume;
    }
}

void StoreSamples(UBYTE* mix, const LONG* sums, ULONG samples)
{
    for (ULONG k = 0; k < samples; ++k) {
        const auto word =
            __builtin_bswap16(static_cast<UWORD>(std::clamp<LONG>(sums[k], -32768, 32767)));
        std::memcpy(mix + 2 * k, &word, sizeof word);
    }
}

#if defined(__SSE2__)
// Eight samples at a time. A scaled sample is the product's quotient by 100 cut
// toward zero, which the float division gives exactly while the product stays within
// a float's 24 bits; the pack saturates to the 16-bit limits.
constexpr LONG kMaxVectorVolume = 256;

__m128i SwapBytes(__m128i v)
{
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

__m128i Scaled(__m128i products, __m128 hundred)
{
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(products), hundred));
}

void AddTo(LONG* sums, __m128i value)
{
    auto* at = reinterpret_cast<__m128i*>(sums);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), value));
}

ULONG AddVectors(LONG* sums, const UBYTE* track, ULONG samples, WORD volume)
{
    if (volume < -kMaxVectorVolume || volume > kMaxVectorVolume) {
        return 0;
    }
    const __m128i factor = _mm_set1_epi16(volume);
    const __m128 hundred = _mm_set1_ps(static_cast<float>(kFullVolume));
    ULONG k = 0;
    for (; k + 8 <= samples; k += 8) {
        const __m128i t =
            SwapBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(track + 2 * k)));
        if (volume == kFullVolume) {
            AddTo(sums + k, _mm_srai_epi32(_mm_unpacklo_epi16(t, t), 16));
            AddTo(sums + k + 4, _mm_srai_epi32(_mm_unpackhi_epi16(t, t), 16));
            continue;
        }
        const __m128i low = _mm_mullo_epi16(t, factor);
        const __m128i high = _mm_mulhi_epi16(t, factor);
        AddTo(sums + k, Scaled(_mm_unpacklo_epi16(low, high), hundred));
        AddTo(sums + k + 4, Scaled(_mm_unpackhi_epi16(low, high), hundred));
    }
    return k;
}

ULONG StoreVectors(UBYTE* mix, const LONG* sums, ULONG samples)
{
    ULONG k = 0;
    for (; k + 8 <= samples; k += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + k));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + k + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mix + 2 * k),
                         SwapBytes(_mm_packs_epi32(first, second)));
    }
    return k;
}
#else
ULONG AddVectors(LONG*, const UBYTE*, ULONG, WORD)
{
    return 0;
}

ULONG StoreVectors(UBYTE*, const LONG*, ULONG)
{
    return 0;
}
#endif

} // namespace

void MixTrack(LONG* sums, const UBYTE* track, ULONG samples, WORD volume)
{
    const ULONG done = AddVectors(sums, track, samples, volume);
    AddSamples(sums + done, track + 2 * done, samples - done, volume);
}

void StoreMix(UBYTE* mix, const LONG* sums, ULONG samples)
{
    const ULONG done = StoreVectors(mix, sums, samples);
    StoreSamples(mix + 2 * done, sums + done, samples - done);
}

ExportOutcome ExportMixDown(ExportprocessData* data, LONG mode, Object** formatGui)
{
    Arrangement arrangement;
    ULONG on = 0;
    if (ReadArrangement(data->mixer, &arrangement)) {
        for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
            on += IsOn(arrangement, track) ? 1 : 0;
        }
    }
    if (on == 0) {
        return EXPORT_NO_TRACK;
    }
    KPrintF("Export Anzah: %ld\n", static_cast<long>(on));
    *formatGui = arrangement.formatGui;
    const PcmForm form = MixForm(arrangement, mode);
    data->rate = form.rate;
    data->channels = form.channels;
    ExportOutcome outcome = TakeMix(data, arrangement, form);
    if (outcome != EXPORT_WRITTEN) {
        return outcome;
    }
    SegmentList list;
    for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
        list.size += IsOn(arrangement, track) ? CountClips(arrangement.lanes[track]) : 0;
    }
    if (list.size > 0) {
        list.items = static_cast<Segment*>(
            AllocPooled(data->pool, list.size * static_cast<ULONG>(sizeof(Segment))));
        if (list.items == nullptr) {
            return EXPORT_NO_MEMORY;
        }
    }
    for (ULONG track = 0; track < EXPORT_TRACKS && outcome == EXPORT_WRITTEN; ++track) {
        if (IsOn(arrangement, track)) {
            outcome = AddLane(data, arrangement.lanes[track], form,
                              static_cast<WORD>(arrangement.volumes[track] & 0xFFFF), &list);
        }
    }
    LONG* sums = nullptr;
    if (outcome == EXPORT_WRITTEN && data->mixBytes > 0) {
        sums = static_cast<LONG*>(AllocPooled(data->pool, kBlockSamples * sizeof(LONG)));
        outcome = sums != nullptr ? EXPORT_WRITTEN : EXPORT_NO_MEMORY;
    }
    if (outcome == EXPORT_WRITTEN && sums != nullptr) {
        MixSegments(static_cast<UBYTE*>(data->mix), data->mixBytes, list, sums);
    }
    FreePooled(data->pool, sums, kBlockSamples * sizeof(LONG));
    FreeSegments(data->pool, &list);
    if (outcome != EXPORT_WRITTEN) {
        return outcome;
    }
    KPrintF("Export Maxsize: %ld\n", static_cast<long>(data->mixBytes));
    return EXPORT_WRITTEN;
}

void ExportMix(Class* cl, Object* obj, CONST_STRPTR path, LONG mode)
{
    ExportprocessData* data = InstData<ExportprocessData>(cl, obj);
    KPrintF("Export Path: %s\n", path);
    Object* formatGui = nullptr;
    ExportOutcome outcome = ExportMixDown(data, mode, &formatGui);
    if (outcome == EXPORT_WRITTEN) {
        // An empty mix is still a stream to write: the writers get no bytes of it.
        static UBYTE nothing[1];
        APTR mix = data->mix != nullptr ? data->mix : nothing;
        if (mode == EXPORTMODE_FRAMEWORK) {
            const AudioFormat format = {data->rate, data->channels, kBits};
            outcome = SaveMixViaReggae(path, mix, data->mixBytes, format, formatGui)
                          ? EXPORT_WRITTEN
                          : EXPORT_NOT_WRITTEN;
        } else {
            outcome = Encode(data, path);
        }
        if (outcome == EXPORT_WRITTEN) {
            KPrintF("Export Fertig\n");
        }
    }
    ExportGiveBack(data);
    TellOutcome(obj, data, path, outcome);
}
