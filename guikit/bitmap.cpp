/*
 * Finds, decodes and caches a picture's pixels separately for each scale. A bitmap built from a
 * resource number reads just the PNG header up front, while one built from bytes or pixels fills
 * its scale-1 set at once. Drawing and queries go through pixelSet, which prepares a scale's set
 * on first use, and then through tile, which loads an image at most once. prepareScaled tries a
 * whole-picture resource, then one resource per frame, and last enlarges the scale-1 pixels. The
 * sets are mutable and have no lock, so even const calls change shared state and belong on one
 * thread.
 */
#include "guikit/bitmap.h"

#include <algorithm>
#include <cstring>

#include "guikit/picture_cache.h"
#include "guikit/resource_loader.h"
#include "resources/png_resources.h"

using tessarel::gui::DecodedImage;
using tessarel::gui::UiScale;

namespace {

constexpr int32_t kMaxFrames = 100; // frame numbers of a strip's resources

// The size in a PNG's header (signature, then IHDR with width and height as
// big-endian words), without decoding it; false for anything else.
bool pngHeaderSize(const tessarel::gui::ResourceBytes& bytes, CCoord& w, CCoord& h)
{
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char ihdr[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // 33 bytes are the 8-byte signature plus a complete IHDR chunk: length 4, type 4, data 13,
    // checksum 4. The reads below end at byte 23, so this test covers them.
    if (bytes.data == nullptr || bytes.size < 33)
        return false;
    for (std::size_t i = 0; i < 8; ++i)
        if (bytes.data[i] != signature[i] || bytes.data[8 + i] != ihdr[i])
            return false;
    // Each byte is widened before the shift, so a top byte of 0x80 or more can't reach the sign
    // bit of an int. The bytes 00 00 01 2C give 256 + 44 = 300.
    auto word = [&](std::size_t at) {
        return (uint32_t{bytes.data[at]} << 24) | (uint32_t{bytes.data[at + 1]} << 16) |
               (uint32_t{bytes.data[at + 2]} << 8) | uint32_t{bytes.data[at + 3]};
    };
    const uint32_t pw = word(16), ph = word(20);
    constexpr uint32_t kMaxSide = 16384; // as the decoder
    // The upper limit also keeps the casts to CCoord lossless. On failure w and h keep what the
    // caller put there.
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
        // Source reads have no bounds check: they rely on toLogical turning every index below
        // toDevice(n) into one below n.
        const uint32_t* src = one.pixels.data() + static_cast<std::size_t>(scale.toLogical(y)) * one.width;
        uint32_t* dst = out->pixels.data() + static_cast<std::size_t>(y) * out->width;
        for (int32_t x = 0; x < out->width; ++x)
            dst[x] = src[scale.toLogical(x)];
    }
    return out;
}

ImageView viewOf(const DecodedImage* image)
{
    // A null image becomes a view with null pixels, which blendDeviceImage skips. Otherwise the
    // view only borrows the pixels, so the image must outlive it.
    if (image == nullptr)
        return {};
    return {image->pixels.data(), image->width, image->height, image->opaque};
}

} // namespace

CBitmap::CBitmap(int32_t id) : resourceId(id)
{
    CCoord w = 0, h = 0;
    // On failure the size stays 0, isLoaded answers false and draw returns early.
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
    if (w <= 0 || h <= 0 || argbPixels == nullptr) {
        giveScaleOne(nullptr);
        return;
    }
    auto image = std::make_shared<DecodedImage>();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The pixels are copied, so the caller's array is not needed after construction.
    image->pixels.assign(argbPixels, argbPixels + count);
    image->opaque = true;
    for (uint32_t& p : image->pixels) {
        const uint32_t a = p >> 24;
        if (a == 255u)
            continue;
        image->opaque = false;
        // Multiplies a channel by alpha / 255, rounded, without dividing. For c = 255 and a = 128,
        // t is 32640 + 128 = 32768, and (32768 + 128) >> 8 gives 128, so 0x80FF0000 is stored as
        // 0x80800000.
        auto scale = [a](uint32_t c) {
            const uint32_t t = c * a + 128u;
            return (t + (t >> 8)) >> 8;
        };
        p = (a << 24) | (scale((p >> 16) & 0xFFu) << 16) | (scale((p >> 8) & 0xFFu) << 8) |
            scale(p & 0xFFu);
    }
    image->width = w;
    image->height = h;
    width = w;
    height = h;
    giveScaleOne(std::move(image));
}

void CBitmap::adopt(const unsigned char* data, std::size_t size)
{
    auto image = std::make_shared<DecodedImage>();
    if (!tessarel::gui::decodePng(data, size, *image)) {
        giveScaleOne(nullptr);
        return;
    }
    // The size has to be set before giveScaleOne, which copies width and height into the tile
    // size.
    width = image->width;
    height = image->height;
    giveScaleOne(std::move(image));
}

