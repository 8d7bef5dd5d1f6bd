// The MIDI wire format: a status byte (bit 7 set) and its data bytes. A channel
// message's status stays in force for the data bytes that follow (running status);
// system-common messages and system exclusive end it. Real-time bytes (0xF8..0xFF)
// may stand anywhere, even inside another message, and change nothing.
#include "midiparser.h"

namespace camd_private {

namespace {

constexpr UBYTE kSysExStart = 0xF0;
constexpr UBYTE kSysExEnd = 0xF7;
constexpr UBYTE kRealTime = 0xF8;

bool Undefined(UBYTE status)
{
    return status == 0xF4 || status == 0xF5 || status == 0xF9 || status == 0xFD;
}

} // namespace

int DataBytesOf(UBYTE status)
{
    if (status < 0x80 || status == kSysExStart || status == kSysExEnd || Undefined(status)) {
        return -1;
    }
    if (status < 0xF0) {
        const UBYTE kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }
    switch (status) {
    case 0xF1: // time code quarter frame
    case 0xF3: // song select
        return 1;
    case 0xF2: // song position
        return 2;
    default: // tune request and the real-time bytes
        return 0;
    }
}

void MidiStreamParser::Feed(const UBYTE* bytes, std::size_t length, const Emit& emit)
{
    if (bytes == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const UBYTE byte = bytes[i];
        if (byte >= kRealTime) {
            if (!Undefined(byte)) {
                emit(MidiMsg{byte}, nullptr, 0);
            }
        } else if (byte & 0x80) {
            Status(byte, emit);
        } else {
            Data(byte, emit);
        }
    }
}

void MidiStreamParser::Status(UBYTE status, const Emit& emit)
{
    if (inSysEx_) {
        inSysEx_ = false;
        // Any other status than the end cuts the message off: it is not delivered.
        if (status == kSysExEnd && !sysExTooLong_) {
            sysEx_.push_back(kSysExEnd);
            emit(MidiMsg{kSysExStart}, sysEx_.data(), static_cast<ULONG>(sysEx_.size()));
        }
        sysEx_.clear();
    }
    status_ = 0;
    count_ = 0;
    if (status == kSysExStart) {
        inSysEx_ = true;
        sysExTooLong_ = false;
        sysEx_.assign(1, kSysExStart);
        return;
    }
    const int needed = DataBytesOf(status);
    if (needed == 0) {
        emit(MidiMsg{status}, nullptr, 0);
    } else if (needed > 0) {
        status_ = status;
        needed_ = needed;
    }
}

void MidiStreamParser::Data(UBYTE data, const Emit& emit)
{
    if (inSysEx_) {
        // One byte stays free for the end.
        if (sysEx_.size() + 1 < kParserSysExMax) {
            sysEx_.push_back(data);
        } else {
            sysExTooLong_ = true;
        }
        return;
    }
    if (status_ == 0) {
        return; // a data byte without a message: noise on the line
    }
    data_[count_++] = data;
    if (count_ < needed_) {
        return;
    }
    emit(MidiMsg{status_, data_[0], static_cast<UBYTE>(needed_ > 1 ? data_[1] : 0)}, nullptr, 0);
    count_ = 0;
    if (status_ >= 0xF0) {
        status_ = 0; // no running status for system-common messages
    }
}

} // namespace camd_private
