#include "guikit/bitmap.h"

#include "guikit/picture_cache.h"
#include "guikit/resource_loader.h"
#include "resources/png_resources.h"

using tessarel::gui::DecodedImage;
using tessarel::gui::UiScale;

namespace {

// The size in a PNG's header (signature, then IHDR with width and height as
// big-endian words), without decoding it; false for anything else.
bool pngHeaderSize(const tessarel::gui::ResourceBytes& bytes, CCoord& w, CCoord& h)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (bytes.data == nullptr || bytes.size < 33)
        return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (bytes.data[i] != signature[i] || bytes.data[8 + i] != ihdr[i])
            return false;
    auto word = [&](std::size_t at) {
        return (uint32_t{bytes.data[at]} << 24) | (uint32_t{bytes.data[at + 1]} << 16) |
               (uint32_t{bytes.data[at + 2]} << 8) | uint32_t{bytes.data[at + 3]};
    };
    const uint32_t pw = word(16), ph = word(20);
    constexpr uint32_t kMaxSide = 16384; // as the decoder
    if (pw == 0 || ph == 0 || pw > kMaxSide || ph > kMaxSide)
        return false;
    w = static_cast<CCoord>(pw);
    h = static_cast<CCoord>(ph);
    return true;
}

// Scale-1 pixels enlarged to `scale`: every device pixel takes the logical
// pixel it belongs to.
std::shared_ptr<const DecodedImage> enlarge(const DecodedImage& one, UiScale scale)
{
    auto out = std::make_shared<DecodedImage>();
    out->width = scale.toDevice(one.width);
    out->height = scale.toDevice(one.height);
    out->opaque = one.opaque;
    out->pixels.resize(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height));
    for (int32_t y = 0; y < out->height; ++y) {
        const uint32_t* src = one.pixels.data() + static_cast<std::size_t>(scale.toLogical(y)) * one.width;
        uint32_t* dst = out->pixels.data() + static_cast<std::size_t>(y) * out->width;
        for (int32_t x = 0; x < out->width; ++x)
            dst[x] = src[scale.toLogical(x)];
    }
    return out;
}

} // namespace

CBitmap::CBitmap(int32_t id) : resourceId(id)
{
    CCoord w = 0, h = 0;
    if (pngHeaderSize(tessarel::gui::findPngResource(id), w, h)) {
        width = w;
        height = h;
    }
}

CBitmap::CBitmap(const unsigned char* pngData, std::size_t size)
{
    adopt(pngData, size);
}

CBitmap::CBitmap(int32_t w, int32_t h, const uint32_t* argbPixels)
{
    sets[0].tried = true;
    sets[0].own = true;
    if (w <= 0 || h <= 0 || argbPixels == nullptr)
        return;
    auto image = std::make_shared<DecodedImage>();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    image->pixels.assign(argbPixels, argbPixels + count);
    image->opaque = true;
    for (uint32_t& p : image->pixels) {
        const uint32_t a = p >> 24;
        if (a == 255u)
            continue;
        image->opaque = false;
        auto scale = [a](uint32_t c) {
            const uint32_t t = c * a + 128u;
            return (t + (t >> 8)) >> 8;
        };
        p = (a << 24) | (scale((p >> 16) & 0xFFu) << 16) | (scale((p >> 8) & 0xFFu) << 8) |
            scale(p & 0xFFu);
    }
    image->width = w;
    image->height = h;
    sets[0].image = std::move(image);
    width = w;
    height = h;
}

void CBitmap::adopt(const unsigned char* data, std::size_t size)
{
    sets[0].tried = true;
    sets[0].own = true;
    auto image = std::make_shared<DecodedImage>();
    if (!tessarel::gui::decodePng(data, size, *image))
        return;
    width = image->width;
    height = image->height;
    sets[0].image = std::move(image);
}

const DecodedImage* CBitmap::pixelsFor(UiScale scale) const
{
    if (!isLoaded())
        return nullptr;
    PixelSet& set = sets[static_cast<std::size_t>(scale.step())];
    if (!set.tried) {
        set.tried = true;
        if (scale.isOne()) {
            set.image = tessarel::gui::loadPicture(resourceId);
            if (set.image && (set.image->width != width || set.image->height != height))
                set.image.reset();
            set.own = set.image != nullptr;
        } else {
            if (resourceId != 0) {
                set.image = tessarel::gui::loadPicture(tessarel::resources::scaledPngId(resourceId, scale.step()));
                if (set.image &&
                    (set.image->width != scale.toDevice(width) || set.image->height != scale.toDevice(height)))
                    set.image.reset();
            }
            set.own = set.image != nullptr;
            if (!set.image) {
                if (const DecodedImage* one = pixelsFor(UiScale()))
                    set.image = enlarge(*one, scale);
            }
        }
    }
    return set.image.get();
}

ImageView CBitmap::view(UiScale scale) const
{
    const DecodedImage* image = pixelsFor(scale);
    if (image == nullptr)
        return {};
    return {image->pixels.data(), image->width, image->height, image->opaque};
}

bool CBitmap::hasOwnPixels(UiScale scale) const
{
    return pixelsFor(scale) != nullptr && sets[static_cast<std::size_t>(scale.step())].own;
}

bool CBitmap::isOpaque() const
{
    const DecodedImage* image = pixelsFor(UiScale());
    return image != nullptr && image->opaque;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& source) const
{
    if (context != nullptr && isLoaded())
        context->blendImage(view(context->getScale()), rect, source);
}

uint32_t CBitmap::getPixel(CCoord x, CCoord y, UiScale scale) const
{
    const DecodedImage* image = pixelsFor(scale);
    if (image == nullptr || x < 0 || y < 0 || x >= image->width || y >= image->height)
        return 0u;
    const uint32_t p = image->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width) + x];
    const uint32_t a = p >> 24;
    if (a == 0u || a == 255u)
        return p;
    auto unscale = [a](uint32_t c) { return (c * 255u + a / 2u) / a; };
    return (a << 24) | (unscale((p >> 16) & 0xFFu) << 16) | (unscale((p >> 8) & 0xFFu) << 8) |
           unscale(p & 0xFFu);
}
