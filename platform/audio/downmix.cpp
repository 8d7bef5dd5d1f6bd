// The down-mix by where channels stand, and the studio's order of channels.
#include <algorithm>
#include <audio/audio.h>
#include <audio/downmix.h>

namespace {

using P = AudioPosition;

constexpr ULONG kMaxMixChannels = 256;
constexpr float kMinus3dB = 0.70710678f;

// The layouts of up to eight channels, as WAV files and Vorbis streams give them.
constexpr P kMono[] = {P::FrontCentre};
constexpr P kStereo[] = {P::FrontLeft, P::FrontRight};
constexpr P kThree[] = {P::FrontLeft, P::FrontRight, P::FrontCentre};
constexpr P kQuad[] = {P::FrontLeft, P::FrontRight, P::BackLeft, P::BackRight};
constexpr P kFive[] = {P::FrontLeft, P::FrontRight, P::FrontCentre, P::BackLeft, P::BackRight};
constexpr P kFivePointOne[] = {P::FrontLeft, P::FrontRight, P::FrontCentre,
                               P::Lfe,       P::BackLeft,   P::BackRight};
constexpr P kSixPointOne[] = {P::FrontLeft,  P::FrontRight, P::FrontCentre, P::Lfe,
                              P::BackCentre, P::SideLeft,   P::SideRight};
constexpr P kSevenPointOne[] = {P::FrontLeft, P::FrontRight, P::FrontCentre, P::Lfe,
                                P::BackLeft,  P::BackRight,  P::SideLeft,    P::SideRight};
constexpr const P* kLayouts[] = {nullptr, kMono,         kStereo,      kThree,        kQuad,
                                 kFive,   kFivePointOne, kSixPointOne, kSevenPointOne};
constexpr ULONG kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

enum class Side { Left, Middle, Right };
enum class Kind { Front, Surround, Lfe };

struct Place {
    Side side;
    Kind kind;
};

Place PlaceOf(P position)
{
    switch (position) {
    case P::FrontLeft:
    case P::FrontLeftOfCentre:
    case P::TopFrontLeft:
        return {Side::Left, Kind::Front};
    case P::FrontRight:
    case P::FrontRightOfCentre:
    case P::TopFrontRight:
        return {Side::Right, Kind::Front};
    case P::FrontCentre:
    case P::TopFrontCentre:
        return {Side::Middle, Kind::Front};
    case P::Lfe:
        return {Side::Middle, Kind::Lfe};
    case P::BackLeft:
    case P::SideLeft:
    case P::TopBackLeft:
        return {Side::Left, Kind::Surround};
    case P::BackRight:
    case P::SideRight:
    case P::TopBackRight:
        return {Side::Right, Kind::Surround};
    default:
        return {Side::Middle, Kind::Surround};
    }
}

// The first channel of a `channels`-channel sound of that side and kind; `channels` if none.
ULONG Find(ULONG channels, Side side, Kind kind)
{
    for (ULONG j = 0; j < channels; ++j) {
        const Place place = PlaceOf(AudioStudioPosition(channels, j));
        if (place.side == side && place.kind == kind) {
            return j;
        }
    }
    return channels;
}

// Adds the share of a channel standing at `from` to each of the `channels` channels of
// the studio's order that it goes to.
void AddGains(P from, ULONG channels, float* gains)
{
    for (ULONG j = 0; j < channels; ++j) {
        if (AudioStudioPosition(channels, j) == from) {
            gains[j] += 1.0f;
            return;
        }
    }
    const Place place = PlaceOf(from);
    if (place.kind == Kind::Lfe) {
        return; // no LFE to take it: left out
    }
    if (const ULONG j = Find(channels, place.side, place.kind); j < channels) {
        gains[j] += 1.0f;
        return;
    }
    if (place.kind == Kind::Surround) {
        if (const ULONG j = Find(channels, place.side, Kind::Front); j < channels) {
            gains[j] += kMinus3dB;
            return;
        }
    }
    if (place.side == Side::Middle) {
        const ULONG left = Find(channels, Side::Left, Kind::Front);
        const ULONG right = Find(channels, Side::Right, Kind::Front);
        if (left < channels && right < channels) {
            gains[left] += kMinus3dB;
            gains[right] += kMinus3dB;
            return;
        }
    }
    // No place of its side (mono): the middle takes it.
    if (const ULONG j = Find(channels, Side::Middle, Kind::Front); j < channels) {
        gains[j] += place.kind == Kind::Front ? 1.0f : kMinus3dB;
    }
}

// The gains from `inChannels` channels standing at `positions` (the studio's order
// when NULL) to the studio's order of `outChannels`, gains[j * inChannels + k], scaled
// so that no output channel sums to more than full scale.
void BuildGains(const P* positions, ULONG inChannels, ULONG outChannels, float* gains)
{
    std::fill(gains, gains + std::size_t{inChannels} * outChannels, 0.0f);
    float share[kMaxMixChannels];
    for (ULONG k = 0; k < inChannels; ++k) {
        std::fill(share, share + outChannels, 0.0f);
        AddGains(positions ? positions[k] : AudioStudioPosition(inChannels, k), outChannels, share);
        for (ULONG j = 0; j < outChannels; ++j) {
            gains[j * inChannels + k] = share[j];
        }
    }
    float loudest = 1.0f;
    for (ULONG j = 0; j < outChannels; ++j) {
        float sum = 0.0f;
        for (ULONG k = 0; k < inChannels; ++k) {
            sum += gains[j * inChannels + k];
        }
        loudest = std::max(loudest, sum);
    }
    for (std::size_t i = 0; i < std::size_t{inChannels} * outChannels; ++i) {
        gains[i] /= loudest;
    }
}

// The down-mixes the mixer and the mix-down use all the time, to mono and to stereo,
// worked out once.
struct CommonGains {
    float gains[kAudioMaxChannels + 1][3][kAudioMaxChannels * 2] = {};

