/*
 * Tracks the view entered last and turns the press handler's answer into an event result; with no
 * handler, presses pass on.
 */
#include "controls/mouse_observer.h"

#include "guikit/control.h"

void CMouseObserver::onMouseEntered(CView* view, CFrame*)
{
    // A view that is no control replaces lastView but leaves lastTag.
    lastView = view;
    if (const auto* control = dynamic_cast<const CControl*>(view))
        lastTag = control->getTag();
}

CMouseEventResult CMouseObserver::onMouseDown(CFrame*, const CPoint& where, CButtonState buttons)
{
    return pressHandler && pressHandler(where, buttons) ? kMouseEventHandled : kMouseEventNotHandled;
}
