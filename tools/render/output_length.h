#pragma once
// How long a render each output format can hold with a correct header.
// WAV and AIFF count their bytes in 32 bits (4 GiB), FLAC its frames in
// 36; RF64, Wave64, CAF and the compressed streams have no limit that a
// render can reach. A render that would pass WAV's limit is written as
// RF64, the 64-bit form of WAV that other programs read in its place.
#include <cstdint>
#include <string>

namespace tessarel::render {

constexpr int64_t kUnlimitedFrames = -1;

// The most stereo frames a file of `format` (major | subtype) holds, or
// kUnlimitedFrames.
int64_t maxFramesOf(int format);

// The format to write a render of `frames` frames in (-1: not known until
// the end, as for a stream): `format` when it holds them, RF64 in place of a
// WAV that would not or whose length is not known (libsndfile keeps such a
// file plain WAV when it ends up small enough). Throws UsageError, naming
// formats that do, when no form of `format` holds them; `path` is OUT.
int formatForLength(int format, int64_t frames, double sampleRate, const std::string& path);

} // namespace tessarel::render
