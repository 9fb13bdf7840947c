/*
 * Loops over the host stream's read and write until the whole size is moved, since one call may
 * move fewer bytes than asked. Both loops advance by the count the stream reports, and stop on an
 * error, on no progress or on an impossible count.
 */
#include "plugin/vst3/stream_io.h"

#include <algorithm>
#include <cstdint>

namespace tessarel::vst3 {

namespace {

// Pieces no larger than an int32 counts.
constexpr std::size_t kLargestPiece = 1u << 30;

} // namespace

bool writeAll(IBStream* stream, const void* data, std::size_t size)
{
    if (stream == nullptr)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const auto ask = static_cast<int32_t>(std::min(size, kLargestPiece));
        int32_t put = 0;
        // A count above the request would run the pointer past the data and wrap the unsigned
        // size. The cast is needed because write takes a non-const buffer.
        if (stream->write(const_cast<unsigned char*>(p), ask, &put) != kResultOk || put <= 0 || put > ask)
            return false;
        p += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

std::size_t readUpTo(IBStream* stream, void* data, std::size_t size)
{
    if (stream == nullptr)
        return 0;
    auto* p = static_cast<unsigned char*>(data);
    std::size_t got = 0;
    while (got < size) {
        const auto ask = static_cast<int32_t>(std::min(size - got, kLargestPiece));
        int32_t n = 0;
        // The bytes that arrived earlier still count, so callers compare the result with the size
        // they need.
        if (stream->read(p + got, ask, &n) != kResultOk || n <= 0 || n > ask)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace tessarel::vst3
