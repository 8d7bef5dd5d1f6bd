// The loader's media-framework route and what both routes share.
#include "soundloader_private.h"

#include <cstring>
#include <exec/exec.h>
#include <reggae/reggae.h>

using namespace soundloader;

bool soundloader::BytesFit(UQUAD frames, ULONG bits, ULONG channels, ULONG* bytes)
{
    // Frames beyond 2^40 overflow nothing below: bits and channels are 32-bit each.
    if (frames > (UQUAD{1} << 40)) {
        return false;
    }
    // Divided by 8 before the channels are multiplied in: 44100 frames of 16 bits in 2 channels
    // give 176400 bytes. `bytes` is left untouched when false is returned.
    const UQUAD total = frames * bits / 8 * channels;
    if (total > SOUNDLOAD_MAX_BYTES) {
        return false;
    }
    *bytes = static_cast<ULONG>(total);
    return true;
}

UBYTE* soundloader::TakeBuffer(APTR pool, ULONG size)
{
    // The buffer comes from the pool when there is one, otherwise from the framework; GiveBuffer
    // must be given the same pool to free it the same way.
    return static_cast<UBYTE*>(pool != nullptr ? AllocPooled(pool, size) : ReggaeAllocBuffer(size));
}

void soundloader::GiveBuffer(APTR pool, UBYTE* buffer, ULONG size)
{
    if (pool != nullptr) {
        FreePooled(pool, buffer, size);
    } else {
        ReggaeFreeBuffer(buffer);
    }
}

void soundloader::SetName(LoadedSound& sound, CONST_STRPTR name)
{
    // Copies at most SOUNDLOAD_NAME_SIZE - 1 bytes, and the next line always terminates the text;
    // a NULL name is copied as no text.
    std::strncpy(sound.formatName, name != nullptr ? name : "", SOUNDLOAD_NAME_SIZE - 1);
    sound.formatName[SOUNDLOAD_NAME_SIZE - 1] = '\0';
}

namespace {

// Every field starts at 0, so an attribute the decoder does not answer reads as 0.
struct Stream {
    UQUAD frames = 0;
    ULONG rate = 0;
    ULONG channels = 0;
    ULONG bits = 0;
    CONST_STRPTR name = nullptr;
    UQUAD size = 0;
};

Stream ReadStream(Object* decoder)
{
    Stream stream;
    // All the attributes are read from port 0.
    DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Frames, &stream.frames);
    DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Rate, &stream.rate);
    DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Channels, &stream.channels);
    DoMethod(decoder, RGM_GetPortAttr, 0, RGA_Bits, &stream.bits);
    DoMethod(decoder, RGM_GetPortAttr, 0, RGA_FormatName, &stream.name);
    DoMethod(decoder, RGM_GetPortAttr, 0, RGA_StreamSize, &stream.size);
    return stream;
}

void TraceStream(Object* decoder, const Stream& stream, ULONG total, ULONG trace)
{
    if ((trace & SOUNDTRACE_FRAMEWORK) == 0) {
        return;
    }
    KPrintF("Format: %s\n", stream.name != nullptr ? stream.name : "");
    // With the size bit set, the line also shows the byte total and the stream size, followed by
    // the decoder's position when RGM_Position gives one.
    if ((trace & SOUNDTRACE_SIZES) != 0) {
        KPrintF(
            "Framecount: %llu Samplerate: %lu Channels: %lu Bitpersample: %lu size: %lu "
            "streamsize: %llu\n",
            static_cast<unsigned long long>(stream.frames), static_cast<unsigned long>(stream.rate),
            static_cast<unsigned long>(stream.channels), static_cast<unsigned long>(stream.bits),
            static_cast<unsigned long>(total), static_cast<unsigned long long>(stream.size));
        UQUAD position = 0;
        if (DoMethod(decoder, RGM_Position, 0, &position)) {
            KPrintF("Pos: %llu\n", static_cast<unsigned long long>(position));
        }
    } else {
        KPrintF(
            "Framecount: %llu Samplerate: %lu Channels: %lu Bitpersample: %lu\n",
            static_cast<unsigned long long>(stream.frames), static_cast<unsigned long>(stream.rate),
            static_cast<unsigned long>(stream.channels), static_cast<unsigned long>(stream.bits));
    }
    KPrintF("Gesammt: %lu\n", static_cast<unsigned long>(total));
}

