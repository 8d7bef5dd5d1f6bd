// The exporter's instance record and the steps of an export, each in its own file:
// the mix-down (exportmix.cpp), the MP3 and Ogg Vorbis encoders (encodemp3.cpp,
// encodeogg.cpp) and the progress shown on the gauge (exportprogress.cpp).
#pragma once

#include "exportprocess.h"
#include "mediapcm.h"

#include <common/filerequest.h>
#include <exec/exec.h>

constexpr ULONG EXPORT_TRACKS = 20;

struct ExportprocessData {
    APTR pool;
    APTR mix;                             // 16-bit signed big-endian PCM of the running export
    ULONG mixBytes;                       // the longest track on, in bytes
    ULONG rate;                           // of the mix
    ULONG channels;                       // of the mix
    char drawer[FILEREQUEST_BUFFER_SIZE]; // of the last export requester that chose a file
    char file[FILEREQUEST_BUFFER_SIZE];
    LONG bitrateMode;
    LONG bitrate;
    LONG format;
    LONG quality;
    Object* mixer;
    Object* gauge;
    Object* window;
    // libvorbis is reached through the vorbisfile.library the object opened; NULL
    // when it is missing.
    Library* vorbisBase;
};

// How ExportMix writes.
constexpr LONG EXPORTMODE_ENCODER = 0;   // MP3 or Ogg Vorbis by the format index
constexpr LONG EXPORTMODE_FRAMEWORK = 1; // the Save Music window's format

// What a writer reports; the exporter tells the user of each failure.
enum ExportOutcome : LONG {
    EXPORT_WRITTEN = 0,
    EXPORT_NOT_WRITTEN = 1, // the file could not be made or written
    EXPORT_ENCODER = 2,     // the encoder refused its set-up for this mix
    EXPORT_NO_MEMORY = 3,
    EXPORT_NO_LIBRARY = 4, // vorbisfile.library is not there
    EXPORT_NO_TRACK = 5,   // no track is on
    EXPORT_TOO_LONG = 6,   // the mix does not fit a 32-bit length
};

void ExportMix(Class* cl, Object* obj, CONST_STRPTR path, LONG mode);

// The first half of ExportMix: the tracks that are on, mixed into data->mix in the
// form the mode takes; `formatGui` receives the track mixer's format choice. On
// EXPORT_WRITTEN the mix is there; ExportGiveBack returns it and the track buffers
// to the pool, whatever the outcome.
ExportOutcome ExportMixDown(ExportprocessData* data, LONG mode, Object** formatGui);
void ExportGiveBack(ExportprocessData* data);

// Adds `samples` 16-bit big-endian samples of one track into the mix's 32-bit sums
// at volume percent, sample * volume / 100 cut toward zero.
void MixTrack(LONG* sums, const UBYTE* track, ULONG samples, WORD volume);
// Stores the sums as the mix's 16-bit big-endian samples, held at the 16-bit limits:
// once, after every track is in, so the order of the tracks does not matter.
void StoreMix(UBYTE* mix, const LONG* sums, ULONG samples);

// The extension of the format chosen for the encoders: ".mp3" or ".ogg".
CONST_STRPTR ExportExtension(const ExportprocessData* data);

ExportOutcome EncodeMp3(CONST_STRPTR path, ExportprocessData* data);
ExportOutcome EncodeOgg(CONST_STRPTR path, ExportprocessData* data);

// The gauge during an encode: its maximum is the mix's length; a position is set
// only when the bar moves by a step (a pixel, or 1 % of a wide gauge), so painting
// costs the export nothing measurable.
struct ExportProgress {
    Object* gauge;
    ULONG total;
    LONG steps; // the bar's width in pixels, at most 100
    LONG shown; // the step last painted
};
void ProgressStart(ExportProgress* progress, Object* gauge, ULONG total);
void ProgressSet(ExportProgress* progress, UQUAD position);
void ProgressEnd(ExportProgress* progress);
