/*
 * Draws the knob by copying one frame of the strip, and remembers the rim point drawn so that
 * isDirty can skip needless repaints.
 */
#include "controls/anim_knob.h"

#include "guikit/film_strip.h"

CAnimKnob::CAnimKnob(const CRect& rect, CControlListener* l, int32_t t, CBitmap* bitmap, int32_t count,
                     CCoord pixels)
    : CKnob(rect, l, t, bitmap, nullptr, CPoint(0, 0)), frameCount(count), frameSize(pixels)
{
    // For example, a strip 3960 wide with 72-pixel frames gives 55 frames, whatever count was
    // passed.
    if (background != nullptr && frameSize > 0)
        frameCount = background->getWidth() / frameSize;
    setInsetValue(0);
}

int32_t CAnimKnob::currentFrame() const
{
    return pictureIndex(getValue(), frameCount);
}

void CAnimKnob::draw(CDrawContext* context)
{
    if (getValue() > 1.0f)
        setValue(1.0f);
    if (background != nullptr)
        background->draw(context, size, CPoint(currentFrame() * frameSize, 0));
    valueToPoint(lastDrawnPoint);
    setDirty(false);
}

bool CAnimKnob::isDirty() const
{
    // With the view's own flag clear, a value change too small to move the rim point asks for no
    // redraw.
    if (!CView::isDirty()) {
        CPoint rim;
        valueToPoint(rim);
        if (rim == lastDrawnPoint)
            return false;
    }
    return CKnob::isDirty();
}
