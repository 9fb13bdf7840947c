/*
 * Supplies the default behaviour of a view: it paints its background, reports input as unhandled
 * and passes repaint requests to its frame. Each view holds its own reference to its background
 * bitmap, taken when the bitmap is set or the view copied, and given up on replacement or
 * destruction.
 */
#include "guikit/view.h"

#include <cstring>

#include "guikit/frame.h"

CView::CView(const CRect& rect) : size(rect) {}

// The frame is not copied, so the copy stays detached and its invalid() does nothing until a frame
// attaches it.
CView::CView(const CView& other)
    : size(other.size), background(other.background), dirty(other.isDirty()),
      mouseEnabled(other.getMouseEnabled())
{
    if (background != nullptr)
        background->remember();
}

CView::~CView()
{
    if (background != nullptr)
        background->forget();
}

void CView::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size, CPoint(0, 0));
    setDirty(false);
}

void CView::invalid()
{
    if (frame != nullptr)
        frame->invalidRect(getDrawBounds());
}

CMouseEventResult CView::onMouseDown(const CPoint&, CButtonState)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseUp(const CPoint&, CButtonState)
{
    return kMouseEventNotImplemented;
}

CMouseEventResult CView::onMouseMoved(const CPoint&, CButtonState)
{
    return kMouseEventNotImplemented;
}

bool CView::onWheel(const CPoint&, float, CButtonState)
{
    return false;
}

int32_t CView::onKeyDown(CKeyEvent&)
{
    return -1;
}

int32_t CView::onKeyUp(CKeyEvent&)
{
    return -1;
}

void CView::setViewSize(const CRect& newSize)
{
    size = newSize;
    setDirty(true);
}

void CView::setBackground(CBitmap* bitmap)
{
    if (bitmap == background)
        return;
    // The new bitmap is remembered before the old one is forgotten; either may be null.
    if (bitmap != nullptr)
        bitmap->remember();
    if (background != nullptr)
        background->forget();
    background = bitmap;
    setDirty(true);
}

bool CView::isTypeOf(const char* className) const
{
    if (className == nullptr)
        return false;
    // Walks from the most derived class up to CView, whose null base ends the loop. Names are
    // compared as text, so the caller's string may live anywhere.
    for (const CViewClass* c = &viewClass(); c != nullptr; c = c->base)
        if (std::strcmp(className, c->name) == 0)
            return true;
    return false;
}