void CBitmap::giveScaleOne(std::shared_ptr<const Image> image)
{
    PixelSet& set = sets[0];
    // ready keeps pixelSet from preparing this set again, and tileTried keeps tile from looking
    // for a resource that these pixels never had. With a null image the set holds one empty tile.
    set.ready = true;
    set.own = image != nullptr;
    set.tileWidth = width;
    set.tileHeight = height;
    set.tiles.assign(1, std::move(image));
    set.tileTried.assign(1, true);
}

CBitmap::PixelSet& CBitmap::pixelSet(UiScale scale) const
{
    PixelSet& set = sets[static_cast<std::size_t>(scale.step())];
    if (set.ready)
        return set;
    // Set before the work starts, so a scale that yields nothing is not prepared again on each
    // draw. prepareScaled calls back into pixelSet for scale 1, which is another element of the
    // fixed array, so the reference held here stays valid.
    set.ready = true;
    if (scale.isOne()) {
        // A resource's own pixels, decoded when first drawn.
        set.tileWidth = width;
        set.tileHeight = height;
        set.firstTileId = resourceId;
        set.tiles.assign(1, nullptr);
        set.tileTried.assign(1, false);
        set.own = isLoaded();
    } else {
        prepareScaled(set, scale);
    }
    return set;
}

void CBitmap::prepareScaled(PixelSet& set, UiScale scale) const
{
    const CCoord w = scale.toDevice(width), h = scale.toDevice(height);
    set.own = false;
    if (isLoaded() && resourceId != 0) {
        const int32_t step = scale.step();
        CCoord tw = 0, th = 0;
        // The header must match the scaled size exactly: a 100 x 40 picture at scale 1.5 needs 150
        // x 60. Nothing is decoded yet.
        if (pngHeaderSize(tessarel::gui::findPngResource(tessarel::resources::scaledPngId(resourceId, step)), tw, th) &&
            tw == w && th == h) {
            set.tileWidth = w;
            set.tileHeight = h;
            set.firstTileId = tessarel::resources::scaledPngId(resourceId, step);
            set.tiles.assign(1, nullptr);
            set.tileTried.assign(1, false);
            set.own = true;
            return;
        }
        const int32_t firstFrame = tessarel::resources::scaledPngFrameId(resourceId, step, 0);
        if (pngHeaderSize(tessarel::gui::findPngResource(firstFrame), tw, th)) {
            // Frames must fill the strip exactly along one axis and match it on the other. A 40 x
            // 800 strip at scale 2 is 80 x 1600, so an 80 x 80 frame gives 20 frames one above the
            // other. Only frame 0 is measured here; tile checks the size of each frame as it loads
            // it.
            const bool vertical = tw == w && th > 0 && h % th == 0;
            const bool horizontal = th == h && tw > 0 && w % tw == 0;
            const int32_t count = vertical ? h / th : horizontal ? w / tw : 0;
            if (count >= 1 && count <= kMaxFrames) {
                set.horizontal = horizontal && !vertical;
                set.tileWidth = tw;
                set.tileHeight = th;
                set.firstTileId = firstFrame;
                set.tiles.assign(static_cast<std::size_t>(count), nullptr);
                set.tileTried.assign(static_cast<std::size_t>(count), false);
                set.own = true;
                return;
            }
        }
    }
    // Nothing drawn for this scale: the scale-1 pixels, enlarged.
    set.tileWidth = w;
    set.tileHeight = h;
    set.firstTileId = 0;
    // Marks the tile as given, so tile returns it without trying to load resource 0. If the
    // scale-1 pixels can't be had either, it stays null and draws nothing.
    set.tileTried.assign(1, true);
    set.tiles.assign(1, nullptr);
    if (const Image* one = tile(pixelSet(UiScale()), 0))
        set.tiles[0] = enlarge(*one, scale);
}

const DecodedImage* CBitmap::tile(PixelSet& set, int32_t index) const
{
    // getPixel can pass an index past the last tile, which ends here as null.
    if (index < 0 || index >= static_cast<int32_t>(set.tiles.size()))
        return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (!set.tileTried[i]) {
        // Marked before loading, so a broken resource is tried once and not on every draw.
        set.tileTried[i] = true;
        std::shared_ptr<const Image> image = tessarel::gui::loadPicture(set.firstTileId + index);
        // An image of another size is dropped, because tileRect and the row copies in view take
        // the tile size to be the image size.
        if (image && image->width == set.tileWidth && image->height == set.tileHeight)
            set.tiles[i] = std::move(image);
    }
    return set.tiles[i].get();
}

