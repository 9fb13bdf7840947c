/*
 * Draws one of two stacked pictures, chosen from the control's value at each draw.
 */
#include "guikit/two_state_button.h"

CTwoStateButton::CTwoStateButton(const CRect& rect, CControlListener* l, int32_t t, CCoord imageHeight,
                                 CBitmap* bitmap, const CPoint& pictureOffset)
    : CControl(rect, l, t, bitmap), heightOfOneImage(imageHeight), offset(pictureOffset)
{
}

void CTwoStateButton::draw(CDrawContext* context)
{
    if (background != nullptr) {
        CPoint source = offset;
        // With an image height of 20 and offset.v 0, 0.6 reads from row 20 and 0.5 from row 0.
        if (getValue() > 0.5f)
            source.v += heightOfOneImage;
        background->draw(context, size, source);
    }
    setDirty(false);
}
