/*
 * Declares a display-only control that keeps the strip's layout and leaves value and background to
 * CControl.
 */
#pragma once
// Shows picture (int)(value * (subPixmaps - 1) + 0.5) of a vertical strip;
// takes no input.
#include "guikit/control.h"

class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;

    static constexpr CViewClass kViewClass{"CMovieBitmap", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CMovieBitmap(*this); }

protected:
    // Protected, so outside code copies through newCopy, which keeps the dynamic type.
    CMovieBitmap(const CMovieBitmap&) = default;

    // At least 1: the constructor raises lower counts.
    int32_t subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};
