#pragma once
// A picture, decoded once into premultiplied 32-bit pixels. Built from the
// number of a PNG resource of the library; reference counted: whoever keeps
// a pointer to it calls remember, and forget when done.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "guikit/draw_context.h"
#include "guikit/geometry.h"
#include "guikit/reference_counter.h"

class CBitmap : public CReferenceCounter {
public:
    // Loads PNG resource `resourceId`. A missing or broken resource gives an
    // empty bitmap (width and height 0) that draws nothing.
    explicit CBitmap(int32_t resourceId);
    // Decodes PNG bytes held by the caller.
    CBitmap(const unsigned char* pngData, std::size_t size);
    // Takes straight-alpha 0xAARRGGBB pixels, rows top to bottom.
    CBitmap(int32_t width, int32_t height, const uint32_t* argbPixels);

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool isLoaded() const { return width > 0 && height > 0; }
    bool isOpaque() const { return opaque; }
    int32_t getResourceID() const { return resourceId; }

    // Copies the rect-sized piece that starts at `source` into `rect`,
    // alpha-blended.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& source = CPoint(0, 0)) const;

    // Straight-alpha 0xAARRGGBB of one pixel (0 outside the picture).
    uint32_t getPixel(CCoord x, CCoord y) const;
    ImageView view() const { return {pixels.data(), width, height, opaque}; }

private:
    ~CBitmap() override = default;
    void adopt(const unsigned char* data, std::size_t size);

    std::vector<uint32_t> pixels;
    CCoord width = 0;
    CCoord height = 0;
    bool opaque = false;
    int32_t resourceId = 0;
};
