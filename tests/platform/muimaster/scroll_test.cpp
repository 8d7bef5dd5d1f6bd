// The scrolled track area as the main window builds it: lanes inside a Virtgroup in
// a Scrollgroup, clips added and removed while it shows, the virtual group growing
// with its lanes, its scroll position, a clip longer than 16 bits, and balances.
#include "recorder.h"

#include <QApplication>
#include <QScrollBar>
#include <cairo.h>
#include <cstring>
#include <cybergraphics/cybergraphics.h>
#include <string>

namespace {

// Builds the track area the way the main window does: twelve rows, each a control column, channel
// labels and a framed lane, separated by balances inside a Virtgroup that a Scrollgroup shows
// through a 600 x 300 view. Clips are a custom area class that draws a tile whose colours encode
// their columns, so a saved window picture shows which column lies under each pixel. The fixture
// opens the application in SetUp. Each test adds or removes clips through Group
// InitChange/ExitChange, then checks layout fields, Virtgroup attributes, balance drags or the
// saved picture. TearDown disposes the application before it deletes the clip class.
constexpr Tag MUIA_Clip_Width = 0x7F200001;
constexpr LONG kClipHeight = 50;
constexpr int kRows = 12;

// A clip as the clip view draws: a fixed tile of pixels whose colour tells its column.
struct ClipData {
    // Set once at OM_NEW from MUIA_Clip_Width, or 100 when the tag is missing; both the pixel tile
    // and the reported width follow it.
    LONG width;
    // Owned by the object: allocated in OM_NEW and freed in OM_DISPOSE, with row y starting at
    // index y * width.
    ULONG* pixels; // width x kClipHeight, premultiplied ARGB
    // Counted on each MUIM_Setup and MUIM_Cleanup, so a test can tell that a clip was set up once
    // when it joined the shown group and was left alone when its neighbours went.
    int setups;
    int cleanups;
};

// Puts the column's low byte in bits 16-23 and its next byte in bits 8-15, with 0xFF on top and
// 0x80 at the bottom: column 300 (0x12C) gives 0xFF2C0180. Only 16 bits of the column show, so
// column 65836 has the same colour as 300, and the picture check compares against this same
// function.
ULONG ColourOfColumn(LONG x)
{
    return 0xFF000080 | ((ULONG(x) & 0xFF) << 16) | (((ULONG(x) >> 8) & 0xFF) << 8);
}

IPTR ClipDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            auto* data = InstData<ClipData>(cl, made);
            data->width = static_cast<LONG>(
                GetTagData(MUIA_Clip_Width, 100, reinterpret_cast<opSet*>(msg)->ops_AttrList));
            // The tile is filled once here, every row alike, so MUIM_Draw is a straight copy of
            // width x kClipHeight pixels.
            data->pixels = new ULONG[std::size_t(data->width) * kClipHeight];
            for (LONG y = 0; y < kClipHeight; ++y) {
                for (LONG x = 0; x < data->width; ++x) {
                    data->pixels[std::size_t(y) * data->width + x] = ColourOfColumn(x);
                }
            }
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        delete[] InstData<ClipData>(cl, obj)->pixels;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Setup:
        ++InstData<ClipData>(cl, obj)->setups;
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Cleanup:
        ++InstData<ClipData>(cl, obj)->cleanups;
        return DoSuperMethodA(cl, obj, msg);
    // The superclass answers first, then the height is fixed and the width is added to minimum,
    // default and maximum alike, so a lane can neither stretch nor squeeze a clip; the first test
    // expects _mwidth to equal the given width.
    case MUIM_AskMinMax:
        DoSuperMethodA(cl, obj, msg);
        AddFixedSize(msg, 0, kClipHeight);
        {
            MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
            const LONG width = InstData<ClipData>(cl, obj)->width;
            mm->MinWidth += width;
            mm->DefWidth += width;
            mm->MaxWidth += width;
        }
        return 0;
    case MUIM_Draw: {
        DoSuperMethodA(cl, obj, msg);
        auto* data = InstData<ClipData>(cl, obj);
        // Copies the whole tile to the inner top left, with a row modulo of width * 4 because each
        // pixel is one 32-bit word.
        WritePixelArrayAlpha(data->pixels, 0, 0, ULONG(data->width) * 4, _rp(obj), _mleft(obj),
                             _mtop(obj), ULONG(data->width), kClipHeight, 0xFFFFFFFF);
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

class TrackArea : public ::testing::Test {
protected:
    void SetUp() override
    {
        clipClass =
            MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(ClipData), ClipDispatcher);
        ASSERT_NE(clipClass, nullptr);
        // The Virtgroup's tags are built as pairs of words, so the vector's storage can be passed
        // at the end as a TagItem array.
        std::vector<IPTR> tags = {MUIA_Background, IPTR(MUII_GroupBack), MUIA_Frame,
                                  IPTR(MUIV_Frame_Group)};
        for (int i = 0; i < kRows; ++i) {
            // A balance goes before every row but the first, so balances[i - 1] sits between
            // rows[i - 1] and rows[i]: twelve rows, eleven balances.
            if (i > 0) {
                balances[i - 1] = MUI_NewObject(MUIC_Balance, TAG_DONE);
                tags.insert(tags.end(), {Child, reinterpret_cast<IPTR>(balances[i - 1])});
            }
            // No horizontal spacing, so each clip added to a lane starts exactly where the one
            // before it ends.
            lanes[i] = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_HorizSpacing, 0,
                                     TAG_DONE);
            Object* laneFrame = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Frame,
                                              MUIV_Frame_Group, Child, lanes[i], Child,
                                              MUI_NewObject(MUIC_Group, TAG_DONE), TAG_DONE);
            // A control column and the channel labels, as the track rows have.
            Object* controls = MUI_NewObject(
                MUIC_Group, Child,
                MUI_NewObject(MUIC_Rectangle, MUIA_FixWidth, 40, MUIA_FixHeight, 20, TAG_DONE),
                Child, MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Value, 100, TAG_DONE),
                TAG_DONE);
            Object* channels = MUI_NewObject(MUIC_Group, Child, MUI_MakeObject(MUIO_Label, "L", 0),
                                             Child, MUI_MakeObject(MUIO_Label, "R", 0), TAG_DONE);
            rows[i] = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, controls, Child,
                                    channels, Child, laneFrame, TAG_DONE);
            tags.insert(tags.end(), {Child, reinterpret_cast<IPTR>(rows[i])});
        }
        // Ends the list; the 0 beside TAG_DONE only completes the pair.
        tags.insert(tags.end(), {TAG_DONE, 0});
        tracks = MUI_NewObjectA(MUIC_Virtgroup, reinterpret_cast<TagItem*>(tags.data()));
        scroll = MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_UseWinBorder, TRUE,
                               MUIA_Scrollgroup_Contents, tracks, TAG_DONE);
        // Fixing the outer group at 600 x 300 gives the view size that the tests compare Virtgroup
        // sizes and places against.
        test = OpenTestApp(MUI_NewObject(MUIC_Group, Child, scroll, MUIA_FixWidth, 600,
                                         MUIA_FixHeight, 300, TAG_DONE));
        ASSERT_NE(test.app, nullptr);
        // Lets the window open and lay out before any test reads geometry.
        MuiTestProcess(test.app);
    }
    void TearDown() override
    {
        // The application goes first and takes every row, lane and clip still in it, so no clip of
        // the class remains when the class is deleted.
        MUI_DisposeObject(test.app);
        EXPECT_TRUE(MUI_DeleteCustomClass(clipClass));
    }
    Object* NewClip(LONG width = 100)
    {
        return NewObject(clipClass->mcc_Class, nullptr, MUIA_Clip_Width, width, TAG_DONE);
    }
    ClipData* Data(Object* clip) { return InstData<ClipData>(clipClass->mcc_Class, clip); }
    // As the track mixer adds a file's clips to a lane.
    std::vector<Object*> AddClips(Object* lane, int count, LONG width = 100)
    {
        std::vector<Object*> clips;
        // InitChange and ExitChange bracket all the adds, so the lane, the Virtgroup and the
        // scroll bars are laid out once, and each new clip gets its MUIM_Setup as it joins the
        // open window.
        DoMethod(lane, MUIM_Group_InitChange);
        for (int i = 0; i < count; ++i) {
            clips.push_back(NewClip(width));
            DoMethod(lane, OM_ADDMEMBER, clips.back());
        }
        DoMethod(lane, MUIM_Group_ExitChange);
        return clips;
    }
    void RemoveClip(Object* lane, Object* clip)
    {
        DoMethod(lane, MUIM_Group_InitChange);
        DoMethod(lane, OM_REMMEMBER, clip);
        DoMethod(lane, MUIM_Group_ExitChange);
        // Disposed only after OM_REMMEMBER, once the lane no longer holds it.
        MUI_DisposeObject(clip);
    }
    LONG Get(Object* obj, Tag attr)
    {
        IPTR value = 0;
        // value stays 0 when the object does not answer the attribute, and the result is cut to
        // LONG.
        GetAttr(attr, obj, &value);
        return static_cast<LONG>(value);
    }

    MUI_CustomClass* clipClass = nullptr;
    Object* lanes[kRows] = {};
    Object* rows[kRows] = {};
    Object* balances[kRows - 1] = {};
    Object* tracks = nullptr;
    Object* scroll = nullptr;
    TestApp test;
};

