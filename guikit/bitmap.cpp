#include "guikit/bitmap.h"

#include "guikit/png_codec.h"
#include "guikit/resource_loader.h"

CBitmap::CBitmap(int32_t id) : resourceId(id)
{
    const tessarel::gui::ResourceBytes bytes = tessarel::gui::findPngResource(id);
    adopt(bytes.data, bytes.size);
}

CBitmap::CBitmap(const unsigned char* pngData, std::size_t size)
{
    adopt(pngData, size);
}

CBitmap::CBitmap(int32_t w, int32_t h, const uint32_t* argbPixels)
{
    if (w <= 0 || h <= 0 || argbPixels == nullptr)
        return;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    pixels.assign(argbPixels, argbPixels + count);
    opaque = true;
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        if (a == 255u)
            continue;
        opaque = false;
        auto scale = [a](uint32_t c) {
            const uint32_t t = c * a + 128u;
            return (t + (t >> 8)) >> 8;
        };
        p = (a << 24) | (scale((p >> 16) & 0xFFu) << 16) | (scale((p >> 8) & 0xFFu) << 8) |
            scale(p & 0xFFu);
    }
    width = w;
    height = h;
}

void CBitmap::adopt(const unsigned char* data, std::size_t size)
{
    tessarel::gui::DecodedImage image;
    if (!tessarel::gui::decodePng(data, size, image))
        return;
    pixels = std::move(image.pixels);
    width = image.width;
    height = image.height;
    opaque = image.opaque;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& source) const
{
    if (context != nullptr && isLoaded())
        context->blendImage(view(), rect, source);
}

uint32_t CBitmap::getPixel(CCoord x, CCoord y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0u;
    const uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
    const uint32_t a = p >> 24;
    if (a == 0u || a == 255u)
        return p;
    auto unscale = [a](uint32_t c) { return (c * 255u + a / 2u) / a; };
    return (a << 24) | (unscale((p >> 16) & 0xFFu) << 16) | (unscale((p >> 8) & 0xFFu) << 8) |
           unscale(p & 0xFFu);
}
