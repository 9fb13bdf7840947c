/*
 * Computes the button's value from the state at the press and the pointer's present position, so a
 * press and a drag share onMouseMoved. The press opens the edit and the release closes it.
 */
#include "guikit/movie_button.h"

CMovieButton::CMovieButton(const CRect& rect, CControlListener* l, int32_t t, CCoord imageHeight,
                           CBitmap* bitmap, const CPoint& pictureOffset)
    : CTwoStateButton(rect, l, t, imageHeight, bitmap, pictureOffset)
{
}

CMouseEventResult CMovieButton::onMouseDown(const CPoint& where, CButtonState buttons)
{
    // Refused before beginEdit, so no edit is left open.
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    entryState = getValue();
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kLButton) != 0) {
        const float flipped = entryState > 0.5f ? getMin() : getMax();
        // Derived from entryState, not the current value, so repeated moves inside do not toggle
        // again: pressed at 0, it stays 1 inside and returns to 0 outside.
        const float wanted = size.pointInside(where) ? flipped : entryState;
        if (wanted != getValue()) {
            setValue(wanted);
            if (listener != nullptr)
                listener->valueChanged(this);
            invalid();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(const CPoint&, CButtonState)
{
    endEdit();
    return kMouseEventHandled;
}

bool CMovieButton::onWheel(const CPoint&, float distance, CButtonState)
{
    if (!getMouseEnabled())
        return false;
    const float wanted = distance > 0.0f ? getMax() : getMin();
    // Further notches in the same direction cause no edit.
    if (wanted != getValue())
        editOnce([&] {
            setValue(wanted);
            return true;
        });
    return true;
}
