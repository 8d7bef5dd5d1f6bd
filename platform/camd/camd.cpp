// Clusters, nodes and links. Lock order: the clusters' lock, then a node's lock. A
// node's queue and its system-exclusive bytes are rings allocated once, at the
// node's creation, so a flood costs no memory: what finds no room is dropped and
// counted.
#include "camd_private.h"
#include "midiparser.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <poseidon/usbtree.h>
#include <utility/utility.h>
#include <vector>

using namespace camd_private;

namespace {

// Used when CreateMidiA gets no MIDI_MsgQueue tag.
constexpr ULONG kDefaultQueue = 256;
constexpr ULONG kMaxQueue = 65536;
// The cap on MIDI_SysExSize: one MiB of system-exclusive bytes per node.
constexpr ULONG kMaxSysEx = 1 << 20;
constexpr UBYTE kSysExStart = 0xF0;
constexpr CONST_STRPTR kClusterSuffix = ".in";

struct Cluster;

} // namespace

// `ring` holds up to ring.size() messages, the oldest at `head`, `count` of them in use. For each
// slot, `sysExLength` gives how many bytes that message owns in `sysExRing`. Those bytes are
// stored in the same order as the messages, so GetMidi always finds them at `sysExHead`.
struct MidiNode {
    std::string name;
    Task* task = nullptr;
    LONG sigBit = -1;
    std::vector<MidiLink*> links; // the clusters' lock

    std::mutex lock; // the rest
    std::vector<MidiMsg> ring;
    std::vector<ULONG> sysExLength; // per slot of `ring`
    std::size_t head = 0;
    std::size_t count = 0;
    std::vector<UBYTE> sysExRing;
    std::size_t sysExHead = 0;
    std::size_t sysExUsed = 0;
    // As large as `sysExRing`, so the bytes of any stored message fit when GetMidi copies them out
    // for GetSysEx.
    std::vector<UBYTE> lastSysEx;
    ULONG lastSysExLength = 0;
    ULONG dropped = 0;
};

struct MidiLink {
    MidiNode* node = nullptr;
    Cluster* cluster = nullptr;
    LONG type = MLTYPE_Receiver;
    // Holds a message left unfinished by one ParseMidi call until the next call completes it.
    MidiStreamParser parser; // the sender's task only
};

namespace {

// `links` counts senders and receivers together and keeps the cluster alive; only receivers are
// listed in `receivers`.
struct Cluster {
    std::string name;
    std::vector<MidiLink*> receivers;
    std::size_t links = 0;
};

struct Clusters {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<Cluster>> byName;
};

Clusters& TheClusters()
{
    static Clusters* clusters = new Clusters; // may be used by threads ending at exit
    return *clusters;
}

// All or nothing: when the slot or the message's bytes do not fit, the whole message is dropped
// and counted, so slots and bytes stay in step. Example: a ring of 4 with head 3 and count 2 puts
// the new message in slot (3+2)%4 = 1.
void Deliver(MidiNode* node, const MidiMsg& msg, const UBYTE* sysex, ULONG length)
{
    {
        std::lock_guard guard(node->lock);
        const bool isSysEx = msg.mm_Status == kSysExStart;
        if (node->count == node->ring.size() ||
            (isSysEx && length > node->sysExRing.size() - node->sysExUsed)) {
            ++node->dropped;
            return;
        }
        const std::size_t slot = (node->head + node->count) % node->ring.size();
        node->ring[slot] = msg;
        node->sysExLength[slot] = isSysEx ? length : 0;
        if (isSysEx && length > 0) {
            std::size_t at = (node->sysExHead + node->sysExUsed) % node->sysExRing.size();
            for (ULONG i = 0; i < length; ++i, at = (at + 1) % node->sysExRing.size()) {
                node->sysExRing[at] = sysex[i];
            }
            node->sysExUsed += length;
        }
        ++node->count;
    }
    // The signal goes out after the node's lock is released, once per stored message; a dropped
    // message sends none.
    if (node->task != nullptr && node->sigBit >= 0) {
        Signal(node->task, 1UL << node->sigBit);
    }
}

// Callers hold the clusters' lock.
void PutLocked(Cluster* cluster, MidiMsg msg, const UBYTE* sysex, ULONG length)
{
    // Stamped once per put, so every receiver sees the same time; `msg` is a copy, so the caller's
    // message is unchanged.
    msg.mm_Time = NowMillis();
    for (MidiLink* link : cluster->receivers) {
        Deliver(link->node, msg, sysex, length);
    }
}

void PutThrough(MidiLink* link, const MidiMsg& msg, const UBYTE* sysex, ULONG length)
{
    Clusters& clusters = TheClusters();
    std::lock_guard guard(clusters.lock);
    PutLocked(link->cluster, msg, sysex, length);
}

// Callers hold the clusters' lock.
void Unlink(Clusters& clusters, MidiLink* link)
{
    // For a sender link the erase from `receivers` finds nothing. When the last link goes, the
    // cluster is destroyed, and later puts to its name find nothing.
    Cluster* cluster = link->cluster;
    std::erase(cluster->receivers, link);
    std::erase(link->node->links, link);
    if (--cluster->links == 0) {
        clusters.byName.erase(cluster->name);
    }
}

} // namespace

