// The recipes of the eight default sounds. Each returns the raw signal; the writer sets
// the level and fades the ends.
#pragma once

#include "signal.h"

namespace harmorel::sounds {

Stereo ChordStab();     // "Akkord 09"
Stereo ElectricPiano(); // "Fx 03", the piano's source: a clear pitch, A3
Stereo LaserSweep();    // "Fx 09"
Stereo ElectroHit();    // "Elektro 09"
Stereo CanHit();        // "Dose 1"
Stereo FlangedNoise();  // "Flanged 5"
Stereo SnareHit();      // "Hit 09"
Stereo CopperCymbal();  // "Kupfer 1"

} // namespace harmorel::sounds
