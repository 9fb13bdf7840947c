#pragma once
// Told by the frame when the pointer enters or leaves the innermost view
// under it. Not owned by the frame.
#include "guikit/geometry.h"
#include "guikit/mouse_events.h"

class CView;
class CFrame;

class IMouseObserver {
public:
    virtual ~IMouseObserver() = default;
    virtual void onMouseEntered(CView* view, CFrame* frame) = 0;
    virtual void onMouseExited(CView* view, CFrame* frame) = 0;
    // Further notifications, before the frame routes a move or a press;
    // answering kMouseEventHandled keeps the event from the views.
    virtual CMouseEventResult onMouseMoved(CFrame* frame, const CPoint& where, CButtonState buttons)
    {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseDown(CFrame* frame, const CPoint& where, CButtonState buttons)
    {
        return kMouseEventNotHandled;
    }
};
