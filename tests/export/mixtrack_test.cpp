// One track added into the mix: sample * volume / 100, held at the 16-bit limits.
#include <algorithm>
#include <exportprocess_private.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<UBYTE> Pcm(std::initializer_list<int> samples)
{
    std::vector<UBYTE> pcm;
    for (int s : samples) {
        pcm.push_back(static_cast<UBYTE>((s >> 8) & 0xFF));
        pcm.push_back(static_cast<UBYTE>(s & 0xFF));
    }
    return pcm;
}

TEST(MixTrack, ScalesAndSaturates)
{
    struct Case {
        const char* name;
        std::vector<UBYTE> mix;
        std::vector<UBYTE> track;
        WORD volume;
        std::vector<UBYTE> result;
    } cases[] = {
        {"full volume adds as it is", Pcm({10, -10}), Pcm({199, -199}), 100, Pcm({209, -209})},
        {"half volume keeps the low bits", Pcm({0, 0, 0}), Pcm({199, -199, 3}), 50,
         Pcm({99, -99, 1})},
        {"volume 0 adds nothing", Pcm({7, 8}), Pcm({30000, -30000}), 0, Pcm({7, 8})},
        {"loud sums clip, never wrap", Pcm({32000, -32000, 32767}), Pcm({32000, -32000, 32767}),
         100, Pcm({32767, -32768, 32767})},
        {"a shorter track adds to the start only", Pcm({1, 1, 1, 1}), Pcm({5}), 100,
         Pcm({6, 1, 1, 1})},
    };
    for (Case& c : cases) {
        MixTrack(c.mix.data(), c.track.data(), static_cast<ULONG>(c.track.size()), c.volume);
        EXPECT_EQ(c.mix, c.result) << c.name;
    }
}

} // namespace

namespace {

// Every 16-bit sample, added to mixes at the limits and between, at volumes at and
// around the usual ones: the result is sample * volume / 100 cut toward zero, held at
// the limits, whatever way the mix-down takes.
TEST(MixTrack, EverySampleAtEveryKindOfVolume)
{
    std::vector<UBYTE> track(2 * 65536);
    for (int i = 0; i < 65536; ++i) {
        track[2 * i] = static_cast<UBYTE>(i >> 8);
        track[2 * i + 1] = static_cast<UBYTE>(i & 0xFF);
    }
    for (int volume : {100, 50, 5, 1, 0, 99, -7, 150, 300, 32767, -32768}) {
        for (int base : {0, 123, 30000, -30000, 32767, -32768}) {
            std::vector<UBYTE> mix(track.size());
            for (std::size_t k = 0; k < mix.size(); k += 2) {
                mix[k] = static_cast<UBYTE>((base >> 8) & 0xFF);
                mix[k + 1] = static_cast<UBYTE>(base & 0xFF);
            }
            MixTrack(mix.data(), track.data(), static_cast<ULONG>(track.size()),
                     static_cast<WORD>(volume));
            for (int i = 0; i < 65536; ++i) {
                const int s = static_cast<WORD>(i);
                const int add = volume == 100 ? s : s * volume / 100;
                const int want = std::clamp(base + add, -32768, 32767);
                const int got = static_cast<WORD>((mix[2 * i] << 8) | mix[2 * i + 1]);
                ASSERT_EQ(got, want) << "sample " << s << " volume " << volume << " on " << base;
            }
        }
    }
}

} // namespace
