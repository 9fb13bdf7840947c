#pragma once
// The base of everything the frame shows. A view has a rectangle in window
// coordinates, an optional background bitmap, a dirty flag and mouse, wheel
// and key entry points. Mouse points are window coordinates, the system in
// which the view's own rectangle is given.
#include <atomic>
#include <cstdint>

#include "guikit/bitmap.h"
#include "guikit/draw_context.h"
#include "guikit/geometry.h"
#include "guikit/key_event.h"
#include "guikit/mouse_events.h"

class CFrame;

// A view class for the type query: its name and its base class.
struct CViewClass {
    const char* name;
    const CViewClass* base; // null for CView
};

class CView {
public:
    explicit CView(const CRect& size);
    virtual ~CView(); // forgets the background bitmap

    // GUI thread. Draws the background bitmap (its top-left piece) and ends
    // with setDirty(false).
    virtual void draw(CDrawContext* context);

    // Dirty views are redrawn at the frame's next idle. setDirty may be
    // called from any thread.
    virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_relaxed); }
    // Redraws the view now (GUI thread): the frame repaints the window
    // background beneath it, it and everything above it.
    virtual void invalid();

    // Mouse entry points (GUI thread); the defaults do nothing.
    virtual CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons);
    virtual CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons);
    virtual CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons);
    // distance > 0: the wheel turned away from the user. Answers whether the
    // turn was used.
    virtual bool onWheel(const CPoint& where, float distance, CButtonState buttons);
    // Keys reach the focused view: 1 handled, -1 not handled.
    virtual int32_t onKeyDown(CKeyEvent& key);
    virtual int32_t onKeyUp(CKeyEvent& key);

    // Whether the frame may route the mouse to this view at `where`.
    virtual bool hitTest(const CPoint& where) const { return size.pointInside(where); }
    void setMouseEnabled(bool state) { mouseEnabled.store(state, std::memory_order_relaxed); }
    bool getMouseEnabled() const { return mouseEnabled.load(std::memory_order_relaxed); }

    const CRect& getViewSize() const { return size; }
    CRect& getViewSize(CRect& out) const { return out = size; }
    virtual void setViewSize(const CRect& newSize);
    // Where drawing may reach; the frame repaints this area for the view.
    // Usually the view's rectangle.
    virtual CRect getDrawBounds() const { return size; }

    virtual void setBackground(CBitmap* bitmap); // remembers the new, forgets the old
    CBitmap* getBackground() const { return background; }

    CFrame* getFrame() const { return frame; }
    // Called by the frame when the view is added (and with null on removal).
    virtual void attached(CFrame* parent) { frame = parent; }

    // The type query: a view answers true for the name of its own class and
    // of each of its bases. Each class names itself and its base in a
    // kViewClass of its own and answers it from viewClass().
    static constexpr CViewClass kViewClass{"CView", nullptr};
    virtual const CViewClass& viewClass() const { return kViewClass; }
    const char* getClassName() const { return viewClass().name; }
    bool isTypeOf(const char* className) const;
    // A detached copy (same size, settings and bitmap), or null for views
    // that cannot be copied.
    virtual CView* newCopy() const { return new CView(*this); }

protected:
    CView(const CView& other);
    CView& operator=(const CView&) = delete;

    CRect size;
    CFrame* frame = nullptr;
    CBitmap* background = nullptr;

private:
    std::atomic<bool> dirty{false};
    std::atomic<bool> mouseEnabled{true};
};
