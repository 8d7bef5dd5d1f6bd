// The whole-file sound loader as each of its callers asks for a sound: the track mixer
// (stereo through the framework, any Ogg file), a drum pad (any channel count) and the
// piano (stereo either way), into an exec pool and into the framework's buffers. The
// input is a sound file; what comes back must be what the caller's rules let through,
// described truthfully, and wholly readable.
#include "fuzz.h"
#include "ogg_links.h"
#include "program_seeds.h"
#include "sound_seeds.h"

#include <common/soundloader.h>
#include <cstring>
#include <exec/exec.h>

namespace {

void MakeSeeds(const std::string& folder)
{
    fuzz::WriteSoundSeeds(folder,
                          {
                              {"pcm16-stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1200},
                              {"pcm16-mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1200},
                              {"pcm24-6ch.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 6, 300},
                              {"pcm16-stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 1200},
                              {"layer3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 1152},
                              {"stereo.ogg", fuzz::kOggVorbis, 2, 1200},
                              {"mono.ogg", fuzz::kOggVorbis, 1, 1200},
                          });
    fuzz::WriteFile(folder + "/empty", "");
    fuzz::WriteTwoRateChains(folder);
    fuzz::WriteProgramSeeds(folder);
}

struct Progress {
    ULONG size = 0;
    ULONG position = 0;
    bool started = false;
};

void Start(APTR context, ULONG size)
{
    auto* progress = static_cast<Progress*>(context);
    progress->started = true;
    progress->size = size;
}

// The gauge moves forward, never past the size it was given, and is set back to 0
// once the load is done.
void Advance(APTR context, ULONG position)
{
    auto* progress = static_cast<Progress*>(context);
    const bool back = position != 0 && position < progress->position;
    if (!progress->started || back || position > progress->size) {
        __builtin_trap();
    }
    progress->position = position;
}

bool Terminated(const char* text, std::size_t size)
{
    return std::memchr(text, '\0', size) != nullptr;
}

// What a successful load hands the caller; an Ogg file's links each at its own speed.
void Check(const std::string& path, const LoadedSound& sound, const SoundLoadRules& rules)
{
    const ULONG wanted = sound.ogg ? rules.oggChannels : rules.frameworkChannels;
    const bool channelsTaken = sound.channels >= 1 && (wanted == 0 || sound.channels == wanted);
    const ULONG frameBytes = sound.channels * 2;
    if (sound.data == nullptr || sound.bits != 16 || !channelsTaken ||
        sound.length > SOUNDLOAD_MAX_BYTES || sound.delivered > sound.length ||
        (sound.ogg && !rules.ogg) || sound.length % frameBytes != 0 ||
        !Terminated(sound.formatName, sizeof(sound.formatName)) ||
        (sound.ogg && !fuzz::OggSpeedHolds(path, sound))) {
        __builtin_trap();
    }
    // Every byte is the caller's to read: the sanitizer sees a buffer that is short.
    volatile UBYTE sink = 0;
    for (ULONG i = 0; i < sound.length; i += 4096) {
        sink = sink + sound.data[i];
    }
    if (sound.length > 0) {
        sink = sink + sound.data[sound.length - 1];
    }
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::ScratchFolder() + "/input";
    static APTR pool = CreatePool(MEMF_CLEAR, 65536, 16384);
    if (!fuzz::WriteFile(path, data, size) || pool == nullptr) {
        return 0;
    }
    const SoundLoadRules* const callers[] = {&SOUNDLOAD_TRACKMIXER, &SOUNDLOAD_DRUM,
                                             &SOUNDLOAD_PIANO};
    for (const SoundLoadRules* rules : callers) {
        for (APTR from : {pool, static_cast<APTR>(nullptr)}) {
            LoadedSound sound;
            std::memset(&sound, 0xA5, sizeof(sound));
            const LoadedSound before = sound;
            Progress progress;
            const SoundLoadProgress report = {Start, Advance, &progress};
            const SoundLoadResult result =
                LoadSoundFile(path.c_str(), *rules, from, &sound, &report);
            if (result != SOUNDLOAD_OK) {
                if (std::memcmp(&sound, &before, sizeof(sound)) != 0) {
                    __builtin_trap(); // a refused load leaves the record as it was
                }
                continue;
            }
            Check(path, sound, *rules);
            FreeLoadedSound(&sound);
        }
    }
    return 0;
}
