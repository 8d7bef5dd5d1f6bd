// A track mixer rig made and taken down again, as a studio's tests and a studio that
// starts again in the same process do: the class libraries it opened stay loaded when
// their last object goes, and with them the system libraries only they use (cairo and
// pixman, for the clips' drawing). Unloaded, those would lose what they keep for the
// whole process and build it anew, never freed, at each load: some 15 to 25 KB a cycle.
#include "fxforge_rig.h"

#include <climits>
#include <dlfcn.h>
#include <dos/dos.h>
#include <gtest/gtest.h>
#include <muimaster/classlibrary.h>
#include <string>

namespace {

// Whether the dynamic linker has the file loaded (a path, or a library's soname).
bool Mapped(const char* file)
{
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

std::string InDrawer(const char* fileName)
{
    char path[PATH_MAX];
    const std::string amigaPath = std::string("PROGDIR:mui/") + fileName;
    return ResolvePath(amigaPath.c_str(), path, sizeof(path)) ? path : std::string();
}

void MixerWithAClip()
{
    fxtest::MixerRig rig;
    const std::vector<UBYTE> pcm = fxtest::PatternPcm(4410, 2);
    fxtest::AddClip(rig.lanes[0], fxtest::NewClip(rig.mixer, rig.lanes[0], pcm, 44100, 2));
    rig.Serve(1);
}

TEST(FxforgeClassLibraries, StayLoadedWithWhatTheyUseWhenTheirLastObjectGoes)
{
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        MixerWithAClip();
        for (const char* library : {"fxforge.mcc", "player.mcc", "sound.mcc", "Lamp.mcc"}) {
            EXPECT_FALSE(ClassLibraryLoaded(library)) << library << " is still open";
            const std::string path = InDrawer(library);
            ASSERT_FALSE(path.empty()) << library;
            EXPECT_TRUE(Mapped(path.c_str())) << library << " was unloaded";
        }
        EXPECT_TRUE(Mapped("libcairo.so.2")) << "unloaded with sound.mcc";
        EXPECT_TRUE(Mapped("libpixman-1.so.0")) << "unloaded with sound.mcc";
    }
}

} // namespace
