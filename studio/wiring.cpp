// The engine objects' partners, handed over once App exists, and the lamp that tells
// the track mixer that playback ended. Both grow with the engine objects' classes.
#include "studio.h"

void InstallLampNotification(Studio& s) {}

void WireEngineObjects(Studio& s) {}
