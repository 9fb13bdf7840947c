#pragma once
// Remembers the control the pointer entered last, for the editor's status
// line. Leaving a control changes nothing: its tag stays until another
// control is entered.
#include <cstdint>

#include "guikit/mouse_observer.h"

class CMouseObserver : public IMouseObserver {
public:
    void onMouseEntered(CView* view, CFrame* frame) override;
    void onMouseExited(CView* view, CFrame* frame) override {}

    int32_t getLastTag() const { return lastTag; }
    CView* getLastView() const { return lastView; }

    CView* lastView = nullptr; // not owned; never dereferenced here
    int32_t lastTag = 0;
};
