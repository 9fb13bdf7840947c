#pragma once
// The pictures of the editor window are PNG files stored in the library and
// found by resource number: 128..143 and 145 for the window at its own size,
// and the same pictures drawn for the larger scales under numbers of their
// own, number + 1000 at 1.5 and number + 2000 at 2 device pixels per window
// pixel (Windows resources of type "PNG" with those numbers).
#include <cstddef>

namespace tessarel::resources {

struct Blob {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The bytes of PNG resource `id`, or an empty blob when there is none.
Blob findPng(int id);

// The resource number of picture `id` drawn for scale step `step`
// (0: 1x, 1: 1.5x, 2: 2x).
constexpr int scaledPngId(int id, int step)
{
    return id + 1000 * step;
}
static_assert(scaledPngId(128, 1) == 1128 && scaledPngId(145, 2) == 2145);

// The long film strips (the knobs, the shape preview) are stored for the
// larger scales one frame per resource instead, so that a window decodes
// only the frames it shows: frame `frame` (below 100) of picture `id`.
constexpr int scaledPngFrameId(int id, int step, int frame)
{
    return 10000 * step + 100 * (id - 128) + frame;
}
static_assert(scaledPngFrameId(133, 2, 54) == 20554 && scaledPngFrameId(142, 1, 98) == 11498);

} // namespace tessarel::resources
