#pragma once
// A rotary control. Value 0 sits at the start angle (225 degrees, lower
// left) and value 1 at start + range (-45 degrees, lower right), angles
// counter-clockwise from the positive x axis.
//
// Mouse: a press begins an edit; a Ctrl-click (exactly kControl + kLButton)
// restores the default value and takes no moves or release. In linear mode
// (the frame's knob mode is kLinearMode and Alt is up, or it is not and Alt
// is down) dragging up or right raises the value by 1 per 200 pixels, per
// 200 * zoom factor pixels with Shift (changing Shift mid-drag does not
// make the value jump). Otherwise the value follows the pointer's angle
// around the centre and cannot jump across the gap at the bottom.
// Wheel and arrow keys: one wheel increment per notch or key, a tenth of it
// with Shift.
#include <cstdint>

#include "guikit/control.h"

class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle = nullptr, const CPoint& offset = CPoint(0, 0));
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons) override;
    bool onWheel(const CPoint& where, float distance, CButtonState buttons) override;
    int32_t onKeyDown(CKeyEvent& keyCode) override;
    void setViewSize(const CRect& newSize) override;

    void setZoomFactor(float factor) { zoomFactor = factor; }
    float getZoomFactor() const { return zoomFactor; }
    void setInsetValue(CCoord newInset) { inset = newInset; }
    CCoord getInsetValue() const { return inset; }
    void setStartAngle(float angle) { startAngle = angle; }
    float getStartAngle() const { return startAngle; }
    void setRangeAngle(float angle) { rangeAngle = angle; }
    float getRangeAngle() const { return rangeAngle; }
    float getRadius() const { return radius; }

    // The point on the rim for the current value, relative to the knob's
    // top-left corner.
    void valueToPoint(CPoint& point) const;
    // The value under `point` (relative to the top-left corner) on the arc;
    // in the gap below the centre the half next to the start gives the
    // minimum, the half next to the end the maximum.
    float valueFromPoint(const CPoint& point) const;

    static constexpr CViewClass kViewClass{"CKnob", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CKnob(*this); }

protected:
    CKnob(const CKnob& other);

    CBitmap* handle = nullptr;
    CPoint offset;
    float startAngle;
    float rangeAngle;
    float zoomFactor = 1.5f;
    CCoord inset = 3;
    float radius;

private:
    // Drag state, from the press to the release.
    CPoint firstPoint;
    CPoint lastPoint;
    float entryValue = 0.0f; // linear: the value the drag counts from
    float startValue = 0.0f; // circular: the previous value
    float coef = 0.0f;       // value per pixel
    CButtonState oldButtons = 0;
    bool modeLinear = false;
};
