/*
 * Fills and blends rectangles straight in the surface's device pixels. Logical rectangles are
 * scaled first and then cut to deviceClip, which the constructor and both clip methods keep inside
 * the surface. The pixel loops have no bounds checks and depend on that. blendImage only converts
 * coordinates for blendDeviceImage, which CBitmap::draw calls directly.
 */
#include "guikit/draw_context.h"

#include <cstring>

CDrawContext::CDrawContext(PixelSurface& target, tessarel::gui::UiScale s) : surface(target), scale(s)
{
    resetClipRect();
}

void CDrawContext::setClipRect(const CRect& clip)
{
    deviceClip = scale.toDevice(clip).intersected(CRect(0, 0, surface.width, surface.height));
}

void CDrawContext::resetClipRect()
{
    deviceClip = CRect(0, 0, surface.width, surface.height);
}

void CDrawContext::fillRect(const CRect& rect, uint32_t rgb)
{
    const CRect r = scale.toDevice(rect).intersected(deviceClip);
    const uint32_t pixel = 0xFF000000u | rgb;
    for (CCoord y = r.top; y < r.bottom; ++y) {
        uint32_t* row = surface.row(y);
        for (CCoord x = r.left; x < r.right; ++x)
            row[x] = pixel;
    }
}

void CDrawContext::blendImage(const ImageView& image, const CRect& logicalDest, const CPoint& logicalSource)
{
    blendDeviceImage(image, scale.toDevice(logicalDest), scale.toDevice(logicalSource));
}

void CDrawContext::blendDeviceImage(const ImageView& image, const CRect& dest, const CPoint& source)
{
    if (image.pixels == nullptr)
        return;
    // The part of the image the piece covers, moved to where it lands.
    const CRect imageInDest(dest.left - source.h, dest.top - source.v,
                            dest.left - source.h + image.width, dest.top - source.v + image.height);
    // Cutting by the image's own area as well keeps the source reads inside it, even when source
    // is negative or the piece is larger than the image.
    const CRect r = dest.intersected(deviceClip).intersected(imageInDest);
    if (r.isEmpty())
        return;
    // With dest.left 10 and source.h 4 the image starts at 6; if the clip begins at 12, reading
    // starts at column 6.
    const CCoord sx = r.left - imageInDest.left;
    const CCoord sy = r.top - imageInDest.top;
    const CCoord w = r.width();
    for (CCoord y = 0; y < r.height(); ++y) {
        const uint32_t* src = image.pixels + static_cast<std::ptrdiff_t>(sy + y) * image.width + sx;
        uint32_t* dst = surface.row(r.top + y) + r.left;
        if (image.opaque) {
            std::memcpy(dst, src, static_cast<std::size_t>(w) * sizeof(uint32_t));
            continue;
        }
        for (CCoord x = 0; x < w; ++x) {
            const uint32_t s = src[x];
            const uint32_t a = s >> 24;
            if (a == 255u)
                dst[x] = s;
            else if (a != 0u)
                dst[x] = blendPixel(s, dst[x]);
        }
    }
}
