#pragma once
// How many device pixels one window pixel takes: 1, 1.5 or 2. The toolkit
// works in window (logical) coordinates everywhere (view rectangles, hit
// tests, mouse points, drag distances); only drawing into the back buffer
// and the platform window use device pixels.
//
// A logical coordinate x lands on device pixel edge x * scale with halves
// rounded up, so at 1.5 the logical pixel 9 covers device pixel 14 and
// logical 10 covers 15 and 16. Every logical rectangle maps to the device
// pixels between the edges of its sides, and a device pixel belongs to
// exactly one logical pixel (toLogical), so drawing and hit testing agree.
#include <cmath>
#include <cstdint>

#include "guikit/geometry.h"

namespace tessarel::gui {

class UiScale {
public:
    static constexpr int32_t kSteps = 3; // 1, 1.5, 2

    constexpr UiScale() = default; // 1
    // Step 0, 1 or 2 (others are limited to that range).
    static constexpr UiScale fromStep(int32_t step)
    {
        UiScale s;
        s.halves = 2 + (step < 0 ? 0 : step >= kSteps ? kSteps - 1 : step);
        return s;
    }
    // The supported scale nearest to `scale` (ties go up: 1.25 gives 1.5);
    // false for a value that is not finite or not above 0.
    static bool nearest(double scale, UiScale& out)
    {
        if (!std::isfinite(scale) || !(scale > 0.0))
            return false;
        out = fromStep(scale < 1.25 ? 0 : scale < 1.75 ? 1 : 2);
        return true;
    }

    constexpr int32_t step() const { return halves - 2; }
    constexpr double value() const { return halves / 2.0; }
    constexpr bool isOne() const { return halves == 2; }

    constexpr CCoord toDevice(CCoord logical) const { return floorHalf(logical * halves + 1); }
    constexpr CPoint toDevice(const CPoint& p) const { return {toDevice(p.h), toDevice(p.v)}; }
    constexpr CRect toDevice(const CRect& r) const
    {
        return {toDevice(r.left), toDevice(r.top), toDevice(r.right), toDevice(r.bottom)};
    }
    // The logical pixel that holds device pixel `device`.
    constexpr CCoord toLogical(CCoord device) const { return floorDiv(device * 2, halves); }
    constexpr CPoint toLogical(const CPoint& p) const { return {toLogical(p.h), toLogical(p.v)}; }
    // The smallest logical rectangle covering the device rectangle.
    constexpr CRect coveringLogical(const CRect& r) const
    {
        return {toLogical(r.left), toLogical(r.top), toLogical(r.right - 1) + 1, toLogical(r.bottom - 1) + 1};
    }

    constexpr bool operator==(const UiScale&) const = default;

private:
    static constexpr CCoord floorDiv(CCoord a, CCoord b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
    static constexpr CCoord floorHalf(CCoord a) { return floorDiv(a, 2); }

    int32_t halves = 2; // the scale in halves: 2, 3 or 4
};

static_assert(UiScale::fromStep(1).toDevice(9) == 14 && UiScale::fromStep(1).toDevice(10) == 15);
static_assert(UiScale::fromStep(1).toLogical(13) == 8 && UiScale::fromStep(1).toLogical(14) == 9);
static_assert(UiScale::fromStep(1).toDevice(CRect(0, 0, 720, 90)) == CRect(0, 0, 1080, 135));
static_assert(UiScale::fromStep(2).toDevice(-3) == -6 && UiScale::fromStep(1).toDevice(-1) == -1);

} // namespace tessarel::gui
