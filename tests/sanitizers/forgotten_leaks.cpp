// A program that forgets memory of its own inside two libraries the leak suppressions
// (lsan.supp) name: a cairo surface never destroyed and a Vorbis info never cleared. Run
// in the AddressSanitizer build, LeakSanitizer must report both (expect_leaks.cmake checks
// it): a suppression that hid them would hide such a fault of the program as well.
#include <cairo.h>
#include <vorbis/codec.h>

namespace {

constexpr int kSide = 4;

// Each in a function of its own, kept out of line, so that the report names it.
__attribute__((noinline)) void ForgetCairoSurface()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    static_cast<void>(surface); // no cairo_surface_destroy
}

__attribute__((noinline)) void ForgetVorbisInfo()
{
    // The holder is freed without vorbis_info_clear, so nothing reaches what
    // vorbis_info_init set up any longer.
    auto* info = new vorbis_info;
    vorbis_info_init(info);
    delete info;
}

} // namespace

int main()
{
    ForgetCairoSurface();
    ForgetVorbisInfo();
    return 0;
}
