#pragma once
// Drawing into a pixel surface, limited to a clip rectangle. Rectangles and
// points are logical (window) coordinates; the context maps them onto the
// surface's device pixels with its scale (guikit/ui_scale.h). Every bitmap
// piece is alpha-blended: images are kept premultiplied, so a pixel blends
// as dst = src + dst * (255 - src alpha) / 255 per channel.
#include <cstdint>

#include "guikit/geometry.h"
#include "guikit/pixel_surface.h"
#include "guikit/ui_scale.h"

// A premultiplied image to blend from (see CBitmap), in device pixels.
struct ImageView {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool opaque = false; // every alpha is 255: pieces are copied
};

class CDrawContext {
public:
    explicit CDrawContext(PixelSurface& target, tessarel::gui::UiScale scale = {});

    tessarel::gui::UiScale getScale() const { return scale; }

    // The clip (logical) is always kept inside the surface.
    void setClipRect(const CRect& clip);
    void resetClipRect();

    // Fills the rectangle (clipped) with one opaque colour, 0xRRGGBB.
    void fillRect(const CRect& rect, uint32_t rgb);

    // Blends the dest-sized piece of the image that starts at source into
    // dest: both logical, the image drawn for this context's scale. Parts
    // outside the image, the clip or the surface are left alone.
    void blendImage(const ImageView& image, const CRect& dest, const CPoint& source);
    // The same with dest and source already in device pixels.
    void blendDeviceImage(const ImageView& image, const CRect& dest, const CPoint& source);

    PixelSurface& getSurface() { return surface; }

private:
    PixelSurface& surface;
    tessarel::gui::UiScale scale;
    CRect deviceClip;
};

// One premultiplied pixel over another.
inline uint32_t blendPixel(uint32_t src, uint32_t dst)
{
    const uint32_t inv = 255u - (src >> 24);
    // Red and blue, then alpha and green, two channels per multiply; the
    // rounding division by 255 is (t + 128 + ((t + 128) >> 8)) >> 8.
    uint32_t rb = (dst & 0x00FF00FFu) * inv + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * inv + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return src + (rb | ag);
}
