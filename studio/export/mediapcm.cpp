// The program's PCM writers and loader over the media framework. Both writers build
// the same chain: a memory stream over the caller's bytes, a raw-audio filter that
// describes them, an encoder and a file output.
#include "mediapcm.h"

#include "exportfile.h"

#include <common/mediachain.h>
#include <common/soundloader.h>
#include <exec/exec.h>
#include <reggae/reggae.h>

namespace {

constexpr CONST_STRPTR kFileOutputClass = "file.output";
constexpr CONST_STRPTR kTempAiffGuide = "AIFF BITS=16";
constexpr CONST_STRPTR kStreamError = "Stream - Fehler: %s\n";
constexpr IPTR kUnityVolume = 0x10000; // 1.0 in 16.16
// The output says it has written everything with CTRL-D; the user may break with
// CTRL-C meanwhile.
constexpr ULONG kEndSignalBit = SIGBREAKB_CTRL_D;
constexpr ULONG kWaitSignals = SIGBREAKF_CTRL_C | SIGBREAKF_CTRL_D;

struct Chain {
    Object* stream = nullptr;
    Object* filter = nullptr;
    Object* encoder = nullptr;
    Object* output = nullptr;

    ~Chain()
    {
        for (Object* obj : {output, encoder, filter, stream}) {
            DisposeObject(obj);
        }
    }
};

// Which encoder the chain ends in: one from a guide string, or the one chosen in a
// format-choice group.
struct EncoderChoice {
    CONST_STRPTR guide;
    Object* group;
};

BOOL BuildSource(Chain& chain, APTR data, const UQUAD* length, const AudioFormat& format)
{
    LONG error = RGERR_NONE;
    chain.stream = NewObject(nullptr, kMemoryStreamClass, RGA_MemoryAddress, data, RGA_MemoryLength,
                             length, RGA_ErrorSlot, &error, TAG_DONE);
    if (chain.stream == nullptr) {
        KPrintF(kStreamError, ReggaeErrorText(error));
        return FALSE;
    }
    chain.filter = NewObject(nullptr, kRawAudioFilterClass, RGA_Channels, format.channels, RGA_Rate,
                             format.rate, RGA_Bits, format.bits, RGA_Volume, kUnityVolume,
                             RGA_ErrorSlot, &error, TAG_DONE);
    if (chain.filter == nullptr) {
        return FALSE;
    }
    DoMethod(chain.filter, RGM_SetPortAttr, kFilterOutput, RGA_PortFormat, RGF_AudioInt16);
    return ReggaeConnect(chain.stream, 0, chain.filter, 0, nullptr) != 0;
}

BOOL BuildEncoder(Chain& chain, const EncoderChoice& choice)
{
    TagItem none[] = {{TAG_DONE, 0}};
    chain.encoder = choice.guide != nullptr
                        ? ReggaeEncoderFromGuide(choice.guide, chain.filter, kFilterOutput, nullptr)
                        : ReggaeEncoderFromChoice(choice.group, chain.filter, kFilterOutput, none);
    return chain.encoder != nullptr;
}

BOOL BuildOutput(Chain& chain, CONST_STRPTR path)
{
    LONG error = RGERR_NONE;
    chain.output = NewObject(nullptr, kFileOutputClass, RGA_OutputOption, 0, RGA_StreamPath, path,
                             RGA_ErrorSlot, &error, TAG_DONE);
    if (chain.output == nullptr) {
        KPrintF(kStreamError, ReggaeErrorText(error));
        return FALSE;
    }
    return ReggaeConnect(chain.encoder, 1, chain.output, 0, nullptr) != 0;
}

// Starts the output and waits until it has written everything. A CTRL-C that comes
// meanwhile is the user's break for the main loop: it is signalled again, not eaten.
BOOL RunOutput(Chain& chain)
{
    Task* self = FindTask(nullptr);
    SetSignal(0, SIGBREAKF_CTRL_D); // an old CTRL-D would end the wait before the end
    DoMethod(chain.output, RGM_SignalAtEnd, self, kEndSignalBit);
    const BOOL written = DoMethod(chain.output, RGM_Start) != 0;
    const ULONG got = Wait(kWaitSignals);
    if ((got & SIGBREAKF_CTRL_C) != 0) {
        Signal(self, SIGBREAKF_CTRL_C);
    }
    return written;
}

BOOL WriteThroughFramework(CONST_STRPTR path, APTR data, ULONG bytes, const AudioFormat& format,
                           const EncoderChoice& choice)
{
    const UQUAD length = bytes; // the framework takes a 64-bit length
    Chain chain;
    return BuildSource(chain, data, &length, format) && BuildEncoder(chain, choice) &&
           BuildOutput(chain, path) && RunOutput(chain);
}

} // namespace

BOOL WriteTempAiff(APTR data, ULONG bytes, const AudioFormat& format)
{
    return WriteThroughFramework(kTempAiffIn, data, bytes, format, {kTempAiffGuide, nullptr});
}

BOOL SaveMixViaReggae(CONST_STRPTR path, APTR data, ULONG bytes, const AudioFormat& format,
                      Object* formatGui)
{
    // The output writes beside the name and renames at the end: whatever is under the
    // name must be something a finished file may replace.
    if (!ExportTargetUsable(path)) {
        return FALSE;
    }
    return WriteThroughFramework(path, data, bytes, format, {nullptr, formatGui});
}

void LoadAudioFile(CONST_STRPTR path, AudioResult* result)
{
    LoadedSound sound{};
    if (LoadSoundFile(path, SOUNDLOAD_PROGRAM, result->pool, &sound) != SOUNDLOAD_OK) {
        return;
    }
    if (result->data != nullptr) {
        FreePooled(result->pool, result->data, result->allocated);
    }
    result->data = sound.data;
    result->bytes = sound.length;
    result->allocated = sound.allocated;
}
