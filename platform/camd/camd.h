// camd.library: MIDI in the process. Messages travel through clusters, which are
// found by name; a node links to a cluster as a receiver (it gets every message put
// into the cluster, in a bounded queue of its own, and its task a signal) or as a
// sender (it puts messages in). The ALSA bridge puts the messages of every USB MIDI
// device into the cluster named by CamdUsbClusterName.
#pragma once

#include <exec/exec.h>
#include <utility/tagitem.h>

constexpr CONST_STRPTR CAMDNAME = "camd.library";

// A message as a node's queue hands it out: status, two data bytes (0 where the
// message has fewer), the number of the port it came from, and the time it arrived
// in milliseconds. A system-exclusive message has the status 0xF0; its bytes are
// read with GetSysEx.
struct MidiMsg {
    UBYTE mm_Status = 0;
    UBYTE mm_Data1 = 0;
    UBYTE mm_Data2 = 0;
    UBYTE mm_Port = 0;
    ULONG mm_Time = 0;
};

struct MidiNode;
struct MidiLink;

// CreateMidiA tags.
constexpr Tag MIDI_Name = 0x80CA0001;       // STRPTR: copied
constexpr Tag MIDI_RecvSignal = 0x80CA0002; // BYTE: bit signalled at every arrival; -1 none
constexpr Tag MIDI_MsgQueue = 0x80CA0003;   // ULONG: messages the queue holds (1..65536)
constexpr Tag MIDI_SysExSize = 0x80CA0004;  // ULONG: bytes of system-exclusive data held
constexpr Tag MIDI_RecvTask = 0x80CA0005;   // Task*: signalled; default the creating task

// AddMidiLinkA types and tags.
constexpr LONG MLTYPE_Receiver = 0;
constexpr LONG MLTYPE_Sender = 1;
constexpr Tag MLINK_Location = 0x80CA0101; // STRPTR: the cluster's name

// MidiMsgType results.
constexpr LONG MMT_Invalid = -1;
constexpr LONG MMT_Note = 0; // note-on or note-off
constexpr LONG MMT_Prog = 1;
constexpr LONG MMT_PitchBend = 2;
constexpr LONG MMT_Ctrl = 3;
constexpr LONG MMT_Mode = 4; // controllers 120..127
constexpr LONG MMT_ChanPress = 5;
constexpr LONG MMT_PolyPress = 6;
constexpr LONG MMT_RealTime = 7;
constexpr LONG MMT_SysCom = 8;
constexpr LONG MMT_SysEx = 9;

// NULL when the tags are out of range or memory runs out.
MidiNode* CreateMidiA(const TagItem* tags);
// Removes the node's links first; NULL is accepted.
void DeleteMidi(MidiNode* node);
// A link of `node` to the cluster named by MLINK_Location (made when it is new).
// NULL without a node or a name, or for another type.
MidiLink* AddMidiLinkA(MidiNode* node, LONG type, const TagItem* tags);
void RemoveMidiLink(MidiLink* link);

// Takes the oldest message of the node's queue; FALSE when the queue is empty.
BOOL GetMidi(MidiNode* node, MidiMsg* msg);
// The bytes of the system-exclusive message the last GetMidi took, from 0xF0 to 0xF7,
// at most `length` of them; the number copied.
ULONG GetSysEx(MidiNode* node, UBYTE* buffer, ULONG length);
// How many messages the node's queue had no room for since it was made.
ULONG MidiDroppedCount(MidiNode* node);

// A short message through a sender link: status in bits 24..31, the data bytes in
// bits 16..23 and 8..15. A message that is not one (no status byte, a
// system-exclusive start) is dropped.
void PutMidi(MidiLink* link, ULONG msg);
// Raw MIDI bytes through a sender link, read as a MIDI cable carries them: running
// status, system-exclusive messages, real-time bytes anywhere. A message cut off by
// the end of the buffer is finished by the next call.
void ParseMidi(MidiLink* link, const UBYTE* bytes, ULONG length);

LONG MidiMsgType(const MidiMsg* msg);

// The cluster the ALSA bridge feeds from a USB device with this product name: the
// name followed by ".in", the name cut at a character boundary so that the whole
// fits `size` bytes with its terminator.
void CamdUsbClusterName(CONST_STRPTR product, STRPTR buffer, ULONG size);

template <typename... Args> MidiNode* CreateMidi(Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return CreateMidiA(reinterpret_cast<const TagItem*>(list));
}

template <typename... Args> MidiLink* AddMidiLink(MidiNode* node, LONG type, Args... tags)
{
    IPTR list[] = {ToIPTR(tags)..., TAG_DONE, 0};
    return AddMidiLinkA(node, type, reinterpret_cast<const TagItem*>(list));
}