TEST_F(TrackArea, ClipsAddedToALaneAreSetUpSideBySideAndTheGroupGrowsWithThem)
{
    const LONG widthBefore = Get(tracks, MUIA_Virtgroup_Width);
    ASSERT_GT(widthBefore, 0);
    ASSERT_LE(widthBefore, 600) << "nothing to scroll sideways yet";
    EXPECT_GT(Get(tracks, MUIA_Virtgroup_Height), 300) << "twelve rows are taller than the view";

    std::vector<Object*> clips = AddClips(lanes[2], 8, 250);
    for (std::size_t i = 0; i < clips.size(); ++i) {
        EXPECT_EQ(Data(clips[i])->setups, 1) << i;
        EXPECT_EQ(_win(clips[i]), test.window) << i;
        EXPECT_EQ(_mwidth(clips[i]), 250) << i;
        EXPECT_EQ(_mheight(clips[i]), kClipHeight) << i;
        if (i > 0) {
            EXPECT_EQ(_mleft(clips[i]), _mleft(clips[i - 1]) + 250) << "flush, clip " << i;
        }
    }
    const LONG widthWith = Get(tracks, MUIA_Virtgroup_Width);
    // The 40 is the fixed width of each row's control rectangle to the left of the lane: 8 x 250 +
    // 40 = 2040.
    EXPECT_GE(widthWith, 8 * 250 + 40) << "the lane's clips all fit in the virtual group";
    EXPECT_EQ(_mwidth(lanes[2]), 8 * 250);

    // Clips on another lane stand flush left in theirs and leave the first lane as it was.
    const LONG firstLeft = _mleft(clips[0]);
    std::vector<Object*> others = AddClips(lanes[5], 2);
    EXPECT_EQ(_mleft(others[0]), _mleft(lanes[5]));
    EXPECT_EQ(_mleft(lanes[5]), _mleft(lanes[2])) << "the lanes of all rows line up";
    EXPECT_EQ(_mleft(clips[0]), firstLeft);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Width), widthWith);

    for (std::size_t i = 1; i < clips.size(); ++i) {
        RemoveClip(lanes[2], clips[i]);
    }
    MuiTestProcess(test.app);
    // Removing the other seven clips lays the lane out again, but the clip that stays must not go
    // through cleanup.
    EXPECT_EQ(Data(clips[0])->cleanups, 0) << "the clip left stays set up";
    EXPECT_EQ(_mwidth(lanes[2]), 250);
    EXPECT_LT(Get(tracks, MUIA_Virtgroup_Width), widthWith) << "the group shrinks again";
    EXPECT_LE(Get(tracks, MUIA_Virtgroup_Width), 600);
}

