#pragma once
// A switch of several positions chosen by the pointer's height: position p
// of n is the value p / (n - 1). Shows picture
// (int)(value * (subPixmaps - 1) + 0.5) of a vertical strip. The wheel
// moves one position (away from the user: up the value range).
#include "guikit/control.h"

class CVerticalSwitch : public CControl {
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                    CCoord heightOfOneImage, int32_t maxPositions, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons) override;
    bool onWheel(const CPoint& where, float distance, CButtonState buttons) override;

    static constexpr CViewClass kViewClass{"CVerticalSwitch", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CVerticalSwitch(*this); }

protected:
    CVerticalSwitch(const CVerticalSwitch&) = default;
    void select(float wanted);

    int32_t subPixmaps;
    CCoord heightOfOneImage;
    int32_t maxPositions;
    CPoint offset;
};
