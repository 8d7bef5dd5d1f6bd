// Live recording: a take of 44100 Hz stereo 16-bit PCM that a 100 ms clock walks
// through while the instruments feed what they play into it at the clock's place;
// Stop makes the take a clip on the first track that is on.
//
// The clock's place is the last tick at or before the moment, counted on the
// timer's clock from Rec: a tick handled late, or a feed that comes before the tick
// due ahead of it is handled, still finds the place the time gives, so a take keeps
// time with the tracks it is recorded over and a hit never lands after the moment it
// was played. Each request asks for the time to the next tick, not for 100 ms after
// the last one was handled.
//
// A fed sample is brought to the take's form first, so it sounds in the take as it
// sounded from its instrument (once a take for each sample: fxforge_feed.cpp). It is added to what
// the take holds with the record volume applied to the sample alone, and sums beyond the 16-bit
// range are held at its limits: a later hit never rescales an earlier one, and two loud hits never
// wrap into a click of the other sign. A take ends at the clock's place or at the end
// of the furthest sample fed, whichever is later, so nothing that sounded is lost.
#include "fxforge_private.h"

#include <algorithm>
#include <classes/sound/sound.h>
#include <common/pcmconvert.h>
#include <timer/timer.h>

namespace {

constexpr ULONG kTakeSize = 30000000;
constexpr ULONG kTakeLast = kTakeSize - 1; // the take ends once the clock passes it
constexpr ULONG kTickBytes = 17640;        // 0.1 s: 4410 frames of 2 channels of 2 bytes
constexpr ULONG kTakeRate = 44100;
constexpr ULONG kTakeChannels = 2;
constexpr ULONG kSampleBytes = 2;
constexpr ULONG kTakeFrameBytes = kTakeChannels * kSampleBytes;
constexpr double kBytesPerSecond = 176400.0;
constexpr double kPixelsPerSecond = 100.0;
constexpr ULONG kRecordedFrames = 4410;
constexpr CONST_STRPTR kRecordedName = "WAVE";
constexpr LONG kFullVolume = 100;

WORD ReadSample(const UBYTE* bytes)
{
    return static_cast<WORD>((bytes[0] << 8) | bytes[1]);
}

void WriteSample(UBYTE* bytes, LONG value)
{
    const auto clamped = static_cast<WORD>(std::clamp<LONG>(value, -32768, 32767));
    bytes[0] = static_cast<UBYTE>(static_cast<UWORD>(clamped) >> 8);
    bytes[1] = static_cast<UBYTE>(clamped & 0xFF);
}

// Adds `length` bytes of take-form PCM at the take's position, scaled by the volume,
// held at the 16-bit limits; nothing past the take's end.
void Mix(FxforgeData* data, const UBYTE* block, ULONG length)
{
    const ULONG position = data->takePosition;
    if (position >= kTakeSize) {
        return;
    }
    const ULONG bytes = std::min<ULONG>(length & ~1UL, kTakeSize - position);
    UBYTE* take = data->take + position;
    const LONG volume = data->recordVolume;
    if (volume == kFullVolume) {
        for (ULONG i = 0; i < bytes; i += kSampleBytes) {
            WriteSample(take + i, LONG(ReadSample(take + i)) + ReadSample(block + i));
        }
    } else {
        const float scale = static_cast<float>(volume) / 100.0F;
        for (ULONG i = 0; i < bytes; i += kSampleBytes) {
            const auto scaled =
                static_cast<LONG>(static_cast<float>(ReadSample(block + i)) * scale);
            WriteSample(take + i, LONG(ReadSample(take + i)) + scaled);
        }
    }
    data->takeEnd = std::max(data->takeEnd, position + bytes);
}

// A feed buffer of at least `size` bytes; NULL when memory is short.
UBYTE* FeedBuffer(FxforgeData* data, ULONG size)
{
    if (data->feedBufferSize < size) {
        if (data->feedBuffer != nullptr) {
            FreePooled(data->pool, data->feedBuffer, data->feedBufferSize);
        }
        data->feedBuffer = static_cast<UBYTE*>(AllocPooled(data->pool, size));
        data->feedBufferSize = data->feedBuffer != nullptr ? size : 0;
    }
    return data->feedBuffer;
}

// The fed sample in the take's form, only as much of it as the rest of the take holds.
void FeedConverted(FxforgeData* data, const UBYTE* bytes, ULONG length, const PcmForm& from)
{
    const PcmForm to{kTakeRate, kTakeChannels};
    const ULONG room = (kTakeSize - std::min(data->takePosition, kTakeSize)) / kTakeFrameBytes;
    UQUAD frames = length / (from.channels * kSampleBytes);
    // Input frames beyond what fills the room are never heard in the take.
    const UQUAD needed = UQUAD(room) * from.rate / kTakeRate + 2;
    frames = std::min(frames, needed);
    const UQUAD converted = PcmConvertedFrames(frames, from, to);
    if (frames == 0 || converted == 0 || converted * kTakeFrameBytes > kTakeSize * 2ULL) {
        return;
    }
    const auto size = static_cast<ULONG>(converted * kTakeFrameBytes);
    UBYTE* out = FeedBuffer(data, size);
    if (out == nullptr || !PcmConvert16(bytes, frames, from, out, to)) {
        return;
    }
    Mix(data, out, size);
}

void LampsOff(FxforgeData* data)
{
    FxforgeLampOff(data->playLamp);
    FxforgeLampOff(data->recordLamp);
}

UQUAD UpTimeMicros()
{
    TimeVal now;
    GetUpTime(&now);
    return UQUAD{now.tv_secs} * 1000000 + now.tv_micro;
}

// The ticks since Rec, by the timer's clock; none without a clock.
UQUAD TicksSinceRec(const FxforgeData* data, UQUAD now)
{
    if (!data->timerOpen || now < data->takeStart) {
        return 0;
    }
    return (now - data->takeStart) / FXFORGE_TICK_MICROS;
}

// Moves the take's place on to the last tick at or before `now`; never back. The
// place stops growing a tick past the take's end: the take ends there.
void FollowClock(FxforgeData* data, UQUAD now)
{
    const UQUAD place =
        std::min<UQUAD>(TicksSinceRec(data, now) * kTickBytes, kTakeSize + kTickBytes);
    data->takePosition = std::max(data->takePosition, static_cast<ULONG>(place));
}

void FreeTake(Object* obj, FxforgeData* data)
{
    if (data->take != nullptr) {
        FreePooled(data->pool, data->take, kTakeSize);
        data->take = nullptr;
    }
    if (data->feedBuffer != nullptr) {
        FreePooled(data->pool, data->feedBuffer, data->feedBufferSize);
        data->feedBuffer = nullptr;
        data->feedBufferSize = 0;
    }
    FxforgeFreeFeedCopies(data);
    // The application the handler was added to: at disposal the object is already
    // out of its tree.
    DoMethod(data->recordApp, MUIM_Application_RemInputHandler, &data->recordHandler);
    data->recordApp = nullptr;
    data->recording = 0;
}

// The take as one clip at the end of the lane of `track`; nothing when the lane
// refuses the change.
void AddTakeClip(Object* obj, FxforgeData* data, ULONG track, ULONG length)
{
    Object* lane = data->trackLanes[track];
    if (lane == nullptr || DoMethod(lane, MUIM_Group_InitChange) == 0) {
        return;
    }
    auto* desc = static_cast<PcmBufferDesc*>(data->takeDesc);
    desc->Data = data->take;
    desc->Length = length;
    const auto width = static_cast<ULONG>(length / kBytesPerSecond * kPixelsPerSecond);
    Object* clip = MUI_NewObject(
        MUIC_Sound, MUIA_FillArea, TRUE, MUIA_Area_Value8042A9C7, TRUE, MUIA_Background,
        FXFORGE_CLIP_BACKGROUND, MUIA_Sound_Data, desc, MUIA_Sound_Frames, kRecordedFrames,
        MUIA_Sound_Channels, kTakeChannels, MUIA_Sound_Bits, 16, MUIA_Sound_Rate, kTakeRate,
        MUIA_Sound_Volume, data->trackVolumes[track], MUIA_Sound_Name, kRecordedName,
        MUIA_Sound_Width, width, MUIA_Sound_Owner, obj, MUIA_Sound_Filter, data->filter,
        MUIA_Sound_ClipNumber, data->clipCounters[track], MUIA_Sound_Lane, lane, MUIA_Sound_Height,
        FXFORGE_CLIP_HEIGHT, TAG_DONE);
    if (clip != nullptr) {
        DoMethod(lane, OM_ADDMEMBER, clip);
        ++data->clipCounters[track];
    }
    DoMethod(lane, MUIM_Group_ExitChange);
}

} // namespace

