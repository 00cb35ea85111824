// --record: a lossless video of the run with its sound, made by ffmpeg.
//
// ffmpeg is started without a shell (posix_spawnp, arguments as an array)
// and fed two pipes: raw 32-bit RGB frames on fd 3, the AdLib's raw 16-bit
// PCM at 49,716 Hz on fd 4. It writes FFV1 video and FLAC sound in
// Matroska, at the adapter's refresh rate as an exact fraction, with a 4:3
// display aspect whatever the adapter's dot count. The run goes as fast as
// the host allows; one video frame is written per retrace, and the sound is
// cut or padded at the end to the video's length exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/contract/capture_report.h"
#include "host/contract/frontend.h"
#include "host/options/options.h"

namespace host {

struct Rational {
    uint64_t num = 0, den = 1;
    friend bool operator==(const Rational&, const Rational&) = default;
};

// The fraction with denominator at most `maxDen` nearest to `value`, e.g.
// 70.0863... -> 283220/4041 (a refresh rate from the adapter's crystal and
// its dots per frame).
Rational nearestFraction(double value, uint64_t maxDen = 100000);

// The arguments ffmpeg is started with (argv[0] included).
std::vector<std::string> ffmpegArguments(const std::string& output, int width, int height, Rational rate,
                                         uint32_t sampleRateHz);

// The output as ffmpeg is to take it: a local file, by its absolute path
// behind "file:", so that no name is taken for a protocol, a URL or an option.
std::string ffmpegOutputFile(const std::string& path);

// Samples in `frames` frames at `rate`, rounded to the nearest.
uint64_t samplesForFrames(uint64_t frames, Rational rate, uint32_t sampleRateHz);

// A lossless video with sound through ffmpeg, unpaced; progress goes to
// `err`, a recording that fails to `report` (and the run ends).
std::unique_ptr<FrontEnd> makeRecordFrontEnd(const Options& options, std::FILE* err, CaptureReport& report);

}  // namespace host
