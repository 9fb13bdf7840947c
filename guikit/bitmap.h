#pragma once
// A picture in premultiplied 32-bit pixels, with one set of pixels per
// scale (guikit/ui_scale.h). Built from the number of a PNG resource of the
// library; reference counted: whoever keeps a pointer to it calls remember,
// and forget when done.
//
// Sizes and drawing coordinates are logical (the picture at scale 1). A
// bitmap built from a resource number draws at scale 1.5 and 2 from the
// resource drawn for that scale (resources/png_resources.h: scaledPngId, or
// for a long film strip one resource per frame, scaledPngFrameId); when
// that is missing, broken or of the wrong size, and for bitmaps built from
// bytes or pixels, the scale-1 pixels are enlarged (each device pixel takes
// the logical pixel it belongs to). Pixels are decoded when first drawn (a
// strip's frames one by one), and shared with other bitmaps of the same
// resource.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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
    // Every pixel drawn at `scale` is opaque (false when not known without
    // decoding every frame).
    bool isOpaque(tessarel::gui::UiScale scale = {}) const;
    int32_t getResourceID() const { return resourceId; }

    // Copies the rect-sized piece that starts at `source` (both logical)
    // into `rect`, alpha-blended, from the pixels for the context's scale.
    // GUI thread (decodes on first use).
    void draw(CDrawContext* context, const CRect& rect, const CPoint& source = CPoint(0, 0)) const;

    // Straight-alpha 0xAARRGGBB of one pixel (0 outside the picture): at
    // scale 1 in logical coordinates, else of the device pixel (x, y) of the
    // pixels for `scale`.
    uint32_t getPixel(CCoord x, CCoord y) const { return getPixel(x, y, {}); }
    uint32_t getPixel(CCoord x, CCoord y, tessarel::gui::UiScale scale) const;
    // The whole picture at `scale` (a strip's frames put together: for
    // tests and measurements). GUI thread.
    ImageView view(tessarel::gui::UiScale scale = {}) const;
    // Whether the pixels for `scale` come from resources drawn for it
    // (false: enlarged from scale 1, or nothing to draw).
    bool hasOwnPixels(tessarel::gui::UiScale scale) const;

private:
    using Image = tessarel::gui::DecodedImage;
    // The pixels for one scale: one image, or one per frame of a strip
    // (laid out side by side or one above the other), each decoded when it
    // is first needed.
    struct PixelSet {
        bool ready = false;
        bool own = false;
        bool horizontal = false;
        CCoord tileWidth = 0, tileHeight = 0; // device pixels
        int32_t firstTileId = 0;              // resource of frame 0; 0: tiles are given
        std::vector<std::shared_ptr<const Image>> tiles;
        std::vector<bool> tileTried;
        std::shared_ptr<const Image> assembled;
    };

    ~CBitmap() override = default;
    void adopt(const unsigned char* data, std::size_t size);
    void giveScaleOne(std::shared_ptr<const Image> image);
    PixelSet& pixelSet(tessarel::gui::UiScale scale) const;
    void prepareScaled(PixelSet& set, tessarel::gui::UiScale scale) const;
    const Image* tile(PixelSet& set, int32_t index) const;
    CRect tileRect(const PixelSet& set, int32_t index) const;

    mutable std::array<PixelSet, tessarel::gui::UiScale::kSteps> sets;
    CCoord width = 0;
    CCoord height = 0;
    int32_t resourceId = 0;
};
