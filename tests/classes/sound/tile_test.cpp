// The waveform tile drawn from known PCM, read back from a saved picture of the
// window (test-output/sound_tiles*.png).
#include "sound_rig.h"

#include <cmath>

namespace {

constexpr ULONG kWidth = 100;
constexpr ULONG kHeight = 50;
constexpr std::int16_t kHigh = 24000;

// `frames` frames whose first channel holds `first` for the first half and `second`
// after it; every other channel holds `others`.
std::vector<UBYTE> Steps(ULONG frames, ULONG channels, std::int16_t first, std::int16_t second,
                         std::int16_t others = 0)
{
    std::vector<std::int16_t> samples(std::size_t{frames} * channels, others);
    for (ULONG i = 0; i < frames; ++i) {
        samples[std::size_t{i} * channels] = i < frames / 2 ? first : second;
    }
    return BigEndian(samples);
}

// Where a sample's line lies in its channel's half: 12.5 pixels down for silence,
// 7.5 pixels either side at full scale.
double LineY(std::int16_t sample)
{
    return 12.5 - sample * 7.5 / 32768.0;
}

struct TileCase {
    const char* name;
    std::vector<UBYTE> pcm;
    ULONG channels;
    ULONG width;
    ULONG height;
};

class SoundTile : public ::testing::Test {
protected:
    // A window of one clip per case, one above the other, saved and read back.
    void Show(const std::vector<TileCase>& cases, const std::string& file)
    {
        owner = NewOwner();
        Object* root = MUI_NewObject(MUIC_Group, TAG_DONE);
        for (const TileCase& c : cases) {
            Object* lane = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, TAG_DONE);
            ClipForm form;
            form.pcm = &c.pcm;
            form.channels = c.channels;
            form.width = c.width;
            form.height = c.height;
            form.owner = owner;
            form.lane = lane;
            Object* clip = NewClip(form);
            ASSERT_NE(clip, nullptr) << c.name;
            clips.push_back(clip);
            DoMethod(lane, OM_ADDMEMBER, clip);
            DoMethod(lane, OM_ADDMEMBER, MUI_NewObject(MUIC_Rectangle, TAG_DONE));
            DoMethod(root, OM_ADDMEMBER, lane);
        }
        window =
            MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Tiles", WindowContents, root, TAG_DONE);
        app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Tiles", SubWindow, window,
                            TAG_DONE);
        ASSERT_NE(app, nullptr);
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        MuiTestProcess(app);
        ASSERT_TRUE(SaveAndRead(window, file, picture));
    }
    void TearDown() override
    {
        MUI_DisposeObject(app);
        DisposeObject(owner);
        DeleteOwnerClass();
    }
    static int Darkness(std::uint32_t pixel)
    {
        return 255 * 3 - Red(pixel) - Green(pixel) - Blue(pixel);
    }
    // The middle of the darkest pixel of column `x` of a clip, between rows `from` and
    // `to` of the tile; -1 when all of them are white.
    double DarkestRow(Object* clip, int x, int from, int to) const
    {
        int best = -1;
        int darkest = 0;
        for (int y = from; y < to; ++y) {
            const int d = Darkness(picture.At(_mleft(clip) + x, _mtop(clip) + y));
            if (d > darkest) {
                darkest = d;
                best = y;
            }
        }
        return darkest > 60 ? best + 0.5 : -1;
    }

    Object* app = nullptr;
    Object* window = nullptr;
    Object* owner = nullptr;
    std::vector<Object*> clips;
    Picture picture;
};

TEST_F(SoundTile, ShowsEachChannelsSignedSamplesInItsHalf)
{
    Show(
        {
            {"stereo, high then low", Steps(44100, 2, kHigh, -kHigh), 2, kWidth, kHeight},
            {"mono, high then low", Steps(44100, 1, kHigh, -kHigh), 1, kWidth, kHeight},
            {"stereo, small positive then small negative: both near silence, the negative one not "
             "at the top",
             Steps(44100, 2, 100, -100, -kHigh), 2, kWidth, kHeight},
            {"six channels show the first two", Steps(44100, 6, -kHigh, kHigh, kHigh), 6, kWidth,
             kHeight},
        },
        "sound_tiles.png");
    struct Expect {
        int x;
        double upper; // the first channel's line, from the top of the tile
        double lower; // the second one's; < 0: the lower half stays white
    };
    const Expect expects[][2] = {
        {{25, LineY(kHigh), 25 + LineY(0)}, {75, LineY(-kHigh), 25 + LineY(0)}},
        {{25, LineY(kHigh), -1}, {75, LineY(-kHigh), -1}},
        {{25, LineY(100), 25 + LineY(-kHigh)}, {75, LineY(-100), 25 + LineY(-kHigh)}},
        {{25, LineY(-kHigh), 25 + LineY(kHigh)}, {75, LineY(kHigh), 25 + LineY(kHigh)}},
    };
    for (std::size_t i = 0; i < clips.size(); ++i) {
        for (const Expect& e : expects[i]) {
            SCOPED_TRACE("case " + std::to_string(i) + ", x " + std::to_string(e.x));
            EXPECT_NEAR(DarkestRow(clips[i], e.x, 0, 25), e.upper, 1.0);
            if (e.lower < 0) {
                EXPECT_EQ(DarkestRow(clips[i], e.x, 25, 50), -1);
            } else {
                EXPECT_NEAR(DarkestRow(clips[i], e.x, 25, 50), e.lower, 1.0);
            }
        }
    }
}