IPTR FxforgeRecord(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    if (data->playing != 0) {
        FxforgeRequest(obj, kCannotRecordText);
        FxforgeLampOff(data->recordLamp);
        return 0;
    }
    if (data->recording != 0) {
        return 0;
    }
    if (FxforgeFirstTrackOn(data) < 0) {
        FxforgeRequest(obj, kNoTrackRecordText);
        LampsOff(data);
        return 0;
    }
    data->take = static_cast<UBYTE*>(AllocPooled(data->pool, kTakeSize));
    if (data->take == nullptr) {
        FxforgeLampOff(data->recordLamp);
        return 0;
    }
    data->takePosition = 0;
    data->takeEnd = 0;
    data->recording = 1;
    data->recordApp = _app(obj);
    DoMethod(data->recordApp, MUIM_Application_AddInputHandler, &data->recordHandler);
    if (data->timerOpen) {
        // The clock starts now: the request of an earlier take, or the one sent at
        // creation, is taken back, and the first tick comes 100 ms after Rec.
        data->takeStart = UpTimeMicros();
        if (CheckIO(&data->timerRequest->tr_node) == nullptr) {
            AbortIO(&data->timerRequest->tr_node);
        }
        WaitIO(&data->timerRequest->tr_node);
        FxforgeSendTick(data, FXFORGE_TICK_MICROS);
    }
    return 0;
}

