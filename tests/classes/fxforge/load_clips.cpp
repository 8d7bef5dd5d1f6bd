// Loads one sound file into eight clips of a track mixer in a window of its own, as the
// "Add" button does, and prints what the track holds: the whole-process figure of the
// benchmark table (scripts/bench.sh), start-up and all.
#include "fxforge_rig.h"

#include <classes/sound/sound.h>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    fxtest::MixerRig rig(true);
    rig.TrackOn(0);
    // A running studio has the clip class and what it draws with loaded already: a
    // clip made and gone before the load counts them in the idle run as well, so
    // that the difference of the two is what the load itself takes.
    MUI_DisposeObject(fxtest::NewClip(rig.mixer, rig.lanes[0], fxtest::PatternPcm(1, 2), 44100, 2));
    fxtest::ExpectRequests();
    DoMethod(rig.mixer, MUIM_Fxforge_Load, argv[1]);
    const std::vector<Object*> clips = fxtest::Clips(rig.lanes[0]);
    std::size_t bytes = 0;
    for (Object* clip : clips) {
        bytes += fxtest::Attr(clip, MUIA_Sound_Length);
    }
    std::printf("%zu clips, %zu bytes\n", clips.size(), bytes);
    return clips.size() == 8 ? 0 : 1;
}
