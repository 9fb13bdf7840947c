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

} // namespace artwork
