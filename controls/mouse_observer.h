#pragma once
// Remembers the control the pointer entered last, for the editor's status
// line. Leaving a control changes nothing: its tag stays until another
// control is entered.
#include <cstdint>
#include <functional>

#include "guikit/mouse_observer.h"

class CMouseObserver : public IMouseObserver {
public:
    void onMouseEntered(CView* view, CFrame* frame) override;
    void onMouseExited(CView* view, CFrame* frame) override {}

    int32_t getLastTag() const { return lastTag; }
    // Told of every press before the views; answering true keeps the press
    // from them (the editor's right click in the step area).
    using PressHandler = std::function<bool(const CPoint& where, CButtonState buttons)>;
    void setPressHandler(PressHandler handler) { pressHandler = std::move(handler); }
    CMouseEventResult onMouseDown(CFrame* frame, const CPoint& where, CButtonState buttons) override;
    CView* getLastView() const { return lastView; }

    CView* lastView = nullptr; // not owned; never dereferenced here
    int32_t lastTag = 0;

private:
    PressHandler pressHandler;
};
