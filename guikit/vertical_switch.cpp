/*
 * Turns pointer height and wheel turns into one of a fixed number of evenly spaced values, and
 * shows the matching picture of a vertical strip. Press, drag and wheel all change the value
 * through select, which stores it, tells the listener and repaints. Presses and wheel turns
 * bracket their changes with beginEdit and endEdit.
 */
#include "guikit/vertical_switch.h"

#include <algorithm>

#include "guikit/film_strip.h"

// At least two positions are kept, so the divisions by maxPositions - 1 never divide by zero.
CVerticalSwitch::CVerticalSwitch(const CRect& rect, CControlListener* l, int32_t t, int32_t pictures,
                                 CCoord imageHeight, int32_t positions, CBitmap* bitmap,
                                 const CPoint& pictureOffset)
    : CControl(rect, l, t, bitmap), subPixmaps(std::max(pictures, 1)), heightOfOneImage(imageHeight),
      maxPositions(std::max(positions, 2)), offset(pictureOffset)
{
}

void CVerticalSwitch::draw(CDrawContext* context)
{
    if (background != nullptr) {
        const int32_t picture = pictureIndex(getValue(), subPixmaps);
        background->draw(context, size, CPoint(offset.h, offset.v + picture * heightOfOneImage));
    }
    setDirty(false);
}

void CVerticalSwitch::select(float wanted)
{
    // A drag inside one band gives the same value again, so the listener hears only real changes.
    if (wanted == getValue())
        return;
    setValue(wanted);
    if (listener != nullptr)
        listener->valueChanged(this);
    invalid();
}

CMouseEventResult CVerticalSwitch::onMouseDown(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kLButton) == 0)
        return kMouseEventNotHandled;
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CVerticalSwitch::onMouseMoved(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kLButton) != 0 && heightOfOneImage > 0) {
        // Each position owns an equal band of the picture's height.
        const int32_t band = static_cast<int32_t>(static_cast<int64_t>(where.v - size.top) *
                                                  maxPositions / heightOfOneImage);
        // With height 60 and 4 positions, 31 pixels down gives 31 * 4 / 60 = 2, so the value is
        // 2/3. Points beyond either end hold the end position.
        const int32_t position = std::clamp(where.v < size.top ? 0 : band, 0, maxPositions - 1);
        select(static_cast<float>(position) / static_cast<float>(maxPositions - 1));
    }
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSwitch::onMouseUp(const CPoint&, CButtonState)
{
    endEdit();
    return kMouseEventHandled;
}

bool CVerticalSwitch::onWheel(const CPoint&, float distance, CButtonState)
{
    if (!getMouseEnabled())
        return false;
    if (distance == 0.0f)
        return true;
    const float steps = static_cast<float>(maxPositions - 1);
    const int32_t position =
        std::clamp(pictureIndex(getValue(), maxPositions) + (distance > 0.0f ? 1 : -1), 0, maxPositions - 1);
    const float wanted = static_cast<float>(position) / steps;
    // At either end the clamp gives back the current value, so no empty edit is opened, yet the
    // turn still counts as used.
    if (wanted != getValue()) {
        beginEdit();
        select(wanted);
        endEdit();
    }
    return true;
}
