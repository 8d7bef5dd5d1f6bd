// Reggae, the media framework: objects joined port to port that decode sound
// files, describe raw PCM, encode it and play or write it.
//
// Public classes, made with NewObject(NULL, name, tags...) and released with
// DisposeObject (each takes RGA_ErrorSlot):
//   "memory.stream"    port 0 out: the caller's bytes, read in place
//                      (RGA_MemoryAddress, RGA_MemoryLength)
//   "rawaudio.filter"  port 0 in, port 1 out: describes raw signed big-endian PCM
//                      (RGA_Channels, RGA_Rate, RGA_Bits, RGA_Volume); every new
//                      connection to port 1 reads the data from its first byte again
//   "audio.output"     port 0 in: plays on the audio device from RGM_Start on
//   "file.output"      port 0 in: writes what an encoder delivers to RGA_StreamPath
//                      at RGM_Start
// Decoders and encoders are made by the functions below. Every port that delivers
// sound delivers 16-bit signed big-endian interleaved PCM (RGF_AudioInt16), except a
// memory stream, which delivers its bytes as they are.
#pragma once

#include <exec/exec.h>
#include <intuition/classes.h>

// ---- Tags and port attributes ----------------------------------------------
// Accepted from the decoder's callers and not needed by it.
constexpr Tag RGA_DecoderOption = 0x8EDA0001;
// file.output: accepted, not needed.
constexpr Tag RGA_OutputOption = 0x8EDA0005;
// Decoder: the stream class the file is read with; "file.stream" is the one there is.
constexpr Tag RGA_StreamClass = 0x8EDA0008;
// Decoder: the file to read; file.output: the file to write. AmigaDOS paths.
constexpr Tag RGA_StreamPath = 0x8EDA0009;
// Port attribute, CONST_STRPTR: the file format ("WAVE", "AIFF", "MP3").
constexpr Tag RGA_FormatName = 0x8EDA000B;
// Creation: address of a LONG that receives an RGERR_* code when creation fails.
constexpr Tag RGA_ErrorSlot = 0x8EDA000C;
// memory.stream: the address of the bytes.
constexpr Tag RGA_MemoryAddress = 0x8EDA000D;
// memory.stream: the address of a UQUAD holding the number of bytes.
constexpr Tag RGA_MemoryLength = 0x8EDA0018;
// Decoder: the format its port 0 delivers; only RGF_AudioInt16 is made.
constexpr Tag RGA_DecodeFormat = 0x8EDA001E;
// Port attribute, UQUAD: the size of the stream behind the port in bytes (a
// decoder's file).
constexpr Tag RGA_StreamSize = 0x8EDA0023;
// Port attribute and set-port value: the port's data format (RGF_*).
constexpr Tag RGA_PortFormat = 0x8EDA00CB;
// Creation and port attributes of sound (ULONG unless said otherwise).
constexpr Tag RGA_Channels = 0x8EDA012C;
constexpr Tag RGA_Rate = 0x8EDA012D;   // Hz
constexpr Tag RGA_Frames = 0x8EDA012E; // UQUAD
constexpr Tag RGA_Volume = 0x8EDA012F; // 16.16 fixed point linear gain; 0x10000 = 1.0
constexpr Tag RGA_Bits = 0x8EDA0130;   // bits per sample
// Accepted from the decoder's callers and not needed by it.
constexpr Tag RGA_DecoderLevel = 0x8EDA0133;
// Format-choice group: offer audio formats, only those that can be written, with
// their options. All three are expected TRUE.
constexpr Tag RGA_ChoiceAudio = 0x8EDA0BB8;
constexpr Tag RGA_ChoiceWritable = 0x8EDA0BB9;
constexpr Tag RGA_ChoiceOptions = 0x8EDA0BBA;

// Port formats.
constexpr IPTR RGF_AudioInt16 = 0x10001; // 16-bit signed big-endian interleaved PCM

// ---- Methods -------------------------------------------------------------------
// (port, attribute, storage): stores the attribute in *storage; TRUE when the port
// has it. Storage types: RGA_Frames and RGA_StreamSize UQUAD*, RGA_FormatName
// CONST_STRPTR*, the others ULONG*.
constexpr IPTR RGM_GetPortAttr = 0x8EDA0049;
// (task, signal bit number): an output signals `task` with 1 << bit once everything
// has sounded or has been written (at once when there was nothing to do).
constexpr IPTR RGM_SignalAtEnd = 0x8EDA004A;
// (port, buffer, length): fills the buffer from the port; the bytes delivered, 0 at
// the end of the data.
constexpr IPTR RGM_Pull = 0x8EDA004B;
// (port, attribute, value): TRUE when the port takes it; a filter's port 1 takes
// RGA_PortFormat = RGF_AudioInt16.
constexpr IPTR RGM_SetPortAttr = 0x8EDA004C;
// (): an output starts; TRUE when it plays or has written its file.
constexpr IPTR RGM_Start = 0x8EDA0052;
// (port, storage): the bytes the port has delivered so far, in a UQUAD; TRUE when
// the port knows it.
constexpr IPTR RGM_Position = 0x8EDA0055;

