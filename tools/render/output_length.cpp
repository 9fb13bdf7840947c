#include "tools/render/output_length.h"

#include <sndfile.h>

#include <cstdio>

#include "tools/render/audio_source.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

// A 32-bit size field counts the header chunks too; this leaves more room
// than libsndfile's headers take.
constexpr int64_t kHeaderAllowance = 4096;
constexpr int64_t kMax32BitBytes = 0xFFFFFFFFLL - kHeaderAllowance;
constexpr int64_t kMaxFlacFrames = (int64_t{1} << 36) - 1;

int64_t bytesPerFrame(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 2;
    case SF_FORMAT_PCM_16: return 4;
    case SF_FORMAT_PCM_24: return 6;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 8;
    case SF_FORMAT_DOUBLE: return 16;
    default: return 16; // not written to WAV or AIFF by this program; the largest keeps the limit safe
    }
}

std::string gigabytes(int64_t frames, int format)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB",
                  static_cast<double>(frames) * static_cast<double>(bytesPerFrame(format & SF_FORMAT_SUBMASK)) / 1e9);
    return text;
}

} // namespace

int64_t maxFramesOf(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_AIFF: return kMax32BitBytes / bytesPerFrame(format & SF_FORMAT_SUBMASK);
    case SF_FORMAT_FLAC: return kMaxFlacFrames;
    default: return kUnlimitedFrames;
    }
}

int formatForLength(int format, int64_t frames, double sampleRate, const std::string& path)
{
    const int64_t limit = maxFramesOf(format);
    const int major = format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV && (frames < 0 || frames > limit))
        return SF_FORMAT_RF64 | (format & SF_FORMAT_SUBMASK);
    if (limit == kUnlimitedFrames || frames <= limit)
        return format; // an unknown length is held to the limit while writing
    const std::string length = durationText(frames, sampleRate);
    if (major == SF_FORMAT_AIFF)
        throw UsageError("AIFF files hold at most 4 GiB of samples and " + path + " would need " +
                         gigabytes(frames, format) + " (" + length + "); write .caf, .w64 or .flac instead");
    throw UsageError("FLAC files hold at most " + std::to_string(kMaxFlacFrames) + " frames and " + path +
                     " would need " + std::to_string(frames) + " (" + length + "); write .w64 or .caf instead");
}

} // namespace tessarel::render
