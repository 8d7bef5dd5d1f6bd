// The pictures drawn at build time: present, of the size the windows expect, and showing
// something (an antialiased shape with gradients, not an empty or flat canvas).
#include "drawer.h"

#include <cairo.h>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// One picture the build must make: where it lies and its expected size in pixels.
struct PictureCase {
    const char* folder; // "toolbar" in the drawer, or "desktop"
    const char* file;
    int width, height;
};

// How a case shows in the test's name and its messages: no addresses, which change
// from build to build.
void PrintTo(const PictureCase& picture, std::ostream* out)
{
    *out << picture.folder << "/" << picture.file;
}

constexpr PictureCase kPictures[] = {
    {"toolbar", "folder-sound.png", 48, 48},
    {"toolbar", "document-save-as-3.png", 48, 48},
    {"toolbar", "document-save-as.png", 48, 48},
    {"toolbar", "media-playback-start-7.png", 32, 32},
    {"toolbar", "media-playback-stop-7.png", 32, 32},
    {"toolbar", "media-record.png", 32, 32},
    {"toolbar", "Harmorel.png", 320, 100},
    {"desktop", "harmorel.png", 128, 128},
};

// Desktop pictures lie directly in the desktop folder, and the rest in a subfolder of the drawer;
// for example, {"toolbar", "Harmorel.png"} gives <drawer>/toolbar/Harmorel.png.
std::string PathOf(const PictureCase& picture)
{
    const std::string folder = picture.folder == std::string("desktop")
                                   ? harmorel::test::DesktopFolder().string()
                                   : (harmorel::test::Drawer() / picture.folder).string();
    return folder + "/" + picture.file;
}

class Pictures : public testing::TestWithParam<PictureCase> {};

TEST_P(Pictures, LoadWithTheirSizeAndShowAShape)
{
    ASSERT_FALSE(harmorel::test::Drawer().empty()) << "HARMOREL_DRAWER is not set";
    const PictureCase& picture = GetParam();
    // cairo reports a missing or unreadable file through the surface's status, which the next line
    // checks.
    cairo_surface_t* image = cairo_image_surface_create_from_png(PathOf(picture).c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << PathOf(picture);
    // The pixels are read straight from memory below, so pending drawing is flushed first.
    cairo_surface_flush(image);
    EXPECT_EQ(cairo_image_surface_get_width(image), picture.width) << picture.file;
    EXPECT_EQ(cairo_image_surface_get_height(image), picture.height) << picture.file;

    // The sizes are read again from the surface, so the scan stays inside the real image even when
    // the size checks above failed.
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::set<std::uint32_t> colours;
    long covered = 0, partly = 0;
    for (int y = 0; y < height && data; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel;
            // An ARGB32 pixel is one native-order 32-bit word with alpha in the top byte; memcpy
            // reads it without assuming alignment.
            std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
            const std::uint32_t alpha = pixel >> 24;
            covered += alpha > 0;
            // Only antialiased edges give alpha strictly between 0 and 255.
            partly += alpha > 0 && alpha < 255;
            colours.insert(pixel);
        }
    }
    // For a 48 x 48 picture, area is 2304, so more than 576 pixels must be visible.
    const long area = long(width) * height;
    EXPECT_GT(covered, area / 4) << picture.file << ": mostly empty";
    EXPECT_GT(partly, 0) << picture.file << ": edges not antialiased";
    // Each distinct 32-bit value counts, alpha included, so shading across an edge adds colours.
    EXPECT_GE(colours.size(), 32u) << picture.file << ": too few colours for shading";
    cairo_surface_destroy(image);
}

INSTANTIATE_TEST_SUITE_P(Drawer, Pictures, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             // For example, "toolbar" and "folder-sound.png" become
                             // toolbar_folder_sound_png, since test names take only letters,
                             // digits and underscores.
                             std::string name =
                                 std::string(info.param.folder) + "_" + info.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
