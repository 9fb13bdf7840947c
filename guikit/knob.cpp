/*
 * Turns pointer, wheel and key input into a value and draws that value as a handle bitmap on a
 * circular arc. valueToPoint and valueFromPoint are the two directions of the same mapping, and
 * both rely on radius following the view size. A press stores the drag state and then runs through
 * onMouseMoved, which does the work for the press and for later moves. The edit opened by the
 * press is closed by onMouseUp, or at once when the press restored the default.
 */
#include "guikit/knob.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "guikit/frame.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDragRange = 200.0f;
// Stands for "no previous position", so that the first comparison with lastPoint does not match a
// real pointer position.
const CPoint kNoPoint(INT32_MIN, INT32_MIN);
} // namespace

CKnob::CKnob(const CRect& rect, CControlListener* l, int32_t t, CBitmap* bitmap, CBitmap* handleBitmap,
             const CPoint& pictureOffset)
    : CControl(rect, l, t, bitmap), handle(handleBitmap), offset(pictureOffset),
      startAngle(5.0f * kPi / 4.0f), rangeAngle(-3.0f * kPi / 2.0f),
      radius(static_cast<float>(rect.width()) / 2.0f)
{
    if (handle != nullptr)
        handle->remember();
}

// The copy shares the handle bitmap and takes its own reference, which its destructor gives back.
// The drag state is not copied; a copy starts outside any drag.
CKnob::CKnob(const CKnob& other)
    : CControl(other), handle(other.handle), offset(other.offset), startAngle(other.startAngle),
      rangeAngle(other.rangeAngle), zoomFactor(other.zoomFactor), inset(other.inset),
      radius(other.radius)
{
    if (handle != nullptr)
        handle->remember();
}

CKnob::~CKnob()
{
    if (handle != nullptr)
        handle->forget();
}

void CKnob::setViewSize(const CRect& newSize)
{
    CControl::setViewSize(newSize);
    // The radius comes from the width alone and serves both axes, so the arc's centre lies at
    // (radius, radius) from the top-left corner even in a view that is not square.
    radius = static_cast<float>(newSize.width()) / 2.0f;
}

void CKnob::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size, offset);
    if (handle != nullptr) {
        CPoint rim;
        valueToPoint(rim);
        const CCoord w = handle->getWidth();
        const CCoord h = handle->getHeight();
        // Centres the handle on the rim point. Adding w and h back after the halving keeps the
        // full bitmap size for odd sizes too.
        const CRect where(size.left + rim.h - w / 2, size.top + rim.v - h / 2,
                          size.left + rim.h - w / 2 + w, size.top + rim.v - h / 2 + h);
        handle->draw(context, where, CPoint(0, 0));
    }
    setDirty(false);
}

void CKnob::valueToPoint(CPoint& point) const
{
    const float range = getMax() - getMin();
    // An empty value range would divide by zero; the handle then rests at the start angle.
    const float v = range != 0.0f ? (getValue() - getMin()) / range : 0.0f;
    const float alpha = startAngle + v * rangeAngle;
    const float reach = radius - static_cast<float>(inset);
    // The 0.5 rounds to the nearest pixel. With width 40 and inset 3 the reach is 17, so the
    // middle value (straight up) gives the point (20, 3).
    point.h = static_cast<CCoord>(radius + std::cos(alpha) * reach + 0.5f);
    point.v = static_cast<CCoord>(radius - std::sin(alpha) * reach + 0.5f);
}

float CKnob::valueFromPoint(const CPoint& point) const
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // Vertical coordinates grow downward, hence radius minus point.v to get a counter-clockwise
    // angle.
    const double alpha = std::atan2(static_cast<double>(radius) - point.v, point.h - static_cast<double>(radius));
    const double span = std::fabs(static_cast<double>(rangeAngle));
    // Distance travelled from the start along the knob's direction.
    double travel = rangeAngle < 0.0f ? startAngle - alpha : alpha - startAngle;
    // atan2 answers within -pi to pi, so the difference may be negative or exceed a turn; this
    // brings it into one turn. With the default angles, straight up is 225 - 90 = 135 degrees of
    // travel out of 270, a fraction of 0.5.
    travel = std::fmod(travel, kTwoPi);
    if (travel < 0.0)
        travel += kTwoPi;
    double fraction;
    if (travel <= span)
        fraction = span > 0.0 ? travel / span : 0.0;
    else
        fraction = travel < span + (kTwoPi - span) / 2.0 ? 1.0 : 0.0;
    return getMin() + static_cast<float>(fraction) * (getMax() - getMin());
}

