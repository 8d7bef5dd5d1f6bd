// vorbisfile.library: libvorbisfile, reached through the library entry
// "vorbisfile.library" (OpenLibrary), which can be missing. Once it has opened, the
// caller opens a file with VorbisOpenPath and uses libvorbisfile's own functions
// (ov_info, ov_pcm_total, ov_read, ov_clear) on the record.
#pragma once

#include <audio/downmix.h>
#include <exec/exec.h>
#include <vorbis/vorbisfile.h>

constexpr CONST_STRPTR VorbisfileName = "vorbisfile.library";

// Opens the Ogg Vorbis file at an AmigaDOS path into `file` (ov_fopen). 0 on success;
// a negative OV_* code otherwise, and `file` then needs no ov_clear. Only plain files
// are opened: a folder, a FIFO or a device is refused before anything reads it.
// `base` is the opened library; NULL is refused.
int VorbisOpenPath(Library* base, CONST_STRPTR path, OggVorbis_File* file);

// Where the channels of a Vorbis stream of up to eight channels stand, in the order
// ov_read gives them (three are L C R, six L C R BL BR LFE); NULL for more, whose order
// is the encoder's own.
const AudioPosition* VorbisChannelPositions(ULONG channels);
