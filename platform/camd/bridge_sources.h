// The sequencer ports the ALSA bridge has taken and the cluster each feeds. Only the
// layer (and its tests) include this header. The bridge's thread only.
#pragma once

#include "bridge_events.h"
#include "midiparser.h"

#include <map>
#include <string>

namespace camd_private {

class BridgeSources {
public:
    void Add(int client, int port, const std::string& cluster);
    bool Has(int client, int port) const;
    // A port that went away (port -1: every port of the client).
    void Forget(int client, int port);
    void Clear() { sources_.clear(); }
    // An event of a taken port goes into its cluster; the sequencer's news of a port
    // or client that went away forgets it. Anything else is left alone.
    void Serve(const snd_seq_event_t* ev);

private:
    struct Source {
        std::string cluster;
        MidiStreamParser sysex; // pieces of system-exclusive messages
    };
    std::map<std::pair<int, int>, Source> sources_;
};

} // namespace camd_private
