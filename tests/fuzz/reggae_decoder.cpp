// The media framework's decoder (WAV, AIFF, AIFF-C, MP3): the input is a sound file,
// decoded whole in pulls of awkward sizes, as the players and the exporter pull.
#include "fuzz.h"
#include "program_seeds.h"
#include "sound_seeds.h"

#include <cmath>
#include <reggae/reggae.h>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {

// A short tone in every format the decoder opens, and in some it leaves to others.
void MakeSeeds(const std::string& folder)
{
    constexpr int frames = 576;
    fuzz::WriteSoundSeeds(
        folder,
        {
            {"pcm16-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, frames},
            {"pcm24-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, frames},
            {"u8-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, frames},
            {"float-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, frames},
            {"ima-adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, frames},
            {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, frames},
            {"extensible-6ch.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, frames},
            {"pcm16-stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, frames},
            {"pcm16-little.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 2, frames},
            {"ulaw.aifc", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 1, frames},
            {"float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1, frames},
            {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, frames},
            {"flac-not-ours.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, frames},
        });
    fuzz::WriteProgramSeeds(folder);
}

template <typename T> T PortAttr(Object* decoder, Tag attr)
{
    T value{};
    DoMethod(decoder, RGM_GetPortAttr, 0, attr, &value);
    return value;
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::ScratchFolder() + "/input";
    if (!fuzz::WriteFile(path, data, size)) {
        return 0;
    }
    LONG error = 0;
    Object* decoder = ReggaeNewDecoder(RGA_StreamClass, "file.stream", RGA_StreamPath, path.c_str(),
                                       RGA_ErrorSlot, &error, RGA_DecodeFormat, RGF_AudioInt16);
    if (decoder == nullptr) {
        return 0;
    }
    const auto frames = PortAttr<UQUAD>(decoder, RGA_Frames);
    const auto channels = PortAttr<ULONG>(decoder, RGA_Channels);
    PortAttr<ULONG>(decoder, RGA_Rate);
    PortAttr<UQUAD>(decoder, RGA_StreamSize);
    PortAttr<CONST_STRPTR>(decoder, RGA_FormatName);

    // Pulls that cut frames in two, a one-byte pull, and pulls past the end. The frames
    // declared are exact: callers size their buffers by them, so one byte more is a
    // fault, not an end.
    const UQUAD expected = frames * channels * 2;
    const ULONG sizes[] = {1, 4093, 3, 65536};
    std::vector<UBYTE> buffer(65536);
    UQUAD delivered = 0;
    for (std::size_t pull = 0;; ++pull) {
        const ULONG length = sizes[pull % 4];
        const auto got = ULONG(DoMethod(decoder, RGM_Pull, 0, buffer.data(), length));
        if (got > length) {
            __builtin_trap();
        }
        delivered += got;
        if (delivered > expected) {
            __builtin_trap();
        }
        if (got == 0) {
            break;
        }
    }
    UQUAD position = 0;
    DoMethod(decoder, RGM_Position, 0, &position);
    DisposeObject(decoder);
    return 0;
}
