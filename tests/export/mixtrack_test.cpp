// One track added into the mix: sample * volume / 100, held at the 16-bit limits.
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