CMouseEventResult CKnob::onMouseDown(const CPoint& where, CButtonState buttons)
{
    beginEdit();
    if (checkDefaultValue(buttons)) {
        // No release will follow this answer, so the edit has to be closed here.
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    firstPoint = where;
    entryValue = getValue();
    oldButtons = buttons;
    coef = (getMax() - getMin()) / kDragRange;

    const bool alt = (buttons & kAlt) != 0;
    const bool linearSetting = frame != nullptr && frame->getKnobMode() == kLinearMode;
    modeLinear = (buttons & kLButton) != 0 && (linearSetting ? !alt : alt);
    if (modeLinear) {
        float range = kDragRange;
        if ((buttons & kShift) != 0)
            range *= zoomFactor;
        coef = (getMax() - getMin()) / range;
        lastPoint = where; // the continuation below then changes nothing
    } else {
        // Taking the pressed value as the previous one lets the value go straight to the press
        // angle, without the gap check below stopping it.
        startValue = valueFromPoint(CPoint(where.h - size.left, where.v - size.top));
        lastPoint = kNoPoint;
    }
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kLButton) == 0 || where == lastPoint)
        return kMouseEventHandled;
    lastPoint = where;
    if (modeLinear) {
        // Measured from the press point, not from the last move, so rounding does not add up over
        // a drag.
        const CCoord diff = (firstPoint.v - where.v) + (where.h - firstPoint.h);
        if (buttons != oldButtons) {
            float range = kDragRange;
            if ((buttons & kShift) != 0)
                range *= zoomFactor;
            const float newCoef = (getMax() - getMin()) / range;
            // Shifts the base so that the value at this pointer position is the same under the new
            // scale. For a range of 1, a diff of 50 and a zoom factor of 1.5, the base gains about
            // 0.083 and the offset drops from 0.25 to 0.167.
            entryValue += static_cast<float>(diff) * (coef - newCoef);
            coef = newCoef;
            oldButtons = buttons;
        }
        setValue(entryValue + static_cast<float>(diff) * coef);
        bounds();
    } else {
        float v = valueFromPoint(CPoint(where.h - size.left, where.v - size.top));
        const float middle = (getMax() - getMin()) * 0.5f;
        // A step of more than half the range means the pointer crossed the gap, so the value
        // sticks to the end it came from. Going from 0.9 to 0.1 gives 1, and startValue stays 0.9
        // until the pointer comes back within half a range of it.
        if (startValue - v > middle)
            v = getMax();
        else if (v - startValue > middle)
            v = getMin();
        else
            startValue = v;
        setValue(v);
    }
    if (listener != nullptr)
        listener->valueChanged(this);
    invalid();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(const CPoint&, CButtonState)
{
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, float distance, CButtonState buttons)
{
    if (!getMouseEnabled())
        return false;
    float v = getValue();
    if ((buttons & kShift) != 0)
        v += 0.1f * distance * wheelInc;
    else
        v += distance * wheelInc;
    setValue(v);
    bounds();
    if (listener != nullptr)
        editOnce();
    return true;
}

int32_t CKnob::onKeyDown(CKeyEvent& keyCode)
{
    float distance;
    switch (keyCode.virt) {
    case vkey::kUp:
    case vkey::kRight:
        distance = 1.0f;
        break;
    case vkey::kDown:
    case vkey::kLeft:
        distance = -1.0f;
        break;
    default:
        // Keys without a meaning here answer -1, before the value is touched; used keys answer 1.
        return -1;
    }
    float v = getValue();
    if ((keyCode.modifier & vkey::kModifierShift) != 0)
        v += 0.1f * distance * wheelInc;
    else
        v += distance * wheelInc;
    setValue(v);
    bounds();
    if (isDirty() && listener != nullptr)
        editOnce();
    return 1;
}