namespace camd_private {

// With no node linked to the name, the message goes nowhere; events for a device that nobody
// listens to vanish here.
void PutToCluster(const std::string& name, const MidiMsg& msg, const UBYTE* sysex, ULONG length)
{
    Clusters& clusters = TheClusters();
    std::lock_guard guard(clusters.lock);
    auto found = clusters.byName.find(name);
    if (found != clusters.byName.end()) {
        PutLocked(found->second.get(), msg, sysex, length);
    }
}

ULONG NowMillis()
{
    // Counts from the first call, not from process start.
    static const auto start = std::chrono::steady_clock::now();
    const auto since = std::chrono::steady_clock::now() - start;
    return static_cast<ULONG>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace camd_private

MidiNode* CreateMidiA(const TagItem* tags)
{
    const auto queue = static_cast<ULONG>(GetTagData(MIDI_MsgQueue, kDefaultQueue, tags));
    const auto sysExSize = static_cast<ULONG>(GetTagData(MIDI_SysExSize, 0, tags));
    // The tag is read as a signed byte, so 0xFF means -1. Any negative bit means no signal, and
    // bits above 31 are refused below.
    const auto sigBit = static_cast<LONG>(static_cast<BYTE>(GetTagData(MIDI_RecvSignal, -1, tags)));
    // A queue of 0 is refused because slots are found modulo the ring's size.
    if (queue == 0 || queue > kMaxQueue || sysExSize > kMaxSysEx || sigBit > 31) {
        return nullptr;
    }
    auto* node = new (std::nothrow) MidiNode;
    if (node == nullptr) {
        return nullptr;
    }
    auto* name = reinterpret_cast<CONST_STRPTR>(GetTagData(MIDI_Name, 0, tags));
    node->name = name != nullptr ? name : "";
    // Without the tag, the task that creates the node is the one signalled.
    node->task = reinterpret_cast<Task*>(
        GetTagData(MIDI_RecvTask, reinterpret_cast<IPTR>(FindTask(nullptr)), tags));
    node->sigBit = sigBit;
    node->ring.resize(queue);
    node->sysExLength.resize(queue);
    node->sysExRing.resize(sysExSize);
    node->lastSysEx.resize(sysExSize);
    return node;
}

void DeleteMidi(MidiNode* node)
{
    if (node == nullptr) {
        return;
    }
    // RemoveMidiLink erases the link from `node->links`, so taking the last one each time shrinks
    // the list until it is empty.
    while (!node->links.empty()) {
        RemoveMidiLink(node->links.back());
    }
    delete node;
}

MidiLink* AddMidiLinkA(MidiNode* node, LONG type, const TagItem* tags)
{
    auto* location = reinterpret_cast<CONST_STRPTR>(GetTagData(MLINK_Location, 0, tags));
    if (node == nullptr || location == nullptr || *location == '\0' ||
        (type != MLTYPE_Receiver && type != MLTYPE_Sender)) {
        return nullptr;
    }
    auto* link = new (std::nothrow) MidiLink;
    if (link == nullptr) {
        return nullptr;
    }
    link->node = node;
    link->type = type;
    {
        Clusters& clusters = TheClusters();
        std::lock_guard guard(clusters.lock);
        // operator[] inserts an empty entry for a new name, which is filled in just below.
        std::unique_ptr<Cluster>& cluster = clusters.byName[location];
        if (cluster == nullptr) {
            cluster = std::make_unique<Cluster>();
            cluster->name = location;
        }
        link->cluster = cluster.get();
        ++cluster->links;
        if (type == MLTYPE_Receiver) {
            cluster->receivers.push_back(link);
        }
        node->links.push_back(link);
    }
    // Each receiver link holds one bridge user, given back in RemoveMidiLink; a sender link holds
    // none.
    if (type == MLTYPE_Receiver) {
        BridgeRetain();
    }
    return link;
}

void RemoveMidiLink(MidiLink* link)
{
    if (link == nullptr) {
        return;
    }
    {
        Clusters& clusters = TheClusters();
        std::lock_guard guard(clusters.lock);
        Unlink(clusters, link);
    }
    // Called only after the clusters' lock is released. The last release joins the bridge thread,
    // and that thread may itself be waiting for the clusters' lock in PutToCluster.
    if (link->type == MLTYPE_Receiver) {
        BridgeRelease();
    }
    delete link;
}

BOOL GetMidi(MidiNode* node, MidiMsg* msg)
{
    if (node == nullptr || msg == nullptr) {
        return FALSE;
    }
    std::lock_guard guard(node->lock);
    if (node->count == 0) {
        return FALSE;
    }
    *msg = node->ring[node->head];
    // A message that is not system-exclusive has length 0 and sets lastSysExLength to 0, so
    // GetSysEx then copies nothing.
    const ULONG length = node->sysExLength[node->head];
    for (ULONG i = 0; i < length; ++i) {
        // The modulo never divides by zero: Deliver stored bytes only when sysExRing had room for
        // them.
        node->lastSysEx[i] = node->sysExRing[(node->sysExHead + i) % node->sysExRing.size()];
    }
    if (length > 0) {
        node->sysExHead = (node->sysExHead + length) % node->sysExRing.size();
        node->sysExUsed -= length;
    }
    node->lastSysExLength = length;
    node->head = (node->head + 1) % node->ring.size();
    --node->count;
    return TRUE;
}

ULONG GetSysEx(MidiNode* node, UBYTE* buffer, ULONG length)
{
    if (node == nullptr || buffer == nullptr) {
        return 0;
    }
    std::lock_guard guard(node->lock);
    // A short buffer gets the first `length` bytes. Repeated calls copy the same bytes again until
    // the next GetMidi.
    const ULONG copied = std::min(length, node->lastSysExLength);
    if (copied > 0) { // before the first message there is no buffer to copy from
        std::memcpy(buffer, node->lastSysEx.data(), copied);
    }
    return copied;
}

ULONG MidiDroppedCount(MidiNode* node)
{
    if (node == nullptr) {
        return 0;
    }
    std::lock_guard guard(node->lock);
    return node->dropped;
}

void PutMidi(MidiLink* link, ULONG msg)
{
    if (link == nullptr || link->type != MLTYPE_Sender) {
        return;
    }
    // Example: 0x903C6400 gives status 0x90, two data bytes needed, first 0x3C, second 0x64.
    const auto status = static_cast<UBYTE>(msg >> 24);
    const int needed = camd_private::DataBytesOf(status);
    if (needed < 0) {
        return;
    }
    // Data bytes are seven bits; what a message does not take is zero.
    const auto first = static_cast<UBYTE>(needed > 0 ? (msg >> 16) & 0x7F : 0);
    const auto second = static_cast<UBYTE>(needed > 1 ? (msg >> 8) & 0x7F : 0);
    PutThrough(link, MidiMsg{status, first, second}, nullptr, 0);
}

void ParseMidi(MidiLink* link, const UBYTE* bytes, ULONG length)
{
    if (link == nullptr || link->type != MLTYPE_Sender) {
        return;
    }
    // Each complete message the parser finds goes through PutThrough, which takes the clusters'
    // lock once per message.
    link->parser.Feed(bytes, length, [link](const MidiMsg& msg, const UBYTE* sysex, ULONG size) {
        PutThrough(link, msg, sysex, size);
    });
}

LONG MidiMsgType(const MidiMsg* msg)
{
    // A data byte (below 0x80) is not a message.
    if (msg == nullptr || msg->mm_Status < 0x80) {
        return MMT_Invalid;
    }
    const UBYTE status = msg->mm_Status;
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
        return MMT_Note;
    case 0xA0:
        return MMT_PolyPress;
    case 0xB0:
        // Controller numbers 120 to 127 are channel mode messages.
        return msg->mm_Data1 >= 120 ? MMT_Mode : MMT_Ctrl;
    case 0xC0:
        return MMT_Prog;
    case 0xD0:
        return MMT_ChanPress;
    case 0xE0:
        return MMT_PitchBend;
    default:
        break;
    }
    // Past the channel messages, only 0xF0 is system-exclusive; 0xF8 and up are real-time, and
    // 0xF1 to 0xF7 are system common.
    if (status == kSysExStart) {
        return MMT_SysEx;
    }
    return status >= 0xF8 ? MMT_RealTime : MMT_SysCom;
}

void CamdUsbClusterName(CONST_STRPTR product, STRPTR buffer, ULONG size)
{
    const std::size_t suffix = std::strlen(kClusterSuffix);
    if (buffer == nullptr || size == 0) {
        return;
    }
    // A buffer with no room for ".in" plus the terminator gets an empty string.
    if (size < suffix + 1) {
        buffer[0] = '\0';
        return;
    }
    // Example: a size of 8 leaves 8-1-3 = 4 bytes for the product part before ".in".
    const std::string name =
        poseidon_private::PrintablePrefix(product != nullptr ? product : "", size - 1 - suffix) +
        kClusterSuffix;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
}