TEST_F(TrackArea, TheScrollPositionIsTheVirtgroupsAndStaysInsideIt)
{
    std::vector<Object*> clips = AddClips(lanes[0], 10, 200);
    const LONG width = Get(tracks, MUIA_Virtgroup_Width);
    const LONG height = Get(tracks, MUIA_Virtgroup_Height);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Left), 0);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Top), 0);
    const LONG leftBefore = _mleft(clips[0]);
    const LONG topBefore = _mtop(clips[0]);

    // Moving the view 500 right and 40 down moves every clip by the same amounts the other way in
    // window coordinates.
    SetAttrs(tracks, MUIA_Virtgroup_Left, 500, MUIA_Virtgroup_Top, 40, TAG_DONE);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Left), 500);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Top), 40);
    EXPECT_EQ(_mleft(clips[0]), leftBefore - 500) << "the clips move under the view";
    EXPECT_EQ(_mtop(clips[0]), topBefore - 40);

    // Far past the end, the Virtgroup clamps to a place where the view still shows part of the
    // group, so the checks use bounds rather than exact values.
    SetAttrs(tracks, MUIA_Virtgroup_Left, 100000, MUIA_Virtgroup_Top, 100000, TAG_DONE);
    const LONG right = Get(tracks, MUIA_Virtgroup_Left);
    const LONG bottom = Get(tracks, MUIA_Virtgroup_Top);
    EXPECT_GT(right, width - 600) << "at the far end";
    EXPECT_LT(right, width) << "kept inside the group";
    EXPECT_GT(bottom, height - 300);
    EXPECT_LT(bottom, height);
    EXPECT_GE(_mright(clips[9]), 0);
    EXPECT_LT(_mright(clips[9]), 600) << "the last clip shows";

    // A negative place is clamped to 0, and the clips return to where they began.
    SetAttrs(tracks, MUIA_Virtgroup_Left, -5, TAG_DONE);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Left), 0);
    EXPECT_EQ(_mleft(clips[0]), leftBefore);

    // The user's scroll bar moves the Virtgroup's place too.
    QScrollBar* bar = nullptr;
    // Keeps the last visible horizontal QScrollBar found under any top-level widget; the test
    // stops if none shows.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QScrollBar* candidate : top->findChildren<QScrollBar*>()) {
            if (candidate->orientation() == Qt::Horizontal && candidate->isVisible()) {
                bar = candidate;
            }
        }
    }
    ASSERT_NE(bar, nullptr);
    // setValue acts as the user dragging the bar, and the Virtgroup's left must follow to the same
    // number.
    bar->setValue(300);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Left), 300);
    EXPECT_EQ(_mleft(clips[0]), leftBefore - 300);
}

