/*
 * Keeps each taken sequencer port, keyed by client and port, with the cluster it feeds and a
 * parser of its own for system-exclusive pieces. The bridge thread records a port with Add after
 * connecting it. Serve then routes that port's events into the cluster and drops entries when the
 * sequencer announces that a port or client has gone.
 */
#include "bridge_sources.h"

#include "camd_private.h"

namespace camd_private {

void BridgeSources::Add(int client, int port, const std::string& cluster)
{
    // operator[] creates the entry; when the port is already known, only the cluster name is
    // replaced and its parser keeps any half-read message.
    sources_[{client, port}].cluster = cluster;
}

bool BridgeSources::Has(int client, int port) const
{
    return sources_.contains({client, port});
}

void BridgeSources::Forget(int client, int port)
{
    std::erase_if(sources_, [&](const auto& entry) {
        // A port of -1 matches every entry of the client.
        return entry.first.first == client && (port < 0 || entry.first.second == port);
    });
}

void BridgeSources::Serve(const snd_seq_event_t* ev)
{
    if (ev == nullptr) {
        return;
    }
    // Exit news arrives from the system announce port, which is never a taken source, so it is
    // handled before the lookup below.
    if (ev->type == SND_SEQ_EVENT_PORT_EXIT) {
        Forget(ev->data.addr.client, ev->data.addr.port);
        return;
    }
    if (ev->type == SND_SEQ_EVENT_CLIENT_EXIT) {
        Forget(ev->data.addr.client, -1);
        return;
    }
    auto source = sources_.find({ev->source.client, ev->source.port});
    if (source == sources_.end()) {
        return;
    }
    const std::string& cluster = source->second.cluster;
    MidiMsg msg;
    const SeqEventKind kind = ConvertSeqEvent(ev, &msg);
    if (kind == SeqEventKind::Message) {
        // The receiver sees the sequencer port number, narrowed to a byte, as the message's port.
        msg.mm_Port = static_cast<UBYTE>(ev->source.port);
        PutToCluster(cluster, msg, nullptr, 0);
    } else if (kind == SeqEventKind::SysEx &&
               (ev->flags & SND_SEQ_EVENT_LENGTH_MASK) == SND_SEQ_EVENT_LENGTH_VARIABLE) {
        // Only variable-length events carry a pointer to their bytes. The port's own parser joins
        // pieces across events and calls back once per complete message.
        source->second.sysex.Feed(static_cast<const UBYTE*>(ev->data.ext.ptr), ev->data.ext.len,
                                  [&](const MidiMsg& whole, const UBYTE* bytes, ULONG length) {
                                      PutToCluster(cluster, whole, bytes, length);
                                  });
    }
}

} // namespace camd_private
