/*
 * Repeats the host's stream callback until the whole buffer has moved.
 */
#include "plugin/clap/state_stream.h"

namespace tessarel::clap {

bool writeAll(const clap::OutputStream& stream, const void* data, std::size_t size)
{
    if (stream.write == nullptr)
        return false;
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const int64_t n = stream.write(&stream, p, size);
        // A count above what was left would wrap `size` round and carry `p` past the buffer: with
        // 10 bytes left, 4 leaves 6, but 11 fails.
        if (n <= 0 || static_cast<uint64_t>(n) > size)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// After false, `data` may already hold the pieces read before the failure.
bool readAll(const clap::InputStream& stream, void* data, std::size_t size)
{
    if (stream.read == nullptr)
        return false;
    auto* p = static_cast<unsigned char*>(data);
    while (size > 0) {
        const int64_t n = stream.read(&stream, p, size);
        if (n <= 0 || static_cast<uint64_t>(n) > size)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace tessarel::clap
