// The mix-down of the tracks that are on: every track's clips joined in one form,
// mixed at their track volumes into one 16-bit buffer, and handed to a writer.
#include "exportprocess_private.h"

#include <algorithm>
#include <classes/fxforge/fxforge.h>
#include <classes/sound/sound.h>
#include <common/pcmconvert.h>
#include <common/soundloader.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Mixes the tracks that are switched on into one big-endian 16-bit buffer and hands it to the
// media framework or to an encoder. ExportMix reads the arrangement from the mixer and takes one
// form for the whole mix from the clips. TakeTracks then sizes and fills one buffer per track,
// plus a mix buffer as long as the longest track. MixTrack adds each track at its volume into the
// start of the mix, and the mix goes to SaveMixViaReggae or Encode. GiveBack frees every buffer
// whatever the outcome, so trackData, trackBytes, mix and mixBytes hold buffers only during one
// call.
constexpr CONST_STRPTR kNoTrackText = "You have not selected a music track!";
constexpr CONST_STRPTR kTooLongText = "The mix is too long to be exported !";
constexpr CONST_STRPTR kNoMemoryText = "There is not enough memory for the mix !";
constexpr CONST_STRPTR kNotWrittenText = "%s could not be written !";
constexpr CONST_STRPTR kEncoderText =
    "The encoder cannot take a mix of %lu Hz and %lu channels with these settings !";
constexpr CONST_STRPTR kNoVorbisText = "vorbisfile.library is missing: no Ogg export !";
constexpr CONST_STRPTR kEncodeInfo = "Encode data...";
constexpr CONST_STRPTR kMp3Extension = ".mp3";
constexpr CONST_STRPTR kOggExtension = ".ogg";

constexpr ULONG kBits = 16;
constexpr ULONG kSampleBytes = kBits / 8;
// A mix with no clip at all still needs a form for its writer.
constexpr PcmForm kEmptyMixForm = {44100, 2};
// The encoders take one or two channels; a mix of more is brought to stereo.
constexpr ULONG kMaxEncoderChannels = 2;
// Lengths are 32-bit throughout the system; a longer mix is refused before any
// buffer is taken.
constexpr UQUAD kMaxMixBytes = SOUNDLOAD_MAX_BYTES;
constexpr LONG kFullVolume = 100;

// Attribute pointers read from the mixer; lanes, selected and volumes are indexed by track number
// below EXPORT_TRACKS.
struct Arrangement {
    Object** lanes = nullptr;
    LONG* selected = nullptr;
    Object* formatGui = nullptr;
    LONG* volumes = nullptr;
};

// One clip's PCM as its Sound object reports it; length is in bytes.
struct ClipInfo {
    const UBYTE* data = nullptr;
    ULONG length = 0;
    PcmForm form = {};
    ULONG bits = 0;
};

ClipInfo ReadClip(Object* clip)
{
    IPTR data = 0, length = 0, rate = 0, channels = 0, bits = 0;
    GetAttr(MUIA_Sound_Data, clip, &data);
    GetAttr(MUIA_Sound_Length, clip, &length);
    GetAttr(MUIA_Sound_Rate, clip, &rate);
    GetAttr(MUIA_Sound_Channels, clip, &channels);
    GetAttr(MUIA_Sound_Bits, clip, &bits);
    return {reinterpret_cast<const UBYTE*>(data),
            static_cast<ULONG>(length),
            {static_cast<ULONG>(rate), static_cast<ULONG>(channels)},
            static_cast<ULONG>(bits)};
}

// A clip of another sample width or without a form says nothing that can be mixed.
template <typename Each> void ForEachClip(Object* lane, Each each)
{
    MinList* list = nullptr;
    if (lane == nullptr || !GetAttr(MUIA_Group_ChildList, lane, reinterpret_cast<IPTR*>(&list)) ||
        list == nullptr) {
        return;
    }
    // NextObject moves the cursor along the group's child list and yields NULL after the last
    // child, which ends the walk.
    Object* cursor = reinterpret_cast<Object*>(list->mlh_Head);
    while (Object* clip = NextObject(&cursor)) {
        const ClipInfo info = ReadClip(clip);
        if (info.data != nullptr && info.bits == kBits && info.form.rate != 0 &&
            info.form.channels != 0) {
            each(info);
        }
    }
}

