// The framework's objects by name: what creation refuses, how ports connect, and
// what a raw-audio filter delivers from its port 1.
#include <set>
#include <support/media_test.h>

namespace {

using mediatest::PortAttr;

// Put in the error slot beforehand, so that a creation which writes the slot on success would show
// up.
constexpr LONG SENTINEL = 0x5EED;

// The length goes in by pointer; the error slot is null unless one is given.
Object* Stream(const void* data, const UQUAD* length, LONG* error = nullptr)
{
    return NewObject(nullptr, "memory.stream", RGA_MemoryAddress, data, RGA_MemoryLength, length,
                     RGA_ErrorSlot, error);
}

Object* Filter(ULONG channels, ULONG rate, ULONG bits, ULONG volume, LONG* error = nullptr)
{
    return NewObject(nullptr, "rawaudio.filter", RGA_Channels, channels, RGA_Rate, rate, RGA_Bits,
                     bits, RGA_Volume, volume, RGA_ErrorSlot, error);
}

TEST(MediaObjects, CreationRefusesWhatCannotWork)
{
    const UBYTE data[4] = {};
    const UQUAD four = 4;
    struct Case {
        const char* name;
        // Every case gets the same data and length, so it can leave out the one argument it tests
        // without the others changing.
        Object* (*make)(const UBYTE* data, const UQUAD* length, LONG* error);
        LONG code;
    };
    const Case cases[] = {
        {"memory.stream without a length",
         [](const UBYTE* d, const UQUAD*, LONG* e) { return Stream(d, nullptr, e); },
         RGERR_MISSING_ARGUMENT},
        {"memory.stream without data",
         [](const UBYTE*, const UQUAD* l, LONG* e) { return Stream(nullptr, l, e); },
         RGERR_MISSING_ARGUMENT},
        {"rawaudio.filter of 12 bits",
         [](const UBYTE*, const UQUAD*, LONG* e) { return Filter(2, 44100, 12, 0x10000, e); },
         RGERR_UNSUPPORTED_AUDIO},
        {"rawaudio.filter of no channels",
         [](const UBYTE*, const UQUAD*, LONG* e) { return Filter(0, 44100, 16, 0x10000, e); },
         RGERR_UNSUPPORTED_AUDIO},
        {"rawaudio.filter at 0 Hz",
         [](const UBYTE*, const UQUAD*, LONG* e) { return Filter(2, 0, 16, 0x10000, e); },
         RGERR_UNSUPPORTED_AUDIO},
        {"file.output without a name",
         [](const UBYTE*, const UQUAD*, LONG* e) {
             return NewObject(nullptr, "file.output", RGA_OutputOption, 0, RGA_ErrorSlot, e);
         },
         RGERR_MISSING_ARGUMENT},
        {"file.output into a missing folder",
         [](const UBYTE*, const UQUAD*, LONG* e) {
             return NewObject(nullptr, "file.output", RGA_StreamPath, "/no/such/folder/x.aiff",
                              RGA_ErrorSlot, e);
         },
         RGERR_CANNOT_WRITE},
    };
    for (const Case& c : cases) {
        LONG error = 0;
        Object* obj = c.make(data, &four, &error);
        EXPECT_EQ(obj, nullptr) << c.name;
        DisposeObject(obj);
        EXPECT_EQ(error, c.code) << c.name << ": " << ReggaeErrorText(error);
    }
    // After a successful creation the slot must still hold the marker, so the caller can tell
    // success without reading the result.
    LONG error = SENTINEL;
    Object* made = Stream(data, &four, &error);
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(error, SENTINEL) << "a success leaves the slot alone";
    DisposeObject(made);
}

TEST(MediaObjects, ConnectJoinsOutputsToFreeInputs)
{
    const UBYTE data[8] = {};
    const UQUAD length = sizeof data;
    Object* stream = Stream(data, &length);
    Object* filter = Filter(2, 44100, 16, 0x10000);
    Object* output = NewObject(nullptr, "audio.output", TAG_DONE);
    // A root-class object stands for an object of a kind the media framework does not know.
    Object* other = NewObject(nullptr, ROOTCLASS, TAG_DONE);
    ASSERT_TRUE(stream && filter && output && other);
    struct Case {
        const char* name;
        Object* source;
        ULONG sourcePort;
        Object* destination;
        ULONG destinationPort;
    };
    // A stream's only port is output 0, a filter takes input on 0 and gives output on 1, and an
    // output takes input on 0. Each refusal breaks one of these rules.
    const Case refused[] = {
        {"a stream's port 1", stream, 1, filter, 0},
        {"into a filter's output port", stream, 0, filter, 1},
        {"from a filter's input port", filter, 0, output, 0},
        {"into an object of another kind", stream, 0, other, 0},
        {"from an object of another kind", other, 0, filter, 0},
        {"from nothing", nullptr, 0, filter, 0},
        {"a filter to itself", filter, 1, filter, 0},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(ReggaeConnect(c.source, c.sourcePort, c.destination, c.destinationPort, nullptr),
                  0u)
            << c.name;
    }
    EXPECT_NE(ReggaeConnect(stream, 0, filter, 0, nullptr), 0u);
    // An input takes one connection, so joining the same pair again is refused.
    EXPECT_EQ(ReggaeConnect(stream, 0, filter, 0, nullptr), 0u) << "the input is taken";
    EXPECT_NE(ReggaeConnect(filter, 1, output, 0, nullptr), 0u);
    // Either side may go first; the other forgets it.
    DisposeObject(stream);
    UBYTE buffer[8];
    // Once the stream is gone, pulling from the filter's port 1 delivers 0 bytes.
    EXPECT_EQ(DoMethod(filter, RGM_Pull, 1, buffer, 8), 0u) << "no source any more";
    DisposeObject(filter);
    DisposeObject(output);
    DisposeObject(other);
}

// Volume is 16.16 fixed point, with 0x10000 as unity. At 65500: 16384 × 65500 / 65536 = 16375, and
// 1 × 65500 / 65536 = 0.9995, which gives 1, so the result is rounded. At double, 0x4000 becomes
// 32768 and is held at 32767. In 24-bit input the low byte is dropped: 0x4000AA gives 0x4000.
TEST(MediaObjects, FilterDeliversSixteenBitsAtItsVolume)
{
    // Four frames of one channel in each width, the same values.
    struct Case {
        const char* name;
        ULONG bits;
        std::vector<UBYTE> bytes;
        ULONG volume;
        std::vector<std::int16_t> want;
    };
    const Case cases[] = {
        {"16 bits at unity",
         16,
         {0x40, 0x00, 0xC0, 0x00, 0x7F, 0xFF, 0x00, 0x01},
         0x10000,
         {0x4000, -0x4000, 0x7FFF, 1}},
        {"16 bits at 65500",
         16,
         {0x40, 0x00, 0xC0, 0x00, 0x7F, 0xFF, 0x00, 0x01},
         65500,
         {16375, -16375, 32749, 1}},
        {"16 bits at double",
         16,
         {0x40, 0x00, 0xC0, 0x00, 0x7F, 0xFF, 0x00, 0x01},
         0x20000,
         {32767, -32768, 32767, 2}},
        {"8 bits", 8, {0x40, 0xC0, 0x7F, 0x01}, 0x10000, {0x4000, -0x4000, 0x7F00, 0x100}},
        {"24 bits",
         24,
         {0x40, 0x00, 0xAA, 0xC0, 0x00, 0x55, 0x7F, 0xFF, 0xFF, 0x00, 0x01, 0x00},
         0x10000,
         {0x4000, -0x4000, 0x7FFF, 1}},
    };
    for (const Case& c : cases) {
        const UQUAD length = c.bytes.size();
        Object* stream = Stream(c.bytes.data(), &length);
        Object* filter = Filter(1, 44100, c.bits, c.volume);
        ASSERT_TRUE(DoMethod(filter, RGM_SetPortAttr, 1, RGA_PortFormat, RGF_AudioInt16)) << c.name;
        ASSERT_NE(ReggaeConnect(stream, 0, filter, 0, nullptr), 0u) << c.name;
        EXPECT_EQ(PortAttr<ULONG>(filter, 1, RGA_Bits), 16u) << c.name;
        UBYTE out[16] = {};
        // The buffer has room for 16 bytes, but the pull returns the 8 that four 16-bit frames
        // make.
        ASSERT_EQ(DoMethod(filter, RGM_Pull, 1, out, sizeof out), 8u) << c.name;
        for (std::size_t i = 0; i < 4; ++i) {
            // Port 1 delivers samples high byte first.
            EXPECT_EQ(soundcheck::BigEndian16(out + 2 * i), c.want[i])
                << c.name << ", sample " << i;
        }
        DisposeObject(filter);
        DisposeObject(stream);
    }
}

TEST(MediaObjects, EveryNewConnectionReadsFromTheFirstByte)
{
    // Six bytes are three mono samples. Pulling four bytes leaves two unread, so a second
    // connection that carried on would start at 5, not 1.
    const UBYTE data[6] = {1, 2, 3, 4, 5, 6};
    const UQUAD length = sizeof data;
    Object* stream = Stream(data, &length);
    Object* filter = Filter(1, 44100, 16, 0x10000);
    ASSERT_NE(ReggaeConnect(stream, 0, filter, 0, nullptr), 0u);
    for (int round = 0; round < 2; ++round) {
        Object* encoder = ReggaeEncoderFromGuide("AIFF BITS=16", filter, 1, nullptr);
        ASSERT_NE(encoder, nullptr);
        UBYTE out[6] = {};
        // Bytes 1 and 4 at the ends show the AIFF encoder's port 1 passes the sample bytes
        // unchanged here, with nothing in front of them.
        EXPECT_EQ(DoMethod(encoder, RGM_Pull, 1, out, 4), 4u) << "round " << round;
        EXPECT_EQ(out[0], 1) << "round " << round;
        EXPECT_EQ(out[3], 4) << "round " << round;
        DisposeObject(encoder);
    }
    DisposeObject(filter);
    DisposeObject(stream);
}

TEST(MediaObjects, GuidesNameWhatTheEncoderWrites)
{
    const UBYTE data[4] = {};
    const UQUAD length = sizeof data;
    Object* stream = Stream(data, &length);
    Object* filter = Filter(2, 48000, 16, 0x10000);
    ASSERT_NE(ReggaeConnect(stream, 0, filter, 0, nullptr), 0u);
    struct Case {
        const char* guide;
        const char* container; // NULL: refused
    };
    // Lower-case "aiff" is accepted. Other bit widths, unknown names, empty or null guides, and
    // any RATE= setting are refused with RGERR_UNKNOWN_FORMAT.
    const Case cases[] = {{"AIFF BITS=16", "AIFF"}, {"WAVE BITS=16", "WAVE"},
                          {"aiff", "AIFF"},         {"AIFF BITS=24", nullptr},
                          {"MP3", nullptr},         {"", nullptr},
                          {nullptr, nullptr},       {"AIFF BITS=16 RATE=8000", nullptr}};
    for (const Case& c : cases) {
        const char* name = c.guide ? c.guide : "(none)";
        LONG error = 0;
        TagItem tags[] = {{RGA_ErrorSlot, IPTR(&error)}, {TAG_DONE, 0}};
        Object* encoder = ReggaeEncoderFromGuide(c.guide, filter, 1, tags);
        if (!c.container) {
            EXPECT_EQ(encoder, nullptr) << name;
            EXPECT_EQ(error, RGERR_UNKNOWN_FORMAT) << name;
            continue;
        }
        ASSERT_NE(encoder, nullptr) << name;
        EXPECT_STREQ(PortAttr<CONST_STRPTR>(encoder, 1, RGA_FormatName), c.container) << name;
        // The rate and channel count come from the filter (48000 Hz, stereo), not from the guide.
        EXPECT_EQ(PortAttr<ULONG>(encoder, 1, RGA_Rate), 48000u) << name;
        EXPECT_EQ(PortAttr<ULONG>(encoder, 1, RGA_Channels), 2u) << name;
        DisposeObject(encoder);
    }
    // A filter's port 0 is an input: nothing to stand behind.
    EXPECT_EQ(ReggaeEncoderFromGuide("AIFF BITS=16", filter, 0, nullptr), nullptr);
    DisposeObject(filter);
    DisposeObject(stream);
}

TEST(MediaObjects, EveryErrorHasItsOwnText)
{
    std::set<std::string> texts;
    // The error codes run without gaps from RGERR_NONE to RGERR_NOT_CONNECTED, and each code has a
    // distinct text.
    for (LONG code = RGERR_NONE; code <= RGERR_NOT_CONNECTED; ++code) {
        ASSERT_NE(ReggaeErrorText(code), nullptr);
        EXPECT_TRUE(texts.insert(ReggaeErrorText(code)).second) << "code " << code;
    }
    // Codes outside that range share one text, which is none of the known ones.
    EXPECT_STREQ(ReggaeErrorText(-1), ReggaeErrorText(9999));
    EXPECT_EQ(texts.count(ReggaeErrorText(9999)), 0u);
}

} // namespace
