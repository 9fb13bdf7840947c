#pragma once
// What the kick and movie buttons share: a vertical strip of two pictures,
// the first at offset for values up to 0.5, the second one image lower above.
// It has no class name of its own: the type query skips it.
#include "guikit/control.h"

class CTwoStateButton : public CControl {
public:
    CTwoStateButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                    CBitmap* background, const CPoint& offset);

    void draw(CDrawContext* context) override;

protected:
    CTwoStateButton(const CTwoStateButton&) = default;

    CCoord heightOfOneImage;
    CPoint offset;
};
