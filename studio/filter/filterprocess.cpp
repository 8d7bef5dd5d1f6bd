// The Filterprocess class: its record, the pitch request and the dispatcher.
//
// A request whose write, chain or load fails has no result: the attributes then give
// NULL and 0, never the previous request's sound, so a caller rendering keys leaves
// that key silent rather than at another key's pitch. "t:2.aiff" is removed before the
// chain runs for the same reason.
#include "filterprocess.h"

#include "pitchchain.h"

#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <cstdio>
#include <cstring>
#include <dos/dos.h>
#include <exec/exec.h>
#include <studio/export/mediapcm.h>
#include <studio/privateclass.h>

namespace {

// Handles one pitch-shift request at a time. PitchShift copies the caller's PCM into the pool,
// writes it as the input AIFF, runs PitchChain with the effect name and four option texts, and
// loads the output file as the result. The option texts are five 100-byte pool buffers made in
// Init and refilled for each request. The result buffer comes from the same pool through
// result.pool. OM_GET hands out the result's pointer and size, which hold until the next request
// drops them.
constexpr ULONG kTextSize = 100;
constexpr CONST_STRPTR kEffectName = "pitch";
constexpr CONST_STRPTR kQuickOption = "-q";
constexpr LONG kOptionCount = 4;

// input and inputBytes hold the request's private copy of its PCM. rate, channels and bits are the
// request's own format, passed to WriteTempAiff.
struct FilterprocessData {
    APTR pool;
    APTR input;
    ULONG inputBytes;
    AudioResult result; // result and resultBytes, with the pool block they lie in
    ULONG rate;
    ULONG channels;
    ULONG bits;
    STRPTR effectName;
    STRPTR option;
    STRPTR cents;
    STRPTR segment;
    STRPTR search;
};

FilterprocessData* Data(Class* cl, Object* obj)
{
    return InstData<FilterprocessData>(cl, obj);
}

STRPTR Text(APTR pool)
{
    // Gives NULL when the instance has no pool; TextsReady then stops every request before the
    // chain runs.
    return pool != nullptr ? static_cast<STRPTR>(AllocPooled(pool, kTextSize)) : nullptr;
}

void Init(Class* cl, Object* obj, FilterprocessData* data)
{
    // result.pool takes whatever pool the instance has at this point, so the loaded result lies in
    // the same pool as the texts.
    data->result.pool = data->pool;
    data->effectName = Text(data->pool);
    data->option = Text(data->pool);
    data->cents = Text(data->pool);
    data->segment = Text(data->pool);
    data->search = Text(data->pool);
}

constexpr ClassParts<FilterprocessData> kParts = {.pool = &FilterprocessData::pool, .init = Init};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kFilterprocessRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kFilterprocessRow, kParts);
}

IPTR Get(Class* cl, Object* obj, Msg msg)
{
    auto* get = reinterpret_cast<opGet*>(msg);
    const FilterprocessData* data = Data(cl, obj);
    // The result attributes are answered from the current result, which is NULL and 0 after a
    // failed request. Every get also goes on to the superclass.
    if (get->opg_AttrID == MUIA_Filterprocess_ResultSize) {
        *get->opg_Storage = data->result.bytes;
    } else if (get->opg_AttrID == MUIA_Filterprocess_ResultData) {
        *get->opg_Storage = reinterpret_cast<IPTR>(data->result.data);
    }
    return DoSuperMethodA(cl, obj, msg);
}

void SetText(STRPTR buffer, CONST_STRPTR text)
{
    if (buffer != nullptr) {
        std::snprintf(buffer, kTextSize, "%s", text);
    }
}

void SetNumber(STRPTR buffer, long value)
{
    if (buffer != nullptr) {
        std::snprintf(buffer, kTextSize, "%ld", value);
    }
}