// The decoder is made: everything from its stream to the sound.
SoundLoadResult LoadDecoded(Object* decoder, const SoundLoadRules& rules, APTR pool,
                            LoadedSound* sound)
{
    const Stream stream = ReadStream(decoder);
    // A channel rule of 0 accepts any count.
    if (rules.frameworkChannels != 0 && stream.channels != rules.frameworkChannels) {
        return SOUNDLOAD_WRONG_CHANNELS;
    }
    ULONG total = 0;
    // The size is checked before any trace or allocation, so a sound too large is refused without
    // taking memory.
    if (!BytesFit(stream.frames, stream.bits, stream.channels, &total)) {
        return SOUNDLOAD_TOO_LARGE;
    }
    TraceStream(decoder, stream, total, rules.trace);
    // A stream of no frames, bits or channels ends here, before a buffer is taken.
    if (total == 0) {
        return SOUNDLOAD_NOTHING;
    }
    UBYTE* buffer = TakeBuffer(pool, total);
    if (buffer == nullptr) {
        return SOUNDLOAD_NO_MEMORY;
    }
    // The decoder fills the buffer as it pulls; what it does not deliver stays zero.
    const ULONG delivered = static_cast<ULONG>(DoMethod(decoder, RGM_Pull, 0, buffer, total));
    if ((rules.trace & SOUNDTRACE_FRAMEWORK) != 0) {
        KPrintF("Daten übertragen: %lu byts \n", static_cast<unsigned long>(delivered));
    }
    // A pull that yields nothing gives the buffer back, so no sound holds it.
    if (delivered == 0) {
        GiveBuffer(pool, buffer, total);
        return SOUNDLOAD_NOTHING;
    }
    LoadedSound loaded{};
    loaded.data = buffer;
    loaded.length = total;
    loaded.delivered = delivered;
    loaded.frames = static_cast<ULONG>(stream.frames);
    loaded.rate = stream.rate;
    loaded.channels = stream.channels;
    loaded.bits = stream.bits;
    SetName(loaded, stream.name);
    // The pool and the allocated size are kept so FreeLoadedSound gives the buffer back the same
    // way it was taken.
    loaded.pool = pool;
    loaded.allocated = total;
    *sound = loaded;
    return SOUNDLOAD_OK;
}

} // namespace

SoundLoadResult LoadSoundFile(CONST_STRPTR path, const SoundLoadRules& rules, APTR pool,
                              LoadedSound* sound, const SoundLoadProgress* progress)
{
    // Without a path or a target there is nothing to load.
    if (path == nullptr || sound == nullptr) {
        return SOUNDLOAD_NOT_OPENED;
    }
    LONG error = RGERR_NONE;
    // The decoder is asked for 16-bit integer samples.
    Object* decoder = ReggaeNewDecoder(RGA_StreamClass, "file.stream", RGA_StreamPath, path,
                                       RGA_DecoderOption, 1, RGA_DecoderLevel, 2, RGA_ErrorSlot,
                                       &error, RGA_DecodeFormat, RGF_AudioInt16);
    if (decoder == nullptr) {
        if ((rules.trace & SOUNDTRACE_OPEN_ERROR) != 0) {
            KPrintF("Fehler: %s\n", ReggaeErrorText(error));
        }
        switch (error) {
        // The framework knows the file, or that there is none to read: no other route.
        case RGERR_TOO_LARGE:
            return SOUNDLOAD_TOO_LARGE;
        case RGERR_CANNOT_OPEN:
            return SOUNDLOAD_CANNOT_READ;
        case RGERR_NO_DATA:
            return SOUNDLOAD_EMPTY;
        case RGERR_NO_MEMORY:
            return SOUNDLOAD_NO_MEMORY;
        default:
            // Any other error goes to the Ogg route when the rules allow it; no decoder exists
            // here to dispose of.
            return rules.ogg ? LoadOgg(path, rules, pool, sound, progress) : SOUNDLOAD_NOT_OPENED;
        }
    }
    const SoundLoadResult result = LoadDecoded(decoder, rules, pool, sound);
    // The decoder is disposed of whatever the result; on success the buffer belongs to the sound.
    DisposeObject(decoder);
    return result;
}

void FreeLoadedSound(LoadedSound* sound)
{
    if (sound == nullptr) {
        return;
    }
    // Afterwards the sound is reset to empty, so a second call finds no data and does nothing.
    if (sound->data != nullptr) {
        GiveBuffer(sound->pool, sound->data, sound->allocated);
    }
    *sound = LoadedSound{};
}
