// Reads a MIDI byte stream as a cable carries it into whole messages. Only the layer
// includes this header.
#pragma once

#include "camd.h"

#include <functional>
#include <vector>

namespace camd_private {

// The longest system-exclusive message kept; a longer one is dropped whole.
constexpr std::size_t kParserSysExMax = 65536;

class MidiStreamParser {
public:
    // A whole message; for system exclusive, `sysex` holds its bytes from 0xF0 to 0xF7.
    using Emit = std::function<void(const MidiMsg& msg, const UBYTE* sysex, ULONG length)>;

    void Feed(const UBYTE* bytes, std::size_t length, const Emit& emit);

private:
    void Status(UBYTE status, const Emit& emit);
    void Data(UBYTE data, const Emit& emit);

    UBYTE status_ = 0; // the message being read; kept after a channel message (running status)
    int needed_ = 0;   // its data bytes
    int count_ = 0;    // data bytes read so far
    UBYTE data_[2] = {};
    bool inSysEx_ = false;
    bool sysExTooLong_ = false;
    std::vector<UBYTE> sysEx_;
};

// The data bytes a status byte takes; -1 for a status that starts no message here
// (system exclusive, its end, undefined ones).
int DataBytesOf(UBYTE status);

} // namespace camd_private