UQUAD FrameBytes(const PcmForm& form)
{
    return UQUAD{form.channels} * kSampleBytes;
}

// Only whole frames of a clip count: a stray byte at its end would shift every
// clip after it by a channel.
UQUAD FramesOf(const ClipInfo& clip)
{
    // Example: a stereo clip of 10 bytes has 4-byte frames, so it counts as 2 frames and its last
    // 2 bytes are dropped.
    return clip.length / FrameBytes(clip.form);
}

// The last clip of the last track that is on sets the form of the whole mix.
void ReadLaneFormat(Object* lane, PcmForm* form, bool* found)
{
    // Every usable clip overwrites the form, so after the walk it holds the lane's last clip. When
    // the lane has none, form and found stay as they were passed.
    ForEachClip(lane, [&](const ClipInfo& clip) {
        *form = clip.form;
        *found = true;
    });
}

// The bytes the lane's clips take in the mix's form.
UQUAD LaneDataSize(Object* lane, const PcmForm& form)
{
    UQUAD frames = 0;
    ForEachClip(lane, [&](const ClipInfo& clip) {
        KPrintF("Size: %ld\n", static_cast<long>(clip.length));
        // Each clip is counted by the frames it will have after conversion to the mix's form. This
        // is the same measure ConcatLaneSegments uses to place it.
        frames += PcmConvertedFrames(FramesOf(clip), clip.form, form);
    });
    return frames * FrameBytes(form);
}

// The clips back to back in the mix's form; a clip of another rate or channel count
// is converted, never taken as it stands.
void ConcatLaneSegments(Object* lane, UBYTE* destination, ULONG size, const PcmForm& form)
{
    UQUAD offset = 0;
    ForEachClip(lane, [&](const ClipInfo& clip) {
        const UQUAD frames = FramesOf(clip);
        const UQUAD bytes = PcmConvertedFrames(frames, clip.form, form) * FrameBytes(form);
        // A clip that would run past the buffer is skipped whole, not cut; returning from the
        // lambda moves on to the next clip.
        if (offset + bytes > size) {
            return;
        }
        // A clip already in the mix's rate and channel count is copied straight. Otherwise
        // PcmConvert16 writes the converted frames at the current offset.
        if (clip.form.rate == form.rate && clip.form.channels == form.channels) {
            std::memcpy(destination + offset, clip.data, bytes);
        } else {
            PcmConvert16(clip.data, frames, clip.form, destination + offset, form);
        }
        offset += bytes;
    });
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
    // formatGui is not required here; only the three track arrays decide whether the arrangement
    // can be used.
    return arrangement->lanes != nullptr && arrangement->selected != nullptr &&
           arrangement->volumes != nullptr;
}

bool IsOn(const Arrangement& arrangement, ULONG track)
{
    return arrangement.selected[track] != 0;
}

void Request(Object* obj, CONST_STRPTR format, ...) __attribute__((format(printf, 2, 3)));

// The text is formatted here into 512 bytes and passed on through "%s". A percent sign in a path
// is therefore not read again as a format by MUI_Request.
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
    // EXPORT_WRITTEN shows nothing. The encoder message reports the rate and channels that
    // ExportMix stored for this mix.
    switch (outcome) {
    case EXPORT_WRITTEN:
        break;
    case EXPORT_NOT_WRITTEN:
        Request(obj, kNotWrittenText, path);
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
    }
}

// Frees every track buffer and the mix with the sizes they were taken with, then clears the
// records. A set left partly filled by a failed TakeTracks is returned the same way.
void GiveBack(ExportprocessData* data)
{
    for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
        FreePooled(data->pool, data->trackData[track], data->trackBytes[track]);
        data->trackData[track] = nullptr;
        data->trackBytes[track] = 0;
    }
    FreePooled(data->pool, data->mix, data->mixBytes);
    data->mix = nullptr;
    data->mixBytes = 0;
}

