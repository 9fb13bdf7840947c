#include "tests/artwork/png_decode.h"

#include <png.h>

#include <cstring>

#include "resources/png_resources.h"

namespace artwork {

Image loadPicture(int id)
{
    Image out;
    const tessarel::resources::Blob blob = tessarel::resources::findPng(id);
    if (blob.data == nullptr || blob.size < 33)
        return out;
    // The IHDR chunk sits at a fixed place: bit depth at byte 24, colour type at 25.
    const bool rgba8 = std::memcmp(blob.data + 12, "IHDR", 4) == 0 && blob.data[24] == 8 && blob.data[25] == 6;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, blob.data, blob.size))
        return out;
    image.format = PNG_FORMAT_RGBA;
    std::vector<Rgba> pixels(static_cast<std::size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba8 = rgba8;
    out.pixels = std::move(pixels);
    return out;
}

Image loadPicture(int id, Scale scale)
{
    return loadPicture(tessarel::resources::scaledPngId(id, scale.step));
}

} // namespace artwork