// Drags a balance by `delta` pixels down, as the user does.
void DragBalance(const TestApp& test, Object* balance, LONG delta)
{
    // Presses at the balance's centre, moves halfway and then the full distance, and releases; the
    // events are processed at the end so the rows are laid out again before the caller measures.
    const LONG x = _left(balance) + _width(balance) / 2;
    const LONG y = _top(balance) + _height(balance) / 2;
    MuiTestMouseButton(test.window, x, y, SELECTDOWN);
    MuiTestMouseMove(test.window, x, y + delta / 2);
    MuiTestMouseMove(test.window, x, y + delta);
    MuiTestMouseButton(test.window, x, y + delta, SELECTUP);
    MuiTestProcess(test.app);
}

TEST_F(TrackArea, ABalanceSharesTheHeightOfItsRowsAndKeepsItsSplit)
{
    Object* above = rows[3];
    Object* below = rows[4];
    const LONG aboveBefore = _height(above);
    const LONG belowBefore = _height(below);
    const LONG groupBefore = Get(tracks, MUIA_Virtgroup_Height);
    const LONG rowBefore = _height(rows[7]);

    // The row below is as low as it can be: the row above grows, and the group with it.
    DragBalance(test, balances[3], 30);
    EXPECT_EQ(_height(above), aboveBefore + 30);
    EXPECT_EQ(_height(below), belowBefore);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Height), groupBefore + 30);

    // Back up: what the row above gives, the row below takes.
    DragBalance(test, balances[3], -20);
    // Starting from +30 and 0, dragging up 20 moves 20 pixels from above to below, giving +10 and
    // +20, and the group's height stays at +30.
    EXPECT_EQ(_height(above), aboveBefore + 10);
    EXPECT_EQ(_height(below), belowBefore + 20);
    EXPECT_EQ(Get(tracks, MUIA_Virtgroup_Height), groupBefore + 30);

    // No row goes below its own height.
    DragBalance(test, balances[3], -200);
    EXPECT_EQ(_height(above), aboveBefore);
    EXPECT_EQ(_height(below), belowBefore + 30);
    EXPECT_EQ(_height(rows[7]), rowBefore) << "the other rows keep theirs";

    // Clips coming and going in the rows keep the split.
    std::vector<Object*> clips = AddClips(lanes[4], 3);
    AddClips(lanes[3], 1);
    RemoveClip(lanes[4], clips[1]);
    MuiTestProcess(test.app);
    EXPECT_EQ(_height(above), aboveBefore);
    EXPECT_EQ(_height(below), belowBefore + 30);
    // The first and third clips keep the same offset from the row's top after the middle one goes.
    EXPECT_EQ(_mtop(clips[0]) - _top(below), _mtop(clips[2]) - _top(below));
}

