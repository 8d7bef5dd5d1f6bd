/*
 * Writes test sound files through libsndfile. On failure each writer reports a non-fatal gtest
 * failure naming the file and libsndfile's reason, then returns false. WritePcmFile first turns
 * big-endian studio PCM into host-order samples and then calls WriteSoundFile.
 */
#include "sound_file.h"

#include "pcm.h"

#include <gtest/gtest.h>

namespace testsupport {

bool WriteSoundFile(const std::string& path, const std::vector<std::int16_t>& samples, int rate,
                    int channels, int format, const std::vector<int>& channelMap)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot write the sound file " << path << ": " << sf_strerror(nullptr);
        return false;
    }
    // Scales short samples so that a float file gets full scale 1.0 rather than raw integer
    // values.
    sf_command(file, SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
    // The channel map is set only when one is given, and its size is passed in bytes. If it is
    // refused, the file is closed before returning.
    if (!channelMap.empty() &&
        sf_command(file, SFC_SET_CHANNEL_MAP_INFO, const_cast<int*>(channelMap.data()),
                   static_cast<int>(channelMap.size() * sizeof(int))) != SF_TRUE) {
        ADD_FAILURE() << "cannot give " << path << " its channel map: " << sf_strerror(file);
        sf_close(file);
        return false;
    }
    // Frames are samples divided by channels, so a partial trailing frame is dropped.
    const auto frames = static_cast<sf_count_t>(samples.size() / std::size_t(channels));
    const sf_count_t written = sf_writef_short(file, samples.data(), frames);
    // The error text is taken before sf_close, because the handle cannot be queried afterwards.
    const std::string error = sf_strerror(file);
    if (sf_close(file) != 0 || written != frames) {
        ADD_FAILURE() << "cannot write the sound file " << path << " whole (" << written << " of "
                      << frames << " frames): " << error;
        return false;
    }
    return true;
}

bool WritePcmFile(const std::string& path, const std::vector<UBYTE>& pcm, int rate, int channels,
                  int format)
{
    return WriteSoundFile(path, HostSamples(pcm), rate, channels, format);
}

} // namespace testsupport
