// What the parts of camd tell each other; nothing outside camd includes this.
#pragma once

#include "camd.h"

#include <string>

namespace camd_private {

// Puts one message into the named cluster: every receiver of it gets a copy. Any
// thread; a cluster without receivers takes nothing.
void PutToCluster(const std::string& name, const MidiMsg& msg, const UBYTE* sysex, ULONG length);
// The messages' clock: milliseconds since the layer first looked at it.
ULONG NowMillis();

// The ALSA bridge runs while any receiver link exists. Never called with the
// clusters' lock held (the bridge takes it to put messages).
void BridgeRetain();
void BridgeRelease();

} // namespace camd_private