IPTR FxforgeRecordTick(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    if (data->timerRequest == nullptr || CheckIO(&data->timerRequest->tr_node) == nullptr) {
        return 0;
    }
    WaitIO(&data->timerRequest->tr_node);
    if (data->recording == 0) {
        FxforgeSendTick(data, FXFORGE_TICK_MICROS);
        return 0;
    }
    const UQUAD now = UpTimeMicros();
    FollowClock(data, now);
    const UQUAD next = data->takeStart + (TicksSinceRec(data, now) + 1) * FXFORGE_TICK_MICROS;
    FxforgeSendTick(data, static_cast<ULONG>(next - now));
    if (data->takePosition > kTakeLast) {
        DoMethod(obj, MUIM_Fxforge_Stop);
        LampsOff(data);
    }
    return 0;
}

IPTR FxforgeRecordFeed(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    const auto* feed = reinterpret_cast<FxforgeRecordFeedMsg*>(msg);
    if (data->recording == 0 || data->take == nullptr || feed->Data == nullptr) {
        return 0;
    }
    FollowClock(data, UpTimeMicros());
    const auto* bytes = static_cast<const UBYTE*>(feed->Data);
    const auto length = static_cast<ULONG>(feed->Length);
    const PcmForm from{feed->Rate != 0 ? ULONG(feed->Rate) : kTakeRate,
                       feed->Channels != 0 ? ULONG(feed->Channels) : kTakeChannels};
    if (from.rate == kTakeRate && from.channels == kTakeChannels) {
        Mix(data, bytes, length);
    } else if (const FxforgeFeedCopy* copy = FxforgeFeedCopyOf(data, bytes, length, from)) {
        Mix(data, copy->converted, copy->convertedBytes);
    } else {
        FeedConverted(data, bytes, length, from);
    }
    return 0;
}

void FxforgeEndTake(Object* obj, FxforgeData* data)
{
    if (data->recording == 0) {
        return;
    }
    FollowClock(data, UpTimeMicros());
    const LONG track = FxforgeFirstTrackOn(data);
    if (track >= 0 && data->take != nullptr) {
        const ULONG length = std::min(std::max(data->takePosition, data->takeEnd), kTakeSize) &
                             ~(kTakeFrameBytes - 1);
        AddTakeClip(obj, data, ULONG(track), length);
    }
    FreeTake(obj, data);
}

void FxforgeSendTick(FxforgeData* data, ULONG micros)
{
    data->timerRequest->tr_node.io_Command = TR_ADDREQUEST;
    data->timerRequest->tr_time.tv_secs = micros / 1000000;
    data->timerRequest->tr_time.tv_micro = micros % 1000000;
    SendIO(&data->timerRequest->tr_node);
}

void FxforgeDropTake(Object* obj, FxforgeData* data)
{
    if (data->recording != 0) {
        FreeTake(obj, data);
    }
}
