#pragma once
// PNG decoding for the window's pictures and encoding for screenshots.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarel::gui {

struct DecodedImage {
    std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB, rows top to bottom
    int32_t width = 0;
    int32_t height = 0;
    bool opaque = false; // every alpha is 255
};

// Decodes any PNG (palette, grey, 16-bit and interlaced included). Answers
// false, with `out` empty, for bytes that are not a valid PNG or an image
// larger than 16384 pixels in either direction.
bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& out);

// Encodes 0xAARRGGBB pixels (not premultiplied; stride in pixels) as an
// 8-bit RGBA PNG.
bool encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
               std::vector<unsigned char>& out);
bool writePngFile(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                  int32_t stride);

} // namespace tessarel::gui
