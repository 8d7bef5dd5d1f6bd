// A custom Area subclass draws itself with MUIM_Draw through cybergraphics into the
// window, in window coordinates; the saved picture shows it.
#include "recorder.h"

#include <cairo.h>
#include <cstring>
#include <cybergraphics/cybergraphics.h>
#include <string>

namespace {

// draws counts every MUIM_Draw, lastFlags keeps the flags of the latest one, and pixels is the 10
// x 10 block written twice into the window.
struct PainterData {
    ULONG draws;
    IPTR lastFlags;
    ULONG pixels[10 * 10]; // premultiplied ARGB, as a cairo ARGB32 surface holds it
};

IPTR PainterDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            // The block is filled only when the superclass made the object; each pixel is opaque
            // green.
            for (ULONG& pixel : InstData<PainterData>(cl, made)->pixels) {
                pixel = 0xFF00FF00;
            }
        }
        return reinterpret_cast<IPTR>(made);
    }
    case MUIM_AskMinMax: {
        DoSuperMethodA(cl, obj, msg);
        // A fixed 60 x 40 inner size, which the test checks after layout.
        AddFixedSize(msg, 60, 40);
        return 0;
    }
    case MUIM_Draw: {
        // The superclass draws first and the draw is counted; a draw whose flags lack
        // MADF_DRAWOBJECT paints nothing more.
        DoSuperMethodA(cl, obj, msg);
        auto* data = InstData<PainterData>(cl, obj);
        ++data->draws;
        data->lastFlags = reinterpret_cast<MUIP_Draw*>(msg)->flags;
        if ((data->lastFlags & MADF_DRAWOBJECT) == 0) {
            return 0;
        }
        // Fills the whole inner box red, then writes the green block at (5, 5) with full alpha and
        // at (20, 5) with half alpha; the modulo of 40 is 10 pixels of 4 bytes per row.
        FillPixelArray(_rp(obj), _mleft(obj), _mtop(obj), _mwidth(obj), _mheight(obj), 0x00FF0000);
        WritePixelArrayAlpha(data->pixels, 0, 0, 40, _rp(obj), _mleft(obj) + 5, _mtop(obj) + 5, 10,
                             10, 0xFFFFFFFF);
        WritePixelArrayAlpha(data->pixels, 0, 0, 40, _rp(obj), _mleft(obj) + 20, _mtop(obj) + 5, 10,
                             10, 0x80808080);
        return 0;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

struct Pixel {
    int red;
    int green;
    int blue;
};

Pixel PixelAt(cairo_surface_t* surface, int x, int y)
{
    // Row y starts y strides into the surface data, with the product taken in ptrdiff_t; each
    // pixel is one 32-bit ARGB word, so red, green and blue are its bits 16-23, 8-15 and 0-7.
    const unsigned char* row =
        cairo_image_surface_get_data(surface) +
        static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface);
    ULONG argb = 0;
    std::memcpy(&argb, row + 4 * x, 4);
    return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
}

TEST(Draw, ACustomAreaDrawsInWindowCoordinates)
{
    MUI_CustomClass* painterClass =
        MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(PainterData), PainterDispatcher);
    ASSERT_NE(painterClass, nullptr);
    Object* painter = NewObject(painterClass->mcc_Class, nullptr, TAG_DONE);
    TestApp test = OpenTestApp(MUI_NewObject(
        MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_Background, MUII_GroupBack, Child,
        MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 17, TAG_DONE), Child, painter, TAG_DONE));
    ASSERT_NE(test.app, nullptr);
    MuiTestProcess(test.app);
    EXPECT_EQ(_mwidth(painter), 60);
    EXPECT_EQ(_mheight(painter), 40);
    // A 17-pixel rectangle and the group frame lie above the painter.
    EXPECT_GT(_mtop(painter), 17) << "below the rectangle and the frame";

    auto* data = InstData<PainterData>(painterClass->mcc_Class, painter);
    const ULONG before = data->draws;
    // MUI_Redraw calls MUIM_Draw before it returns, with exactly the flags passed.
    MUI_Redraw(painter, MADF_DRAWUPDATE);
    EXPECT_EQ(data->draws, before + 1) << "MUI_Redraw draws at once";
    EXPECT_EQ(data->lastFlags, IPTR{MADF_DRAWUPDATE});

    const std::string path = std::string(TEST_OUTPUT) + "/muimaster_draw.png";
    ASSERT_TRUE(MuiTestSaveWindowPng(test.window, path.c_str()));
    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    struct Case {
        const char* name;
        int x;
        int y;
        Pixel expected;
    };
    const int left = _mleft(painter);
    const int top = _mtop(painter);
    // Half-alpha green over red gives green 255 * 128 / 255 = 128 and red 255 * 127 / 255 = 127.
    // (1, 1) and (59, 39) are the first and last pixels of the 60 x 40 fill; (9, 9) lies in the
    // block spanning 5 to 14, and (24, 9) in the block spanning 20 to 29.
    const Case cases[] = {
        {"filled red", left + 1, top + 1, {255, 0, 0}},
        {"last filled pixel", left + 59, top + 39, {255, 0, 0}},
        {"opaque green block", left + 9, top + 9, {0, 255, 0}},
        {"green at half alpha over red", left + 24, top + 9, {127, 128, 0}},
    };
    for (const Case& c : cases) {
        const Pixel got = PixelAt(picture, c.x, c.y);
        // A tolerance of 3 allows for rounding in the blend.
        EXPECT_NEAR(got.red, c.expected.red, 3) << c.name;
        EXPECT_NEAR(got.green, c.expected.green, 3) << c.name;
        EXPECT_NEAR(got.blue, c.expected.blue, 3) << c.name;
    }
    // Two pixels past the 60-pixel width of the fill.
    const Pixel outside = PixelAt(picture, left + 61, top + 1);
    EXPECT_FALSE(outside.red == 255 && outside.green == 0) << "the fill stays in the inner box";
    cairo_surface_destroy(picture);
    MUI_DisposeObject(test.app);
    EXPECT_TRUE(MUI_DeleteCustomClass(painterClass));
    // Once everything is disposed, a call with no rastport draws nothing and returns 0.
    EXPECT_EQ(FillPixelArray(nullptr, 0, 0, 1, 1, 0), 0U) << "no rastport outside MUIM_Draw";
}

} // namespace
