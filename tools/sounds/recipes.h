// The recipes of the eight default sounds. Each returns the raw signal; the writer sets
// the level and fades the ends.
#pragma once

#include "signal.h"

namespace harmorel::sounds {

Stereo chordStab();     // "Akkord 09"
Stereo electricPiano(); // "Fx 03", the piano's source: a clear pitch, A3
Stereo laserSweep();    // "Fx 09"
Stereo electroHit();    // "Elektro 09"
Stereo canHit();        // "Dose 1"
Stereo flangedNoise();  // "Flanged 5"
Stereo snareHit();      // "Hit 09"
Stereo copperCymbal();  // "Kupfer 1"

} // namespace harmorel::sounds