// Sizes first, in 64 bits: a track or mix that does not fit is refused before any
// buffer is taken. Then every buffer, or none.
ExportOutcome TakeTracks(ExportprocessData* data, const Arrangement& arrangement,
                         const PcmForm& form, bool* tooLong)
{
    // A track that is off keeps size 0 and gets no buffer; so does a track whose lane has no
    // usable clip.
    UQUAD sizes[EXPORT_TRACKS] = {};
    UQUAD longest = 0;
    for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
        if (IsOn(arrangement, track)) {
            sizes[track] = LaneDataSize(arrangement.lanes[track], form);
            longest = std::max(longest, sizes[track]);
        }
    }
    // Example: tracks of 1 MB and 3 MB give a 3 MB mix. Past kMaxMixBytes, tooLong makes the
    // caller show the too-long message instead of the out-of-memory one.
    if (longest > kMaxMixBytes) {
        *tooLong = true;
        return EXPORT_NO_MEMORY;
    }
    for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
        if (sizes[track] == 0) {
            continue;
        }
        const auto bytes = static_cast<ULONG>(sizes[track]);
        data->trackData[track] = AllocPooled(data->pool, bytes);
        if (data->trackData[track] == nullptr) {
            // Buffers taken before this one stay recorded in trackData and trackBytes, so GiveBack
            // can return them.
            return EXPORT_NO_MEMORY;
        }
        data->trackBytes[track] = bytes;
        ConcatLaneSegments(arrangement.lanes[track], static_cast<UBYTE*>(data->trackData[track]),
                           bytes, form);
    }
    // The mix is as long as the longest track, so every track's bytes fit in it; shorter tracks
    // are added into its start only.
    data->mixBytes = static_cast<ULONG>(longest);
    // With no sound at all, the mix stays NULL with 0 bytes, and ExportMix then hands the writer a
    // static byte with length 0.
    if (longest > 0) {
        data->mix = AllocPooled(data->pool, data->mixBytes);
        if (data->mix == nullptr) {
            data->mixBytes = 0;
            return EXPORT_NO_MEMORY;
        }
    }
    return EXPORT_WRITTEN;
}

PcmForm MixForm(const Arrangement& arrangement, LONG mode)
{
    // kEmptyMixForm stays when no track that is on has a usable clip.
    PcmForm form = kEmptyMixForm;
    bool found = false;
    for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
        if (IsOn(arrangement, track)) {
            ReadLaneFormat(arrangement.lanes[track], &form, &found);
        }
    }
    // Only encoder mode caps the channels: a 6-channel mix becomes min(6, 2) = 2. The framework
    // writer keeps the mix's own count.
    if (mode == EXPORTMODE_ENCODER) {
        form.channels = std::min(form.channels, kMaxEncoderChannels);
    }
    return form;
}

ExportOutcome Encode(ExportprocessData* data, CONST_STRPTR path)
{
    // Format 0 selects MP3 and any other value selects Ogg. The extension is added in a pooled
    // copy of the path, freed after encoding with the text's length plus the terminator.
    const bool mp3 = data->format == 0;
    STRPTR named = AddExtension(data->pool, path, mp3 ? kMp3Extension : kOggExtension);
    if (named == nullptr) {
        return EXPORT_NO_MEMORY;
    }
    // The gauge shows the encoding text only while the encoder runs, and it is emptied afterwards.
    if (data->gauge != nullptr) {
        SetAttrs(data->gauge, MUIA_Gauge_InfoText, kEncodeInfo, TAG_DONE);
    }
    const ExportOutcome outcome = mp3 ? EncodeMp3(named, data) : EncodeOgg(named, data);
    if (data->gauge != nullptr) {
        SetAttrs(data->gauge, MUIA_Gauge_InfoText, "", TAG_DONE);
    }
    FreePooled(data->pool, named, static_cast<ULONG>(std::strlen(named) + 1));
    return outcome;
}

} // namespace

