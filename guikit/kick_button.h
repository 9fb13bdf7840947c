#pragma once
// A push button: value 1 while pressed with the pointer inside, back to 0
// at the release. The listener hears 1 then 0 for a click released inside,
// only 0 for one released outside, and 1 then 0 for each wheel notch.
// Pictures: a vertical strip, released at offset, pressed one image lower.
#include "guikit/two_state_button.h"

class CKickButton : public CTwoStateButton {
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));

    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons) override;
    bool onWheel(const CPoint& where, float distance, CButtonState buttons) override;

    static constexpr CViewClass kViewClass{"CKickButton", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CKickButton(*this); }

protected:
    CKickButton(const CKickButton&) = default;

};
