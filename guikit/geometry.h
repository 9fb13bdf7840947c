#pragma once
// Points and rectangles in window pixels: x grows to the right, y downward.
// A rectangle (left, top, right, bottom) covers x from left to right - 1 and
// y from top to bottom - 1.
#include <algorithm>
#include <cstdint>

using CCoord = int32_t;

struct CPoint {
    CCoord h = 0; // x
    CCoord v = 0; // y

    constexpr CPoint() = default;
    constexpr CPoint(CCoord x, CCoord y) : h(x), v(y) {}

    constexpr CPoint& offset(CCoord dx, CCoord dy)
    {
        h += dx;
        v += dy;
        return *this;
    }
    constexpr bool operator==(const CPoint&) const = default;
};

struct CRect {
    CCoord left = 0;
    CCoord top = 0;
    CCoord right = 0;
    CCoord bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(CCoord l, CCoord t, CCoord r, CCoord b) : left(l), top(t), right(r), bottom(b) {}

    constexpr CCoord width() const { return right - left; }
    constexpr CCoord height() const { return bottom - top; }
    constexpr CCoord getWidth() const { return width(); }
    constexpr CCoord getHeight() const { return height(); }
    constexpr bool isEmpty() const { return right <= left || bottom <= top; }
    constexpr CPoint topLeft() const { return {left, top}; }

    constexpr CRect& offset(CCoord dx, CCoord dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
        return *this;
    }
    constexpr CRect& moveTo(CCoord x, CCoord y) { return offset(x - left, y - top); }

    constexpr bool pointInside(const CPoint& p) const
    {
        return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
    }
    constexpr bool rectOverlap(const CRect& r) const
    {
        return !isEmpty() && !r.isEmpty() && r.left < right && left < r.right && r.top < bottom &&
               top < r.bottom;
    }
    constexpr bool contains(const CRect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }
    // The common part of both; empty (all zero) when they do not overlap.
    constexpr CRect intersected(const CRect& r) const
    {
        CRect o(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
                std::min(bottom, r.bottom));
        return o.isEmpty() ? CRect() : o;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr CRect united(const CRect& r) const
    {
        if (r.isEmpty())
            return *this;
        if (isEmpty())
            return r;
        return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
                std::max(bottom, r.bottom)};
    }
    constexpr bool operator==(const CRect&) const = default;
};
