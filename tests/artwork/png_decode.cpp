/*
 * Turns an embedded PNG, looked up by resource number, into an Image of 8-bit RGBA pixels through
 * libpng's simplified API. The scaled overload first tries one whole resource for the scale and,
 * when that fails above step 0, loads numbered frames until one is missing and joins them into one
 * strip. A failure gives an Image of width 0, which stands in for an error code.
 */
#include "tests/artwork/png_decode.h"

#include <png.h>

#include <cstring>

#include "resources/png_resources.h"

namespace artwork {

Image loadPicture(int id)
{
    Image out;
    const tessarel::resources::Blob blob = tessarel::resources::findPng(id);
    // A PNG's 8-byte signature and 25-byte IHDR chunk make 33 bytes, so the reads up to byte 25
    // stay inside the blob.
    if (blob.data == nullptr || blob.size < 33)
        return out;
    // The IHDR chunk sits at a fixed place: bit depth at byte 24, colour type at 25.
    const bool rgba8 = std::memcmp(blob.data + 12, "IHDR", 4) == 0 && blob.data[24] == 8 && blob.data[25] == 6;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, blob.data, blob.size))
        return out;
    // libpng converts the stored format to RGBA here, so the decoded pixels can't tell what it
    // was; that is why rgba8 comes from the header bytes.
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

Image loadPicture(int id, Scale scale, int* frames)
{
    if (frames != nullptr)
        *frames = 1;
    Image whole = loadPicture(tessarel::resources::scaledPngId(id, scale.step));
    if (whole.width > 0 || scale.step == 0)
        return whole;
    std::vector<Image> parts;
    for (int k = 0; k < 100; ++k) {
        Image part = loadPicture(tessarel::resources::scaledPngFrameId(id, scale.step, k));
        if (part.width == 0)
            break;
        if (!parts.empty() && (part.width != parts[0].width || part.height != parts[0].height))
            return {};
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        return {};
    if (frames != nullptr)
        *frames = static_cast<int>(parts.size());
    const Image base = loadPicture(id);
    // At step 1 a base 72 high gives px(72) = 108, so frames 108 high go side by side, while
    // frames 81 high of a base 5346 high are stacked.
    const bool sideBySide = parts[0].height == scale.px(base.height);
    Image out;
    out.width = sideBySide ? parts[0].width * static_cast<int>(parts.size()) : parts[0].width;
    out.height = sideBySide ? parts[0].height : parts[0].height * static_cast<int>(parts.size());
    out.rgba8 = true;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        out.rgba8 = out.rgba8 && parts[k].rgba8;
        for (int y = 0; y < parts[k].height; ++y)
            for (int x = 0; x < parts[k].width; ++x) {
                const int ox = sideBySide ? static_cast<int>(k) * parts[k].width : 0;
                const int oy = sideBySide ? 0 : static_cast<int>(k) * parts[k].height;
                out.pixels[static_cast<std::size_t>(oy + y) * out.width + ox + x] = parts[k].at(x, y);
            }
    }
    return out;
}

} // namespace artwork
