#pragma once
// A knob drawn from a horizontal film strip: frame k at x = k * frameSize,
// frame shown = the whole part of value * (frameCount - 1) + 0.5. Mouse,
// wheel and keys are those of CKnob. It counts as clean while the rim
// point of its value is the one last drawn, unless marked dirty.
#include <cstdint>

#include "guikit/knob.h"

class CAnimKnob : public CKnob {
public:
    // With a bitmap and frameSize > 0 the frame count is the bitmap's
    // width / frameSize; otherwise `frameCount`. The inset is 0.
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
              int32_t frameCount = 55, CCoord frameSize = 72);

    void draw(CDrawContext* context) override;
    bool isDirty() const override;

    int32_t getFrameCount() const { return frameCount; }
    CCoord getFrameSize() const { return frameSize; }
    CPoint getLastDrawnPoint() const { return lastDrawnPoint; }
    // The frame the current value shows.
    int32_t currentFrame() const;

    static constexpr CViewClass kViewClass{"CAnimKnob", &CKnob::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CAnimKnob(*this); }

protected:
    CAnimKnob(const CAnimKnob&) = default;

private:
    int32_t frameCount;
    CCoord frameSize;
    CPoint lastDrawnPoint;
};