// Picks the byte at shift: 16 for the column's low byte, 8 for its next byte, 0 for the fixed
// 0x80.
IPTR ChannelOf(ULONG argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

TEST_F(TrackArea, AClipWiderThanSixteenBitsShowsAndScrollsRight)
{
    // 70000 is past 65535, so a width or place kept in 16 bits would wrap.
    constexpr LONG kLong = 70000;
    std::vector<Object*> clips = AddClips(lanes[1], 1, kLong);
    Object* clip = clips[0];
    EXPECT_EQ(_mwidth(clip), kLong);
    EXPECT_GE(Get(tracks, MUIA_Virtgroup_Width), kLong);

    // 100000 is beyond the group and gets clamped, which is why the failure message shows the
    // place read back.
    const LONG views[] = {0, 33000, 66000, 100000};
    for (LONG view : views) {
        SetAttrs(tracks, MUIA_Virtgroup_Left, view, MUIA_Virtgroup_Top, 0, TAG_DONE);
        MuiTestProcess(test.app);
        const LONG left = Get(tracks, MUIA_Virtgroup_Left);
        // The same file is overwritten for each view.
        const std::string path = std::string(TEST_OUTPUT) + "/muimaster_long_clip.png";
        ASSERT_TRUE(MuiTestSaveWindowPng(test.window, path.c_str()));
        cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
        // The clip's middle row; _mtop and _mleft are read as window coordinates, the same ones
        // the saved picture uses.
        const int y = static_cast<int>(_mtop(clip) + kClipHeight / 2);
        int checked = 0;
        // Samples x = 50, 147, 244, 341, 438 and 535 and skips those outside the clip; at least
        // three must fall inside.
        for (int x = 50; x < 550; x += 97) {
            const LONG column = x - _mleft(clip);
            if (column < 0 || column >= kLong) {
                continue;
            }
            // The row is found through cairo's stride, which can be larger than width * 4.
            const unsigned char* row = cairo_image_surface_get_data(picture) +
                                       std::ptrdiff_t(y) * cairo_image_surface_get_stride(picture);
            ULONG shown = 0;
            // Cairo keeps each ARGB32 pixel as one native 32-bit word, so the copied value has the
            // same channel layout as ColourOfColumn.
            std::memcpy(&shown, row + 4 * x, 4);
            const ULONG expected = ColourOfColumn(column);
            EXPECT_EQ(ChannelOf(shown, 16), ChannelOf(expected, 16)) << view << " x " << x;
            EXPECT_EQ(ChannelOf(shown, 8), ChannelOf(expected, 8)) << view << " x " << x;
            // The bottom byte is 0x80 for every column, and full alpha leaves the premultiplied
            // value unchanged.
            EXPECT_EQ(ChannelOf(shown, 0), 0x80U) << view << " x " << x;
            ++checked;
        }
        cairo_surface_destroy(picture);
        EXPECT_GT(checked, 2) << "the clip shows at the view " << view << " (left " << left << ")";
    }
}

} // namespace