struct rgpGetPortAttr {
    IPTR MethodID;
    IPTR Port;
    IPTR Attr;
    IPTR Storage;
};
static_assert(IsMessageLayout<rgpGetPortAttr>());

struct rgpSignalAtEnd {
    IPTR MethodID;
    Task* SigTask;
    IPTR SigBit;
};
static_assert(IsMessageLayout<rgpSignalAtEnd>());

struct rgpPull {
    IPTR MethodID;
    IPTR Port;
    APTR Buffer;
    IPTR Length;
};
static_assert(IsMessageLayout<rgpPull>());

struct rgpSetPortAttr {
    IPTR MethodID;
    IPTR Port;
    IPTR Attr;
    IPTR Value;
};
static_assert(IsMessageLayout<rgpSetPortAttr>());

struct rgpPosition {
    IPTR MethodID;
    IPTR Port;
    UQUAD* Storage;
};
static_assert(IsMessageLayout<rgpPosition>());

// ---- Error codes -----------------------------------------------------------------
constexpr LONG RGERR_NONE = 0;
constexpr LONG RGERR_NO_MEMORY = 1;
constexpr LONG RGERR_MISSING_ARGUMENT = 2;
constexpr LONG RGERR_CANNOT_OPEN = 3;
constexpr LONG RGERR_UNKNOWN_FORMAT = 4;
constexpr LONG RGERR_DAMAGED_DATA = 5;
constexpr LONG RGERR_TOO_LARGE = 6;
constexpr LONG RGERR_NO_DATA = 7;
constexpr LONG RGERR_UNSUPPORTED_AUDIO = 8;
constexpr LONG RGERR_CANNOT_WRITE = 9;
constexpr LONG RGERR_NOT_CONNECTED = 10;

// ---- Functions -------------------------------------------------------------------
// Joins the source's output port to the destination's input port; the source then
// delivers from its start. 0 when either port is wrong or the input is taken.
ULONG ReggaeConnect(Object* source, ULONG sourcePort, Object* destination, ULONG destinationPort,
                    TagItem* tags);

// A decoder of the file RGA_StreamPath (WAV, AIFF, AIFF-C, MP3) whose port 0 delivers
// the whole file as RGF_AudioInt16 PCM and answers RGA_Frames, RGA_Rate, RGA_Channels,
// RGA_Bits (16), RGA_FormatName and RGA_StreamSize. Other formats (Ogg, FLAC, ...) are
// not opened. NULL on failure, with the code in RGA_ErrorSlot.
Object* ReggaeNewDecoderA(TagItem* tags);

template <typename... Args> Object* ReggaeNewDecoder(Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return ReggaeNewDecoderA(reinterpret_cast<TagItem*>(list));
}

// A cleared buffer of `size` bytes for pulling into, or NULL.
APTR ReggaeAllocBuffer(ULONG size);
void ReggaeFreeBuffer(APTR buffer); // NULL does nothing

// An encoder built behind the source's port (connected to it), whose port 1 delivers
// the source's sound for a file.output to write in the guide's format: "AIFF" or
// "WAVE", with the option "BITS=16". NULL when the guide names anything else or the
// port cannot be connected.
Object* ReggaeEncoderFromGuide(CONST_STRPTR guide, Object* source, ULONG sourcePort, TagItem* tags);

// A MUI group for choosing the format a mix is saved in: a cycle offering "WAVE" and
// "AIFF", written with 16 bits. Takes RGA_ChoiceAudio, RGA_ChoiceWritable,
// RGA_ChoiceOptions and the tags of a group (MUIA_Frame, ...); its RGA_FormatName
// (OM_GET) is the format chosen. Main task only, as every MUI call. NULL on failure.
Object* ReggaeFormatChoiceA(TagItem* tags);

template <typename... Args> Object* ReggaeFormatChoice(Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return ReggaeFormatChoiceA(reinterpret_cast<TagItem*>(list));
}

// As ReggaeEncoderFromGuide, for the format chosen in a format-choice group.
Object* ReggaeEncoderFromChoice(Object* group, Object* source, ULONG sourcePort, TagItem* tags);

// The text of an RGERR_* code; never NULL.
CONST_STRPTR ReggaeErrorText(LONG code);

// For tests: the threads a decoder may decode a long MP3 on (0, the default: one for
// each processor the process may use; 1: one stretch after the other).
void ReggaeSetDecodeThreads(ULONG threads);
