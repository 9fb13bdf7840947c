#pragma once
// A picture in premultiplied 32-bit pixels, with one set of pixels per
// scale (guikit/ui_scale.h). Built from the number of a PNG resource of the
// library; reference counted: whoever keeps a pointer to it calls remember,
// and forget when done.
//
// Sizes and drawing coordinates are logical (the picture at scale 1). A
// bitmap built from a resource number draws at scale 1.5 and 2 from the
// resource drawn for that scale (resources/png_resources.h: scaledPngId);
// when that one is missing, broken or of the wrong size, and for bitmaps
// built from bytes or pixels, the scale-1 pixels are enlarged (each device
// pixel takes the logical pixel it belongs to). Pixels are decoded when a
// scale is first drawn, and shared with other bitmaps of the same resource.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "guikit/draw_context.h"
#include "guikit/geometry.h"
#include "guikit/png_codec.h"
#include "guikit/reference_counter.h"
#include "guikit/ui_scale.h"

class CBitmap : public CReferenceCounter {
public:
    // PNG resource `resourceId`. A missing resource, or one whose header is
    // not a PNG's, gives an empty bitmap (width and height 0) that draws
    // nothing; a resource whose pixels turn out broken draws nothing.
    explicit CBitmap(int32_t resourceId);
    // Decodes PNG bytes held by the caller.
    CBitmap(const unsigned char* pngData, std::size_t size);
    // Takes straight-alpha 0xAARRGGBB pixels, rows top to bottom.
    CBitmap(int32_t width, int32_t height, const uint32_t* argbPixels);

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool isLoaded() const { return width > 0 && height > 0; }
    bool isOpaque() const; // at scale 1
    int32_t getResourceID() const { return resourceId; }

    // Copies the rect-sized piece that starts at `source` (both logical)
    // into `rect`, alpha-blended, from the pixels for the context's scale.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& source = CPoint(0, 0)) const;

    // Straight-alpha 0xAARRGGBB of one pixel (0 outside the picture): at
    // scale 1 in logical coordinates, else of the device pixel (x, y) of the
    // pixels for `scale`.
    uint32_t getPixel(CCoord x, CCoord y) const { return getPixel(x, y, {}); }
    uint32_t getPixel(CCoord x, CCoord y, tessarel::gui::UiScale scale) const;
    // GUI thread (decodes on first use).
    ImageView view(tessarel::gui::UiScale scale = {}) const;
    // Whether the pixels for `scale` come from a resource drawn for it
    // (false: enlarged from scale 1, or nothing to draw).
    bool hasOwnPixels(tessarel::gui::UiScale scale) const;

private:
    ~CBitmap() override = default;
    void adopt(const unsigned char* data, std::size_t size);
    const tessarel::gui::DecodedImage* pixelsFor(tessarel::gui::UiScale scale) const;

    struct PixelSet {
        std::shared_ptr<const tessarel::gui::DecodedImage> image;
        bool tried = false;
        bool own = false;
    };
    mutable std::array<PixelSet, tessarel::gui::UiScale::kSteps> sets;
    CCoord width = 0;
    CCoord height = 0;
    int32_t resourceId = 0;
};
