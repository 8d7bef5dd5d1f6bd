// The pad's picture: a golden disc, blended opaque, or at two thirds while pressed.
#include "drum_rig.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>

using namespace drumtest;

namespace {

struct Rgb {
    int r, g, b;
};

// Cairo's 32-bit image formats keep each pixel as one native-endian word with red in bits 16 to
// 23, green in 8 to 15 and blue in 0 to 7. The row is found through the stride, because rows may
// be padded past width times four bytes. Alpha is dropped.
Rgb PixelAt(cairo_surface_t* surface, int x, int y)
{
    const auto* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
}

TEST(DrumPicture, AGoldenDiscThatThePressShowsThrough)
{
    Folder folder;
    PadRig rig({"F1", "F2"}, 100);
    WriteWav(folder / "kick.wav", 500, 44100, 2);
    for (Object* pad : rig.pads) {
        ASSERT_EQ(DoMethod(pad, MUIM_Drum_Load, (folder / "kick.wav").c_str()), 1U);
    }
    // Only the second pad is triggered, at velocity 127, so the first pad stays unpressed and
    // serves as the reference. Serve lets the window redraw before it is saved.
    DoMethod(rig.pads[1], MUIM_Drum_Trigger, 127);
    rig.Serve();
    const std::string path = std::string(TEST_OUTPUT) + "/drumpad-pressed.png";
    ASSERT_TRUE(MuiTestSaveWindowPng(rig.window, path.c_str()));
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    // Just inside the flat part of the disc, clear of the texts.
    const Rgb plain = PixelAt(surface, _mleft(rig.pads[0]) + 50, _mtop(rig.pads[0]) + 15);
    const Rgb pressed = PixelAt(surface, _mleft(rig.pads[1]) + 50, _mtop(rig.pads[1]) + 15);
    EXPECT_NEAR(plain.r, 230, 3);
    EXPECT_NEAR(plain.g, 179, 3);
    EXPECT_NEAR(plain.b, 77, 3);
    // The pressed pad passes if its three channel differences from the plain pixel add up to more
    // than 20, whichever way each channel moved.
    EXPECT_GT(std::abs(pressed.r - plain.r) + std::abs(pressed.g - plain.g) +
                  std::abs(pressed.b - plain.b),
              20)
        << "the window's background shows through a pressed pad";
    // The surface made from the PNG is released here; an assertion that fails above returns before
    // reaching this line.
    cairo_surface_destroy(surface);
}

} // namespace