CRect CBitmap::tileRect(const PixelSet& set, int32_t index) const
{
    const CCoord x = set.horizontal ? index * set.tileWidth : 0;
    const CCoord y = set.horizontal ? 0 : index * set.tileHeight;
    return CRect(x, y, x + set.tileWidth, y + set.tileHeight);
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& source) const
{
    if (context == nullptr || !isLoaded())
        return;
    const UiScale scale = context->getScale();
    PixelSet& set = pixelSet(scale);
    // The piece takes its size from the device destination alone. Scaling the source's far edge
    // separately could round to a size one pixel off.
    const CRect dest = scale.toDevice(rect);
    const CPoint from = scale.toDevice(source);
    // The part of the picture the piece covers, tile by tile (one tile for
    // every control's piece: each shows one frame).
    const CRect wanted(from.h, from.v, from.h + dest.width(), from.v + dest.height());
    const int32_t count = static_cast<int32_t>(set.tiles.size());
    // Skips straight to the tile holding the start of the piece: with tiles 80 high, a top of 250
    // starts at tile 3, which covers 240 to 320. A negative start is held at tile 0.
    const int32_t first = count == 1 ? 0 : std::max(0, (set.horizontal ? wanted.left / set.tileWidth : wanted.top / set.tileHeight));
    for (int32_t k = first; k < count; ++k) {
        const CRect inTile = wanted.intersected(tileRect(set, k));
        if (inTile.isEmpty()) {
            // Tiles follow each other along one axis, so the first empty one after the start ends
            // the piece.
            if (k > first)
                break;
            continue;
        }
        const CRect tileArea = tileRect(set, k);
        // Moves the overlap from strip to surface coordinates. With wanted.top 250 and dest.top
        // 10, tile 3 supplies rows 250 to 320, which land at 10 to 80, read from row 10 of that
        // tile.
        const CRect target(dest.left + inTile.left - wanted.left, dest.top + inTile.top - wanted.top,
                           dest.left + inTile.right - wanted.left, dest.top + inTile.bottom - wanted.top);
        context->blendDeviceImage(viewOf(tile(set, k)), target,
                                  CPoint(inTile.left - tileArea.left, inTile.top - tileArea.top));
    }
}

ImageView CBitmap::view(UiScale scale) const
{
    PixelSet& set = pixelSet(scale);
    if (set.tiles.size() == 1)
        return viewOf(tile(set, 0));
    // A strip is put together once and kept in the set, which goes on owning the pixels behind the
    // returned view.
    if (!set.assembled) {
        auto whole = std::make_shared<DecodedImage>();
        whole->width = scale.toDevice(width);
        whole->height = scale.toDevice(height);
        // Starting from zero leaves a frame that failed to load transparent, and the whole then no
        // longer counts as opaque.
        whole->pixels.assign(static_cast<std::size_t>(whole->width) * static_cast<std::size_t>(whole->height), 0u);
        whole->opaque = true;
        for (int32_t k = 0; k < static_cast<int32_t>(set.tiles.size()); ++k) {
            const Image* t = tile(set, k);
            const CRect r = tileRect(set, k);
            whole->opaque = whole->opaque && t != nullptr && t->opaque;
            for (CCoord y = 0; t != nullptr && y < t->height; ++y)
                std::memcpy(whole->pixels.data() + static_cast<std::size_t>(r.top + y) * whole->width + r.left,
                            t->pixels.data() + static_cast<std::size_t>(y) * t->width,
                            static_cast<std::size_t>(t->width) * sizeof(uint32_t));
        }
        set.assembled = std::move(whole);
    }
    return viewOf(set.assembled.get());
}

bool CBitmap::hasOwnPixels(UiScale scale) const
{
    return isLoaded() && pixelSet(scale).own;
}

bool CBitmap::isOpaque(UiScale scale) const
{
    PixelSet& set = pixelSet(scale);
    // A strip answers false, so CFrame::paintBackground fills the area before drawing it.
    if (set.tiles.size() != 1)
        return false;
    const Image* image = tile(set, 0);
    return image != nullptr && image->opaque;
}

uint32_t CBitmap::getPixel(CCoord x, CCoord y, UiScale scale) const
{
    PixelSet& set = pixelSet(scale);
    // An empty bitmap has tiles of size 0, which would otherwise be divisors below.
    if (set.tileWidth <= 0 || set.tileHeight <= 0 || x < 0 || y < 0)
        return 0u;
    const int32_t index = set.tiles.size() == 1 ? 0 : set.horizontal ? x / set.tileWidth : y / set.tileHeight;
    const Image* image = tile(set, index);
    const CRect r = tileRect(set, index);
    if (image == nullptr || !r.pointInside(CPoint(x, y)))
        return 0u;
    const uint32_t p =
            image->pixels[static_cast<std::size_t>(y - r.top) * static_cast<std::size_t>(image->width) + (x - r.left)];
    const uint32_t a = p >> 24;
    if (a == 0u || a == 255u)
        return p;
    // Undoes the premultiplying, rounded to nearest; alpha 0 has already returned, so a is never 0
    // here. For c = 128 and a = 128, (32640 + 64) / 128 gives 255, the value the pixel constructor
    // started from.
    auto unscale = [a](uint32_t c) { return (c * 255u + a / 2u) / a; };
    return (a << 24) | (unscale((p >> 16) & 0xFFu) << 16) | (unscale((p >> 8) & 0xFFu) << 8) |
           unscale(p & 0xFFu);
}