TEST_F(SoundTile, AClipShorterThanItsTileDrawsWhatItHas)
{
    Show(
        {
            {"30 frames on 100 pixels", Steps(30, 2, kHigh, kHigh), 2, kWidth, kHeight},
            {"no tile width", Steps(300, 2, kHigh, kHigh), 2, 0, kHeight},
            {"a tile lower than its bands", Steps(4410, 2, kHigh, kHigh), 2, kWidth, 12},
            {"no channels", Steps(4410, 2, kHigh, kHigh), 0, kWidth, kHeight},
            {"a frame larger than the whole clip", Steps(4410, 2, kHigh, kHigh), 0x80000000, kWidth,
             kHeight},
        },
        "sound_tiles_short.png");
    Object* shortClip = clips[0];
    EXPECT_NEAR(DarkestRow(shortClip, 10, 0, 25), LineY(kHigh), 1.0) << "a point a frame";
    EXPECT_EQ(DarkestRow(shortClip, 60, 0, 25), -1) << "and nothing past the last frame";
    EXPECT_EQ(_mwidth(clips[1]), 0);
    EXPECT_EQ(_mheight(clips[2]), 12);
    EXPECT_EQ(DarkestRow(clips[3], 50, 0, 50), -1) << "white";
    EXPECT_EQ(DarkestRow(clips[4], 50, 0, 50), -1) << "white";
}

// A clip longer than 32,767 pixels (a recording of some six minutes) keeps its
// width in a scrolled lane and shows its far end once the lane is scrolled there.
TEST(SoundLongClip, ShowsItsFarEndScrolledRight)
{
    constexpr ULONG kLongWidth = 40000;
    constexpr ULONG kMarker = 100; // the last pixels' samples are high, the others low
    std::vector<std::int16_t> samples(kLongWidth, -kHigh);
    std::fill(samples.end() - kMarker, samples.end(), kHigh);
    const auto pcm = BigEndian(samples);
    Object* owner = NewOwner();
    Object* lane = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, TAG_DONE);
    ClipForm form;
    form.pcm = &pcm;
    form.channels = 1;
    form.width = kLongWidth;
    form.owner = owner;
    form.lane = lane;
    Object* clip = NewClip(form);
    ASSERT_NE(clip, nullptr);
    DoMethod(lane, OM_ADDMEMBER, clip);
    Object* view = MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_Contents,
                                 MUI_NewObject(MUIC_Virtgroup, Child, lane, TAG_DONE), TAG_DONE);
    Object* window =
        MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Long clip", WindowContents, view, TAG_DONE);
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Long clip", SubWindow,
                                window, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    MuiTestProcess(app);
    EXPECT_EQ(_mwidth(clip), LONG(kLongWidth));

    // The horizontal scroll bar's knob, at the left end of the view's bottom edge
    // behind the bar's arrow, is dragged as far right as it goes.
    const LONG barY = _bottom(view) - 6;
    MuiTestMouseButton(window, _left(view) + 24, barY, SELECTDOWN);
    MuiTestMouseMove(window, _right(view) + 200, barY);
    MuiTestMouseButton(window, _right(view) + 200, barY, SELECTUP);
    MuiTestProcess(app);
    ASSERT_LT(_mleft(clip), -LONG(kLongWidth) / 2) << "scrolled far right";
    ASSERT_GT(_mright(clip), _left(view)) << "the far end in the view";

    Picture picture;
    ASSERT_TRUE(SaveAndRead(window, "sound_long_clip.png", picture));
    auto darkestRow = [&](LONG x) {
        int best = -1;
        int darkest = 60;
        for (int y = 0; y < 25; ++y) {
            const std::uint32_t pixel = picture.At(x, _mtop(clip) + y);
            const int d = 255 * 3 - Red(pixel) - Green(pixel) - Blue(pixel);
            if (d > darkest) {
                darkest = d;
                best = y;
            }
        }
        return best + 0.5;
    };
    const LONG end = _mright(clip);
    EXPECT_NEAR(darkestRow(end - kMarker / 2), LineY(kHigh), 1.0) << "the last samples, high";
    if (end - LONG(kMarker) - 50 > _left(view)) {
        EXPECT_NEAR(darkestRow(end - kMarker - 50), LineY(-kHigh), 1.0) << "before them, low";
    }
    MUI_DisposeObject(app);
    DisposeObject(owner);
    DeleteOwnerClass();
}

} // namespace
