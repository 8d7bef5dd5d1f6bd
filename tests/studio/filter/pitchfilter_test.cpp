// The pitch filter: a known tone shifted to the piano's keys, its result read through
// the two attributes; failures give no result rather than an earlier one.
#include "pitch_check.h"

#include <cmath>
#include <cstdio>
#include <dos/dos.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <studio/filter/filterprocess.h>
#include <support/scoped_env.h>
#include <support/temp_folder.h>
#include <sys/stat.h>
#include <vector>

namespace {

using testsupport::ScopedEnv;
using testsupport::TempFolder;

constexpr ULONG kRate = 44100;
constexpr ULONG kChannels = 2;
constexpr double kTone = 220.0;
constexpr ULONG kSegment = 10; // ms
constexpr ULONG kSearch = 10;  // ms

class PitchFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { class_ = CreateFilterprocessClass(); }
    static void TearDownTestSuite()
    {
        MUI_DeleteCustomClass(class_);
        class_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(class_, nullptr);
        filter_ = NewObject(class_->mcc_Class, nullptr, MUIA_ShowMe, FALSE, TAG_DONE);
        ASSERT_NE(filter_, nullptr);
    }
    void TearDown() override { DisposeObject(filter_); }

    void Shift(std::vector<UBYTE>& pcm, LONG cents, ULONG segment = 10, ULONG search = 0)
    {
        DoMethod(filter_, MUIM_Filterprocess_PitchShift, pcm.data(), pcm.size(), kRate, kChannels,
                 16, cents, segment, search);
    }
    ULONG ResultSize()
    {
        IPTR size = 0;
        GetAttr(MUIA_Filterprocess_ResultSize, filter_, &size);
        return static_cast<ULONG>(size);
    }
    const UBYTE* ResultData()
    {
        IPTR data = 0;
        GetAttr(MUIA_Filterprocess_ResultData, filter_, &data);
        return reinterpret_cast<const UBYTE*>(data);
    }

    static MUI_CustomClass* class_;
    Object* filter_ = nullptr;
};

MUI_CustomClass* PitchFilter::class_ = nullptr;

// Key k of the piano is (k - 36) x 100 cents from the source. The pitch effect finds
// its splices only with a search length: with none (the piano's starting value) the
// splices break the waveform's phase and the keys sound up to a few semitones off.
TEST_F(PitchFilter, KeysOfAKnownToneSoundAtTheirPitch)
{
    EXPECT_EQ(ResultSize(), 0u);
    EXPECT_EQ(ResultData(), nullptr);
    std::vector<UBYTE> tone = soundcheck::Tone(kTone, kRate, kChannels, 3 * kRate);
    for (int key : {36, 48, 24, 71, 0}) {
        const LONG cents = (key - 36) * 100;
        Shift(tone, cents, kSegment, kSearch);
        const ULONG size = ResultSize();
        const UBYTE* data = ResultData();
        ASSERT_NE(data, nullptr) << "key " << key;
        // The pitch effect keeps the duration: the frames keep the source's timing.
        EXPECT_NEAR(double(size), double(tone.size()), tone.size() * 0.01) << "key " << key;
        const double expected = kTone * std::pow(2.0, cents / 1200.0);
        // The middle of the sound, away from the effect's start and end.
        const std::size_t frame = 4;
        const std::size_t skip = (size / frame) / 6 * frame;
        const double measured =
            pitchcheck::Peak(data + skip, size - 2 * skip, kChannels, expected, kRate);
        EXPECT_NEAR(measured, expected, expected * 0.01) << "key " << key;
    }
}

// A request that fails leaves no result behind, not even the previous one's.
TEST_F(PitchFilter, AFailedRequestHasNoResult)
{
    std::vector<UBYTE> tone = soundcheck::Tone(kTone, kRate, kChannels, kRate / 2);
    Shift(tone, 1200);
    ASSERT_NE(ResultData(), nullptr);

    std::vector<UBYTE> empty;
    Shift(empty, 1200);
    EXPECT_EQ(ResultData(), nullptr);
    EXPECT_EQ(ResultSize(), 0u);

    // T: that takes no file: no write, no chain, no result.
    Shift(tone, 1200);
    ASSERT_NE(ResultData(), nullptr);
    // (A plain file where the folders should go: it holds even for a superuser.)
    TempFolder tmp;
    const std::string notAFolder = tmp / "file";
    std::FILE* file = std::fopen(notAFolder.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    {
        ScopedEnv noRuntime("XDG_RUNTIME_DIR", notAFolder.c_str());
        ScopedEnv closed("TMPDIR", notAFolder.c_str());
        Shift(tone, 1200);
        EXPECT_EQ(ResultData(), nullptr);
        EXPECT_EQ(ResultSize(), 0u);
    }
}

// A segment or search the pitch effect refuses drops the pitch stage only: the
// result is the request's sound, unshifted.
TEST_F(PitchFilter, RefusedPitchOptionsLeaveTheSoundUnshifted)
{
    std::vector<UBYTE> tone = soundcheck::Tone(kTone, kRate, kChannels, kRate);
    struct Case {
        const char* name;
        ULONG segment;
        ULONG search;
    } cases[] = {{"segment 5000 ms", 5000, 0}, {"search 5000 ms", 10, 5000}};
    for (const Case& c : cases) {
        Shift(tone, 1200, c.segment, c.search);
        const ULONG size = ResultSize();
        const UBYTE* data = ResultData();
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_NEAR(pitchcheck::Peak(data, size, kChannels, kTone, kRate), kTone, kTone * 0.01)
            << c.name;
    }
}

} // namespace