    CommonGains()
    {
        for (ULONG in = 2; in <= kAudioMaxChannels; ++in) {
            for (ULONG out = 1; out <= 2 && out < in; ++out) {
                BuildGains(nullptr, in, out, gains[in][out]);
            }
        }
    }
};

void Mix(const float* gains, const float* in, ULONG inChannels, float* out, ULONG outChannels)
{
    for (ULONG j = 0; j < outChannels; ++j) {
        const float* row = gains + std::size_t{j} * inChannels;
        float sum = 0.0f;
        for (ULONG k = 0; k < inChannels; ++k) {
            sum += row[k] * in[k];
        }
        out[j] = sum;
    }
}

WORD ReadSample(const UBYTE* p)
{
    return static_cast<WORD>((p[0] << 8) | p[1]);
}

void WriteSample(UBYTE* p, float value)
{
    const auto sample =
        static_cast<UWORD>(static_cast<WORD>(std::clamp(value, -32768.0f, 32767.0f)));
    p[0] = static_cast<UBYTE>(sample >> 8);
    p[1] = static_cast<UBYTE>(sample & 0xFF);
}

} // namespace

AudioPosition AudioStudioPosition(ULONG channels, ULONG index)
{
    if (index >= channels) {
        return P::Unknown;
    }
    if (channels < kLayoutCount) {
        return kLayouts[channels][index];
    }
    // More than eight: WAV's own order, the channel mask's bits one after another.
    return index < static_cast<ULONG>(P::Unknown) ? static_cast<P>(index) : P::Unknown;
}

void AudioToStudioOrder(UBYTE* pcm, UQUAD frames, const AudioPosition* positions, ULONG channels)
{
    if (channels == 0 || channels > kAudioMaxChannels) {
        return;
    }
    bool studio = true;
    for (ULONG k = 0; k < channels; ++k) {
        studio = studio && positions[k] == AudioStudioPosition(channels, k);
    }
    if (studio) {
        return;
    }
    float gains[kAudioMaxChannels * kAudioMaxChannels];
    BuildGains(positions, channels, channels, gains);
    float in[kAudioMaxChannels];
    float out[kAudioMaxChannels];
    for (UQUAD f = 0; f < frames; ++f, pcm += std::size_t{channels} * 2) {
        for (ULONG k = 0; k < channels; ++k) {
            in[k] = ReadSample(pcm + k * 2);
        }
        Mix(gains, in, channels, out, channels);
        for (ULONG j = 0; j < channels; ++j) {
            WriteSample(pcm + j * 2, out[j]);
        }
    }
}

void AudioMixChannels(const float* in, ULONG inChannels, float* out, ULONG outChannels)
{
    if (inChannels <= outChannels) {
        for (ULONG j = 0; j < outChannels; ++j) {
            out[j] = in[j % inChannels];
        }
        return;
    }
    if (inChannels <= kAudioMaxChannels && outChannels <= 2) {
        static const CommonGains common;
        Mix(common.gains[inChannels][outChannels], in, inChannels, out, outChannels);
        return;
    }
    // Rare forms: each input channel's share worked out as it is added.
    inChannels = std::min(inChannels, kMaxMixChannels);
    float share[kMaxMixChannels];
    float sums[kMaxMixChannels] = {};
    std::fill(out, out + outChannels, 0.0f);
    for (ULONG k = 0; k < inChannels; ++k) {
        std::fill(share, share + outChannels, 0.0f);
        AddGains(AudioStudioPosition(inChannels, k), outChannels, share);
        for (ULONG j = 0; j < outChannels; ++j) {
            out[j] += share[j] * in[k];
            sums[j] += share[j];
        }
    }
    const float loudest = std::max(1.0f, *std::max_element(sums, sums + outChannels));
    for (ULONG j = 0; j < outChannels; ++j) {
        out[j] /= loudest;
    }
}
