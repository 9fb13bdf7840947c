#pragma once
// An on/off button: a press inside flips the value (and flips it back while
// the pointer is dragged outside); the wheel sets 1 turned away from the
// user, 0 toward. Pictures: a vertical strip, value 0 at offset, value 1
// one image lower.
#include "guikit/two_state_button.h"

class CMovieButton : public CTwoStateButton {
public:
    CMovieButton(const CRect& size, CControlListener* listener, int32_t tag, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = CPoint(0, 0));

    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons) override;
    bool onWheel(const CPoint& where, float distance, CButtonState buttons) override;

    static constexpr CViewClass kViewClass{"CMovieButton", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CMovieButton(*this); }

protected:
    CMovieButton(const CMovieButton&) = default;

    float entryState = 0.0f;
};
