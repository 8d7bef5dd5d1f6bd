// What the loader's two routes share.
#pragma once

#include "soundloader.h"

namespace soundloader {

// The bytes of `frames` frames, in 64 bits; SOUNDLOAD_TOO_LARGE beyond the limit.
bool BytesFit(UQUAD frames, ULONG bits, ULONG channels, ULONG* bytes);

// A cleared buffer of `size` bytes from the pool, or from the framework without one.
UBYTE* TakeBuffer(APTR pool, ULONG size);
void GiveBuffer(APTR pool, UBYTE* buffer, ULONG size);

// A bounded copy of a format name.
void SetName(LoadedSound& sound, CONST_STRPTR name);

// The Ogg route.
SoundLoadResult LoadOgg(CONST_STRPTR path, const SoundLoadRules& rules, APTR pool,
                        LoadedSound* sound, const SoundLoadProgress* progress);

} // namespace soundloader
