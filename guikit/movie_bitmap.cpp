/*
 * Draws one picture of a strip by shifting the source offset down by whole image heights.
 */
#include "guikit/movie_bitmap.h"

#include <algorithm>

#include "guikit/film_strip.h"

CMovieBitmap::CMovieBitmap(const CRect& rect, CControlListener* l, int32_t t, int32_t pictures,
                           CCoord imageHeight, CBitmap* bitmap, const CPoint& pictureOffset)
    : CControl(rect, l, t, bitmap), subPixmaps(std::max(pictures, 1)), heightOfOneImage(imageHeight),
      offset(pictureOffset)
{
}

void CMovieBitmap::draw(CDrawContext* context)
{
    if (background != nullptr) {
        const int32_t picture = pictureIndex(getValue(), subPixmaps);
        // With 5 pictures of height 30, value 0.5 selects picture 2, which starts 60 below the
        // offset.
        background->draw(context, size, CPoint(offset.h, offset.v + picture * heightOfOneImage));
    }
    setDirty(false);
}