void MixTrack(UBYTE* mix, const UBYTE* track, ULONG trackBytes, WORD volume)
{
    // Samples are big-endian signed 16-bit, so the bytes 0x12 0x34 read as 0x1234. At volume 50, a
    // sample of 1000 adds 500. Each sum is clamped to the 16-bit range, so 30000 + 5000 gives
    // 32767 instead of wrapping.
    const ULONG samples = trackBytes / kSampleBytes;
    for (ULONG k = 0; k < samples; ++k) {
        const LONG s = static_cast<WORD>((track[2 * k] << 8) | track[2 * k + 1]);
        const LONG m = static_cast<WORD>((mix[2 * k] << 8) | mix[2 * k + 1]);
        const LONG add = volume == kFullVolume ? s : s * volume / kFullVolume;
        const LONG sum = std::clamp<LONG>(m + add, -32768, 32767);
        mix[2 * k] = static_cast<UBYTE>(sum >> 8);
        mix[2 * k + 1] = static_cast<UBYTE>(sum & 0xFF);
    }
}

void ExportMix(Class* cl, Object* obj, CONST_STRPTR path, LONG mode)
{
    ExportprocessData* data = InstData<ExportprocessData>(cl, obj);
    KPrintF("Export Path: %s\n", path);
    Arrangement arrangement;
    ULONG on = 0;
    if (ReadArrangement(data->mixer, &arrangement)) {
        for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
            on += IsOn(arrangement, track) ? 1 : 0;
        }
    }
    // An arrangement that cannot be read counts as no track on. Either case ends with the no-track
    // message before any buffer is taken.
    if (on == 0) {
        Request(obj, "%s", kNoTrackText);
        return;
    }
    KPrintF("Export Anzah: %ld\n", static_cast<long>(on));
    // The per-track arrays themselves must exist before any buffer can be recorded in them.
    if (data->trackData == nullptr || data->trackBytes == nullptr) {
        Request(obj, "%s", kNoMemoryText);
        return;
    }
    const PcmForm form = MixForm(arrangement, mode);
    // The form is stored in the instance so that the encoders and the encoder error message see
    // the same rate and channels.
    data->rate = form.rate;
    data->channels = form.channels;
    bool tooLong = false;
    ExportOutcome outcome = TakeTracks(data, arrangement, form, &tooLong);
    if (outcome == EXPORT_WRITTEN) {
        for (ULONG track = 0; track < EXPORT_TRACKS; ++track) {
            if (data->trackData[track] != nullptr) {
                MixTrack(static_cast<UBYTE*>(data->mix),
                         static_cast<const UBYTE*>(data->trackData[track]), data->trackBytes[track],
                         static_cast<WORD>(arrangement.volumes[track] & 0xFFFF));
            }
        }
        KPrintF("Export Maxsize: %ld\n", static_cast<long>(data->mixBytes));
        static UBYTE silence[1];
        // When every track was empty the mix is NULL. The static byte gives the writer a valid
        // pointer, with mixBytes 0.
        APTR mix = data->mix != nullptr ? data->mix : silence;
        outcome = mode == EXPORTMODE_FRAMEWORK
                      ? (SaveMixViaReggae(path, mix, data->mixBytes,
                                          {form.rate, form.channels, kBits}, arrangement.formatGui)
                             ? EXPORT_WRITTEN
                             : EXPORT_NOT_WRITTEN)
                      : Encode(data, path);
        if (outcome == EXPORT_WRITTEN) {
            KPrintF("Export Fertig\n");
        }
    }
    // The buffers are given back on every path after TakeTracks, success included, before any
    // requester is shown.
    GiveBack(data);
    if (tooLong) {
        Request(obj, "%s", kTooLongText);
    } else {
        TellOutcome(obj, data, path, outcome);
    }
}
