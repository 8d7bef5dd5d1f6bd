// The 3-minute MP3 the loading benchmarks decode: the one scripts/bench.sh made for
// its whole-process rows (HARMOREL_BENCH_MP3), so that every row of the table loads
// the same file; else one made the same way here: a chord and some noise, 44.1 kHz
// stereo, encoded by lame at 128 kbit/s.
#pragma once

#include <cstdlib>
#include <string>

// The file's path; empty when it cannot be made (sox or lame missing).
inline std::string BenchMp3(const std::string& folder)
{
    if (const char* given = std::getenv("HARMOREL_BENCH_MP3"); given != nullptr && *given != '\0') {
        return given;
    }
    const std::string tone = folder + "/tone.wav";
    const std::string noise = folder + "/noise.wav";
    const std::string mixed = folder + "/tone-noise.wav";
    const std::string mp3 = folder + "/three-minutes.mp3";
    const std::string command =
        "sox -n -r 44100 -c 2 -b 16 '" + tone + "' synth 180 sine 440 sine 554 gain -6 && " +
        "sox -n -r 44100 -c 2 -b 16 '" + noise + "' synth 180 whitenoise gain -20 && " +
        "sox -m '" + tone + "' '" + noise + "' '" + mixed + "' && lame --quiet -b 128 '" + mixed +
        "' '" + mp3 + "' && rm -f '" + tone + "' '" + noise + "' '" + mixed + "'";
    return std::system(command.c_str()) == 0 ? mp3 : "";
}
