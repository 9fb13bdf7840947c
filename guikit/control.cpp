/*
 * Ties a control's value to its redraw state and its edit gestures. A value that differs from the
 * one last drawn makes the control dirty by itself, so storing a value needs no flag, and gestures
 * go through the frame and do nothing while there is none.
 */
#include "guikit/control.h"

#include "guikit/frame.h"

CControl::CControl(const CRect& rect, CControlListener* l, int32_t t, CBitmap* bitmap)
    : CView(rect), listener(l), tag(t)
{
    setBackground(bitmap);
    setDirty(false);
}

CControl::CControl(const CControl& other)
    : CView(other), listener(other.listener), tag(other.tag), vmin(other.vmin), vmax(other.vmax),
      wheelInc(other.wheelInc), value(other.getValue()), drawnValue(other.drawnValue.load()),
      defaultValue(other.getDefaultValue())
{
}

// NaN fails both range comparisons, so it needs the test of its own and ends at vmin.
void CControl::bounds()
{
    const float v = getValue();
    if (v > vmax)
        setValue(vmax);
    else if (v < vmin)
        setValue(vmin);
    else if (v != v)
        setValue(vmin); // NaN
}

void CControl::beginEdit()
{
    if (frame != nullptr) {
        frame->setFocusView(this);
        frame->beginEdit(tag);
    }
}

void CControl::endEdit()
{
    if (frame != nullptr)
        frame->endEdit(tag);
}

bool CControl::isDirty() const
{
    return CView::isDirty() || getValue() != drawnValue.load(std::memory_order_relaxed);
}

void CControl::setDirty(bool state)
{
    // Without this store a changed value would keep isDirty true after the flag is cleared.
    if (!state)
        drawnValue.store(getValue(), std::memory_order_relaxed);
    CView::setDirty(state);
}

bool CControl::checkDefaultValue(CButtonState buttons)
{
    if (buttons != (kControl | kLButton))
        return false;
    // The listener hears of the reset only if it leaves the control dirty; one already drawn at
    // its default gets an empty gesture.
    editOnce([this] {
        setValue(getDefaultValue());
        return isDirty();
    });
    return true;
}
