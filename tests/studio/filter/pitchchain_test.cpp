// The SoX chain from "t:1.aiff" to "t:2.aiff".
#include "pitch_check.h"

#include <dos/dos.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <studio/export/mediapcm.h>
#include <studio/filter/pitchchain.h>
#include <support/temp_folder.h>
#include <vector>

namespace {

using testsupport::TempFolder;

// Turns a program-side name such as kTempAiffIn into the host file's path through ResolvePath, or
// gives an empty string when that fails; the resolved path must fit in 1024 bytes.
std::string HostPath(CONST_STRPTR name)
{
    char path[1024];
    return ResolvePath(name, path, sizeof(path)) ? path : "";
}

TEST(PitchChain, AMissingInputWritesNothing)
{
    // Both files are removed first, so nothing left by an earlier test stands in as input, and any
    // output seen afterwards would have been written by this call.
    std::filesystem::remove(HostPath(kTempAiffIn));
    std::filesystem::remove(HostPath(kTempAiffOut));
    EXPECT_EQ(PitchChain("pitch", "-q", "100", "10", "0", 4), 0);
    EXPECT_FALSE(std::filesystem::exists(HostPath(kTempAiffOut)));
}

// A negative shift keeps its sign; an existing output is overwritten.
TEST(PitchChain, ShiftsDownAndOverwrites)
{
    std::vector<UBYTE> tone = soundcheck::Tone(440.0, 44100, 2, 44100);
    ASSERT_TRUE(WriteTempAiff(tone.data(), ULONG(tone.size()), {44100, 2, 16}));
    {
        std::ofstream old(HostPath(kTempAiffOut), std::ios::binary);
        old << "not a sound";
    }
    // The shift is -1200 cents, one octave down, so 440 Hz should come out as 220 Hz; the check
    // below allows 1 % of that, 2.2 Hz.
    ASSERT_EQ(PitchChain("pitch", "-q", "-1200", "10", "10", 4), 1);
    AudioResult result{};
    result.pool = CreatePool(MEMF_CLEAR, 1 << 20, 1 << 19);
    LoadAudioFile(kTempAiffOut, &result);
    ASSERT_NE(result.data, nullptr);
    // Peak measures channel 0 only, from its zero crossings; the 2 matches the stereo file written
    // above.
    EXPECT_NEAR(pitchcheck::Peak(static_cast<UBYTE*>(result.data), result.bytes, 2, 220.0, 44100),
                220.0, 2.2);
    DeletePool(result.pool);
}

// An effect libsox does not know is left out; the chain still flows.
TEST(PitchChain, AnUnknownEffectIsLeftOut)
{
    std::vector<UBYTE> tone = soundcheck::Tone(440.0, 44100, 2, 4410);
    ASSERT_TRUE(WriteTempAiff(tone.data(), ULONG(tone.size()), {44100, 2, 16}));
    // The unknown effect name still gives 1, and the output file must then exist.
    EXPECT_EQ(PitchChain("no-such-effect", "-q", "100", "10", "0", 4), 1);
    EXPECT_TRUE(std::filesystem::exists(HostPath(kTempAiffOut)));
}

} // namespace
