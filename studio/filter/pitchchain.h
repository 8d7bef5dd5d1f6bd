// One SoX effects chain from the temporary file "t:1.aiff" to "t:2.aiff": the input,
// a neutral volume, the caller's effect with its options, a high-quality resampling to
// 44100 Hz and two channels. It runs to its end in the caller's task.
#pragma once

#include <exec/types.h>

constexpr CONST_STRPTR kTempAiffOut = "t:2.aiff";

// 1 when the chain flowed to its end, else 0. Both files are read and written as
// 44100 Hz stereo 16-bit. An effect that cannot be made or refuses its options is left
// out of the chain; a file that does not open stops it with nothing written.
LONG PitchChain(CONST_STRPTR effectName, CONST_STRPTR option1, CONST_STRPTR option2,
                CONST_STRPTR option3, CONST_STRPTR option4, LONG optionCount);
