/*
 * Turns a left-button gesture into a momentary value: the press opens an edit, moves set the value
 * without calling the listener, and the release reports it and closes the edit. The wheel runs
 * that cycle in one call.
 */
#include "guikit/kick_button.h"

CKickButton::CKickButton(const CRect& rect, CControlListener* l, int32_t t, CCoord imageHeight,
                         CBitmap* bitmap, const CPoint& pictureOffset)
    : CTwoStateButton(rect, l, t, imageHeight, bitmap, pictureOffset)
{
}

CMouseEventResult CKickButton::onMouseDown(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    beginEdit();
    // The handled answer makes the frame capture the mouse, so moves outside and the release still
    // arrive.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kLButton) != 0) {
        const float pressed = size.pointInside(where) ? getMax() : getMin();
        if (pressed != getValue()) {
            setValue(pressed);
            invalid();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(const CPoint&, CButtonState)
{
    // The release point is ignored: the last move decides, so dragging out first leaves the
    // minimum and skips this call.
    if (getValue() > 0.5f && listener != nullptr)
        listener->valueChanged(this);
    setValue(getMin());
    if (listener != nullptr)
        listener->valueChanged(this);
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}

bool CKickButton::onWheel(const CPoint&, float distance, CButtonState)
{
    if (!getMouseEnabled() || distance == 0.0f)
        return false;
    beginEdit();
    setValue(getMax());
    if (listener != nullptr)
        listener->valueChanged(this);
    // Resets here because no release follows a wheel turn.
    setValue(getMin());
    if (listener != nullptr)
        listener->valueChanged(this);
    endEdit();
    return true;
}
