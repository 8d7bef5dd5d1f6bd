// The tracks added into wide sums, sample * volume / 100 each, and the mix stored held
// at the 16-bit limits once: the order of the tracks never changes it.
#include <algorithm>
#include <gtest/gtest.h>
#include <studio/export/exportprocess_private.h>
#include <support/pcm.h>
#include <vector>

namespace {

std::vector<UBYTE> Pcm(const std::vector<int>& samples)
{
    return testsupport::BigEndianPcm(std::vector<std::int16_t>(samples.begin(), samples.end()));
}

struct Track {
    std::vector<UBYTE> pcm;
    WORD volume;
    bool operator<(const Track& other) const { return pcm < other.pcm; }
};

// The mix of the tracks over sums that start at `start`, each track added in the
// order given.
std::vector<UBYTE> Mixed(const std::vector<int>& start, const std::vector<Track>& tracks)
{
    std::vector<LONG> sums(start.begin(), start.end());
    for (const Track& track : tracks) {
        MixTrack(sums.data(), track.pcm.data(), static_cast<ULONG>(track.pcm.size() / 2),
                 track.volume);
    }
    std::vector<UBYTE> mix(2 * sums.size());
    StoreMix(mix.data(), sums.data(), static_cast<ULONG>(sums.size()));
    return mix;
}

TEST(MixTrack, ScalesAndIsHeldAtTheLimits)
{
    struct Case {
        const char* name;
        std::vector<int> start;
        Track track;
        std::vector<int> result;
    } cases[] = {
        {"full volume adds as it is", {10, -10}, {Pcm({199, -199}), 100}, {209, -209}},
        {"half volume keeps the low bits", {0, 0, 0}, {Pcm({199, -199, 3}), 50}, {99, -99, 1}},
        {"volume 0 adds nothing", {7, 8}, {Pcm({30000, -30000}), 0}, {7, 8}},
        {"loud sums clip, never wrap",
         {32000, -32000, 32767},
         {Pcm({32000, -32000, 32767}), 100},
         {32767, -32768, 32767}},
        {"a shorter track adds to the start only", {1, 1, 1, 1}, {Pcm({5}), 100}, {6, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mixed(c.start, {c.track}), Pcm(c.result)) << c.name;
    }
}

// Sums past the limits are held once, at the end: tracks of +30000, +30000 and
// -30000 mix to 30000 in every order (held after each track, one order gave 2767).
// Seventeen samples: the vector and the single-sample ways both.
TEST(MixTrack, TheOrderOfTheTracksDoesNotChangeTheMix)
{
    const std::vector<int> silence(17, 0);
    const Track up = {Pcm(std::vector<int>(17, 30000)), 100};
    const Track down = {Pcm(std::vector<int>(17, -30000)), 100};
    std::vector<Track> tracks = {up, up, down};
    std::sort(tracks.begin(), tracks.end());
    do {
        EXPECT_EQ(Mixed(silence, tracks), Pcm(std::vector<int>(17, 30000)));
    } while (std::next_permutation(tracks.begin(), tracks.end()));
}

// Every 16-bit sample, added to sums at the limits and between, at volumes at and
// around the usual ones: the result is sample * volume / 100 cut toward zero, held at
// the limits, whatever way the mix-down takes.
TEST(MixTrack, EverySampleAtEveryKindOfVolume)
{
    std::vector<UBYTE> track(2 * 65536);
    for (int i = 0; i < 65536; ++i) {
        testsupport::PutBigEndian16(&track[2 * i], static_cast<std::int16_t>(i));
    }
    for (int volume : {100, 50, 5, 1, 0, 99, -7, 150, 300, 32767, -32768}) {
        for (int base : {0, 123, 30000, -30000, 32767, -32768}) {
            const std::vector<UBYTE> mix =
                Mixed(std::vector<int>(65536, base), {{track, static_cast<WORD>(volume)}});
            for (int i = 0; i < 65536; ++i) {
                const int s = static_cast<WORD>(i);
                const int add = volume == 100 ? s : s * volume / 100;
                const int want = std::clamp(base + add, -32768, 32767);
                const int got = testsupport::BigEndian16(&mix[2 * i]);
                ASSERT_EQ(got, want) << "sample " << s << " volume " << volume << " on " << base;
            }
        }
    }
}

} // namespace
