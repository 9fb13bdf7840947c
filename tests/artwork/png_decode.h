#pragma once
// Decodes one embedded picture into 8-bit RGBA for the artwork checks.
#include <cstdint>
#include <vector>

namespace artwork {

struct Rgba {
    std::uint8_t r, g, b, a;
};

struct Image {
    int width = 0;
    int height = 0;
    bool rgba8 = false; // stored as 8-bit RGBA (PNG colour type 6, depth 8)
    std::vector<Rgba> pixels;

    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The picture with resource number `id`; width 0 when it is missing or broken.
Image loadPicture(int id);

// The scales the pictures are drawn for: 1, 1.5 and 2 device pixels per
// window pixel. px maps a window coordinate to its device pixel edge (halves
// rounded up), as the editor does.
struct Scale {
    int step; // 0, 1, 2
    int px(int logical) const { return (logical * (2 + step) + 1) / 2; }
    double factor() const { return (2 + step) / 2.0; }
};
constexpr Scale kScales[] = {{0}, {1}, {2}};

// Picture `id` as drawn for `scale`: its own resource, or for a long film
// strip its frames' resources put together (side by side when each frame is
// as high as the picture, else one above the other); `frames` tells how
// many resources it came from.
Image loadPicture(int id, Scale scale, int* frames = nullptr);

} // namespace artwork
