// The whole-file sound loader of the system: the media framework first, then, for
// files the framework does not open, vorbisfile.library for Ogg Vorbis. Its users
// differ only in what they accept (SoundLoadRules) and in where the decoded bytes
// live (the media framework's buffers or one of their pools).
//
// Whatever the file, the sound comes back as interleaved 16-bit signed big-endian
// PCM. Its size is worked out in 64 bits before anything is allocated: a sound whose
// bytes do not fit the 32-bit lengths the classes use is refused, never cut short.
#pragma once

#include <exec/types.h>

// Sounds of more bytes than this are refused. Every 32-bit length the classes keep
// holds it, signed ones included.
constexpr ULONG SOUNDLOAD_MAX_BYTES = 0x7FFFFFFF;

// Debug lines a load prints (flags).
constexpr ULONG SOUNDTRACE_OPEN_ERROR = 1; // "Fehler: %s\n" when no decoder is made
constexpr ULONG SOUNDTRACE_FRAMEWORK = 2;  // format, frame count, total, bytes pulled
constexpr ULONG SOUNDTRACE_SIZES = 4;      // the frame count line also gives the sizes
constexpr ULONG SOUNDTRACE_OGG = 8;        // the Ogg route's lines

// What a caller accepts.
struct SoundLoadRules {
    ULONG frameworkChannels; // channel count taken from the framework; 0: any
    ULONG oggChannels;       // the same for Ogg files
    BOOL ogg;                // try vorbisfile.library when the framework cannot
    ULONG trace;             // SOUNDTRACE_* flags
};

// The track mixer: stereo through the framework, any Ogg file.
constexpr SoundLoadRules SOUNDLOAD_TRACKMIXER = {2, 0, TRUE, 0};
// A drum pad: every channel count.
constexpr SoundLoadRules SOUNDLOAD_DRUM = {0, 0, TRUE, SOUNDTRACE_OGG};
// The piano: stereo only, either way.
constexpr SoundLoadRules SOUNDLOAD_PIANO = {2, 2, TRUE, SOUNDTRACE_FRAMEWORK | SOUNDTRACE_OGG};
// The program's own loader (the pitch chain's result): the framework only.
constexpr SoundLoadRules SOUNDLOAD_PROGRAM = {
    0, 0, FALSE, SOUNDTRACE_OPEN_ERROR | SOUNDTRACE_FRAMEWORK | SOUNDTRACE_SIZES};

// Results.
enum SoundLoadResult : LONG {
    SOUNDLOAD_OK = 0,
    SOUNDLOAD_NOT_OPENED = 1,         // no sound file that either route reads (or no vorbisfile)
    SOUNDLOAD_WRONG_CHANNELS = 2,     // the framework opened it; its channel count is refused
    SOUNDLOAD_NOTHING = 3,            // opened, but no sound came out of it
    SOUNDLOAD_TOO_LARGE = 4,          // over SOUNDLOAD_MAX_BYTES decoded; nothing allocated
    SOUNDLOAD_NO_MEMORY = 5,          // its buffer could not be allocated
    SOUNDLOAD_OGG_WRONG_CHANNELS = 6, // an Ogg file whose channel count is refused
    SOUNDLOAD_CANNOT_READ = 7,        // the file cannot be opened: missing, a folder, no permission
    SOUNDLOAD_EMPTY = 8,              // a file of no bytes, or of a header without frames
    // What the callers refuse themselves, told as the loader's results are.
    SOUNDLOAD_TOO_SHORT = 9,          // too short to be cut into a track's eight clips
    SOUNDLOAD_NAME_TOO_LONG = 10,     // the path does not fit the caller's buffer
    SOUNDLOAD_TRIMMED_AWAY = 11,      // a drum pad's trims cut the whole sound
    SOUNDLOAD_TOO_LONG_FOR_KEYS = 12, // the piano's keys would not fit in memory
};

// Optional: the Ogg route tells how far it has decoded (the track mixer's gauge).
struct SoundLoadProgress {
    void (*start)(APTR context, ULONG size); // before decoding: the bytes expected
    void (*advance)(APTR context, ULONG position);
    APTR context;
};

constexpr ULONG SOUNDLOAD_NAME_SIZE = 32;

// A decoded sound; release it with FreeLoadedSound.
struct LoadedSound {
    UBYTE* data;
    ULONG length;    // bytes of sound: the size the file declares (framework; bytes
                     // it did not deliver are zeros) or the bytes decoded (Ogg)
    ULONG delivered; // bytes the decoder actually delivered
    ULONG frames;    // as the file declares them
    ULONG rate;
    ULONG channels;
    ULONG bits;                           // 16
    char formatName[SOUNDLOAD_NAME_SIZE]; // the framework's name of the format, or "OGG"
    BOOL ogg;                             // decoded by vorbisfile.library
    // Where the buffer came from, for FreeLoadedSound.
    APTR pool;
    ULONG allocated;
};

// Decodes the file at the AmigaDOS `path` whole into a new buffer: from `pool` (an
// exec pool, cleared memory) or, with `pool` NULL, a media-framework buffer. On
// SOUNDLOAD_OK `sound` describes it; on any other result nothing is kept and `sound`
// is left as it was. Runs in the calling task.
SoundLoadResult LoadSoundFile(CONST_STRPTR path, const SoundLoadRules& rules, APTR pool,
                              LoadedSound* sound, const SoundLoadProgress* progress = nullptr);

// Gives a loaded sound's buffer back to where it came from; the record is cleared.
void FreeLoadedSound(LoadedSound* sound);
