// Sounds of more than two channels, loaded and brought to stereo as the audio device,
// the recorder's feed and the mix-down bring them: every channel is heard where it
// stands in the file, whatever order the file keeps its channels in.
#include "loader_fixture.h"

#include <common/pcmconvert.h>

namespace {

using namespace loadertest;

constexpr int kRate = 44100;
constexpr int kFrames = kRate / 2;
constexpr double kAmplitude = 6000.0;

// Channel k of every file carries a tone of its own.
double ToneOf(int channel)
{
    return 500.0 + 300.0 * channel;
}

enum Heard { Left, Right, Both, Neither };

struct Case {
    const char* name;
    int format;            // libsndfile's
    std::vector<int> map;  // the WAV's channel mask, as libsndfile names it; empty: none
    std::vector<Heard> at; // where each channel of the file is heard, in the file's order
};

class Downmix : public LoaderTest {};

TEST_F(Downmix, EachChannelIsHeardWhereItStands)
{
    constexpr int kWav = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
    constexpr int kOgg = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    constexpr int L = SF_CHANNEL_MAP_LEFT;
    constexpr int R = SF_CHANNEL_MAP_RIGHT;
    constexpr int C = SF_CHANNEL_MAP_CENTER;
    constexpr int Lfe = SF_CHANNEL_MAP_LFE;
    constexpr int Bl = SF_CHANNEL_MAP_REAR_LEFT;
    constexpr int Br = SF_CHANNEL_MAP_REAR_RIGHT;
    constexpr int Sl = SF_CHANNEL_MAP_SIDE_LEFT;
    constexpr int Sr = SF_CHANNEL_MAP_SIDE_RIGHT;
    const Case cases[] = {
        {"three.wav", kWav, {L, R, C}, {Left, Right, Both}},
        {"fivepointone.wav",
         kWav,
         {L, R, C, Lfe, Bl, Br},
         {Left, Right, Both, Neither, Left, Right}},
        {"sevenpointone.wav",
         kWav,
         {L, R, C, Lfe, Bl, Br, Sl, Sr},
         {Left, Right, Both, Neither, Left, Right, Left, Right}},
        // A mask whose places are not the studio's for four channels (those are quad's).
        {"threepointone.wav", kWav, {L, R, C, Lfe}, {Left, Right, Both, Neither}},
        // No mask: WAV's default order.
        {"plain.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16,
         {},
         {Left, Right, Both, Neither, Left, Right}},
        // Vorbis's order: L C R, then the surrounds, the LFE last.
        {"three.ogg", kOgg, {}, {Left, Both, Right}},
        {"five.ogg", kOgg, {}, {Left, Both, Right, Left, Right}},
        {"fivepointone.ogg", kOgg, {}, {Left, Both, Right, Left, Right, Neither}},
        {"sevenpointone.ogg", kOgg, {}, {Left, Both, Right, Left, Right, Left, Right, Neither}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int channels = static_cast<int>(c.at.size());
        std::vector<std::int16_t> samples(std::size_t{kFrames} * channels);
        for (int k = 0; k < channels; ++k) {
            AddTone(samples, channels, k, ToneOf(k), kRate, kAmplitude);
        }
        const std::string path = folder_ / c.name;
        ASSERT_TRUE(testsupport::WriteSoundFile(path, samples, kRate, channels, c.format, c.map));
        LoadedSound sound{};
        ASSERT_EQ(LoadSoundFile(path.c_str(), SOUNDLOAD_DRUM, pool_, &sound), SOUNDLOAD_OK);
        ASSERT_EQ(sound.channels, ULONG(channels));
        const UQUAD frames = sound.length / (sound.channels * 2);
        std::vector<UBYTE> stereo(frames * 4);
        ASSERT_TRUE(PcmConvert16(sound.data, frames, {sound.rate, sound.channels}, stereo.data(),
                                 {sound.rate, 2}));
        FreeLoadedSound(&sound);
        const auto mixed = testsupport::HostSamples(stereo);
        const std::size_t begin = frames / 4;
        const std::size_t end = frames * 3 / 4;
        // Heard: at least a seventh of the tone's level (the mix is scaled down so that
        // it cannot clip); not heard: under 3 % of it.
        constexpr double kHeard = kAmplitude / 7;
        constexpr double kSilent = kAmplitude * 0.03;
        for (int k = 0; k < channels; ++k) {
            SCOPED_TRACE("channel " + std::to_string(k));
            const double left = ToneAmplitude(mixed, 2, 0, ToneOf(k), kRate, begin, end);
            const double right = ToneAmplitude(mixed, 2, 1, ToneOf(k), kRate, begin, end);
            switch (c.at[std::size_t(k)]) {
            case Left:
                EXPECT_GT(left, kHeard);
                EXPECT_LT(right, kSilent);
                break;
            case Right:
                EXPECT_LT(left, kSilent);
                EXPECT_GT(right, kHeard);
                break;
            case Both:
                EXPECT_GT(left, kHeard);
                EXPECT_NEAR(left, right, left * 0.1);
                break;
            case Neither:
                EXPECT_LT(left, kSilent);
                EXPECT_LT(right, kSilent);
                break;
            }
        }
    }
    EXPECT_EQ(ExecPooledBlocksInUse(), 0U);
}

} // namespace