void DropResult(FilterprocessData* data)
{
    if (data->result.data != nullptr) {
        // The buffer is freed with allocated, the size taken from the pool, which need not equal
        // the bytes of sound.
        FreePooled(data->pool, data->result.data, data->result.allocated);
    }
    data->result.data = nullptr;
    data->result.bytes = 0;
    data->result.allocated = 0;
}

// The request's own copy of its PCM; the previous request's goes back to the pool.
bool CopyInput(FilterprocessData* data, const FilterprocessPitchShiftMsg* shift)
{
    if (data->input != nullptr) {
        FreePooled(data->pool, data->input, data->inputBytes);
        data->input = nullptr;
        data->inputBytes = 0;
    }
    // The pool takes a 32-bit length, so a Size above 0xFFFFFFFF is refused. So are an empty or
    // missing buffer and a missing pool; each leaves no copy.
    if (data->pool == nullptr || shift->Data == nullptr || shift->Size == 0 ||
        shift->Size > 0xFFFFFFFFu) {
        return false;
    }
    data->input = AllocPooled(data->pool, static_cast<ULONG>(shift->Size));
    if (data->input == nullptr) {
        return false;
    }
    data->inputBytes = static_cast<ULONG>(shift->Size);
    std::memcpy(data->input, shift->Data, data->inputBytes);
    return true;
}

bool TextsReady(const FilterprocessData* data)
{
    return data->effectName != nullptr && data->option != nullptr && data->cents != nullptr &&
           data->segment != nullptr && data->search != nullptr;
}

IPTR PitchShift(Class* cl, Object* obj, Msg msg)
{
    FilterprocessData* data = Data(cl, obj);
    const auto* shift = reinterpret_cast<FilterprocessPitchShiftMsg*>(msg);
    SetText(data->effectName, kEffectName);
    SetText(data->option, kQuickOption);
    SetNumber(data->cents, static_cast<long>(shift->Cents));
    SetNumber(data->segment, static_cast<long>(shift->Segment));
    SetNumber(data->search, static_cast<long>(shift->Search));

    // The previous result is dropped first, so any failure below leaves NULL and 0.
    DropResult(data);
    const bool copied = CopyInput(data, shift);
    // The request's format is stored even when the copy failed.
    data->rate = static_cast<ULONG>(shift->Rate);
    data->channels = static_cast<ULONG>(shift->Channels);
    data->bits = static_cast<ULONG>(shift->Bits);
    KPrintF("Fiterprocess beginnt...\n");

    DeleteFile(kTempAiffOut);
    const AudioFormat format = {data->rate, data->channels, data->bits};
    // Each step runs only when the one before it worked: copy, texts, AIFF write, then the chain.
    // The load is reached only after the chain returns nonzero.
    if (copied && TextsReady(data) && WriteTempAiff(data->input, data->inputBytes, format) &&
        PitchChain(data->effectName, data->option, data->cents, data->segment, data->search,
                   kOptionCount) != 0) {
        LoadAudioFile(kTempAiffOut, &data->result);
    }
    KPrintF("Fiterprocess Ende\n");
    return DoSuperMethodA(cl, obj, msg);
}

IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    // A call without a class or an object is answered with 0 and reaches no method.
    if (cl == nullptr || obj == nullptr) {
        return 0;
    }
    switch (msg->MethodID) {
    case OM_NEW:
        return New(cl, obj, msg);
    case OM_DISPOSE:
        return Dispose(cl, obj, msg);
    case OM_GET:
        return Get(cl, obj, msg);
    case MUIM_AskMinMax:
        return PrivateAskMinMax(cl, obj, msg);
    case MUIM_Draw:
        return DrawSuper(cl, obj, msg);
    case MUIM_Setup:
        return PrivateSetup(cl, obj, msg);
    case MUIM_Cleanup:
        return CleanupSuper(cl, obj, msg);
    case MUIM_Filterprocess_PitchShift:
        return PitchShift(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

MUI_CustomClass* CreateFilterprocessClass()
{
    return MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(FilterprocessData),
                                 Dispatcher);
}
