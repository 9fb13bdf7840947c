/*
 * Holds the child views and at most one modal view, paints them into a back buffer and routes
 * mouse, keyboard and clipboard input to them or to the editor. Input arrives in device pixels and
 * is turned into logical coordinates before a view is chosen. Changes collect as a pending area, a
 * full-redraw flag or dirty views; idle pumps the events, paints what has collected and presents
 * the result once. Outside idle, invalidRect and setScale paint and present at once. The pointers
 * for focus, capture and hover refer to views held elsewhere, so they must be cleared whenever a
 * view leaves.
 */
#include "guikit/frame.h"

#include <algorithm>

#include "guikit/gui_editor.h"

namespace {
tessarel::gui::UiScale scaleOf(const AEffGUIEditor* editor)
{
    return editor != nullptr ? editor->getUiScale() : tessarel::gui::UiScale();
}
} // namespace

// Reads the scale once, before the back buffer is sized with it; without an editor the default
// scale applies.
CFrame::CFrame(const CRect& rect, void* systemWindow, AEffGUIEditor* owner)
    : CFrame(rect, systemWindow, owner, scaleOf(owner))
{
}

CFrame::CFrame(const CRect& rect, void* systemWindow, AEffGUIEditor* owner, tessarel::gui::UiScale s)
    : CView(rect), editor(owner), scale(s), backBuffer(s.toDevice(rect.width()), s.toDevice(rect.height()))
{
    window = tessarel::gui::createPlatformWindow(systemWindow, backBuffer.get(), deviceInput);
    views.reserve(32);
    dirtyViews.reserve(32);
    drawnAreas.reserve(32);
}

// The frame owns the views still in its list: removeAll deletes them while the window still
// exists. The modal view is only let go, not deleted.
CFrame::~CFrame()
{
    modalView = nullptr;
    focusView = nullptr;
    mouseDownView = nullptr;
    hoverView = nullptr;
    mouseObserver = nullptr;
    removeAll(true);
    window.reset();
}

bool CFrame::addView(CView* view)
{
    // A view listed twice would be drawn twice and deleted twice by removeAll.
    if (view == nullptr || isChild(view) || view == this)
        return false;
    views.push_back(view);
    view->attached(this);
    // Nothing is drawn here; the next idle paints the area.
    pendingArea = pendingArea.united(view->getDrawBounds());
    return true;
}

// Works on listed children only: a modal view is not in the list, so it answers false for one
// unless it was also added. All pointers to the view are dropped and its bounds read before the
// delete.
bool CFrame::removeView(CView* view, bool deleteIt)
{
    const auto it = std::find(views.begin(), views.end(), view);
    if (it == views.end())
        return false;
    views.erase(it);
    forgetReferencesTo(view);
    pendingArea = pendingArea.united(view->getDrawBounds());
    view->attached(nullptr);
    if (deleteIt)
        delete view;
    return true;
}

void CFrame::removeAll(bool deleteThem)
{
    // The list is emptied first, so a view that calls back into the frame while being detached or
    // deleted finds no half-removed children.
    std::vector<CView*> old;
    old.swap(views);
    for (CView* view : old) {
        forgetReferencesTo(view);
        view->attached(nullptr);
        if (deleteThem)
            delete view;
    }
    fullRedrawPending = true;
}

// Leaves modalView alone, as that view is held apart from the children; setModalView clears these
// three pointers itself when it drops one.
void CFrame::forgetReferencesTo(const CView* view)
{
    if (focusView == view)
        focusView = nullptr;
    if (mouseDownView == view)
        mouseDownView = nullptr;
    if (hoverView == view)
        hoverView = nullptr;
}

bool CFrame::isChild(const CView* view) const
{
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(int32_t index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return views[static_cast<std::size_t>(index)];
}

void CFrame::setBackground(CBitmap* bitmap)
{
    CView::setBackground(bitmap);
    fullRedrawPending = true;
}

// A null view ends the modal state. While one modal view is up another is refused, so the caller
// has to pass null first; passing the current one again changes nothing. The old view is detached
// but stays the caller's to delete.
bool CFrame::setModalView(CView* view)
{
    if (view != nullptr && modalView != nullptr && view != modalView)
        return false;
    if (view == modalView)
        return true;
    CView* old = modalView;
    // Switched before any repaint, so that invalidRect on the old view's area paints what lies
    // beneath it rather than the view itself.
    modalView = view;
    if (old != nullptr) {
        if (mouseDownView == old)
            mouseDownView = nullptr;
        if (hoverView == old)
            hoverView = nullptr;
        if (focusView == old)
            focusView = nullptr;
        old->attached(nullptr);
        invalidRect(old->getDrawBounds());
    }
    if (view != nullptr) {
        view->attached(this);
        invalidRect(view->getDrawBounds());
    }
    return true;
}

int32_t CFrame::getKnobMode() const
{
    return editor != nullptr ? editor->getKnobMode() : ownKnobMode;
}

void CFrame::beginEdit(int32_t tag)
{
    if (editor != nullptr)
        editor->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag)
{
    if (editor != nullptr)
        editor->endEdit(tag);
}

// ---- drawing ---------------------------------------------------------------

void CFrame::setScale(tessarel::gui::UiScale newScale)
{
    if (newScale == scale)
        return;
    // The logical size stays as it is and only the buffer grows or shrinks: a frame 400 wide has
    // 600 device pixels per row at scale 1.5.
    scale = newScale;
    backBuffer.resize(scale.toDevice(size.width()), scale.toDevice(size.height()));
    if (window)
        window->resize(backBuffer.get());
    // Areas still waiting are covered by the full draw below, which also marks the whole frame for
    // presenting.
    pendingArea = CRect();
    pendingPresent = CRect();
    fullRedrawPending = false;
    draw(nullptr);
    if (!insideIdle)
        presentPending();
}

void CFrame::paintBackground(CDrawContext& context, const CRect& area)
{
    // The black fill is skipped only when an opaque background covers the whole area; otherwise
    // old pixels would show through transparent parts or beyond the picture's edge.
    const bool covered = background != nullptr && background->isOpaque(scale) &&
                         CRect(0, 0, background->getWidth(), background->getHeight()).contains(area);
    if (!covered)
        context.fillRect(area, 0x000000u);
    // The area's own corner is the source point, which pins the picture to the frame's origin: an
    // area starting at (100, 50) shows the picture from (100, 50).
    if (background != nullptr)
        background->draw(&context, area, area.topLeft());
}

// Paints back to front: background, children in the order they were added, then the modal view on
// top. Each view reaching into the area is drawn, and the clip keeps its pixels inside it. The
// result stays in the back buffer until presentPending.
void CFrame::redrawArea(const CRect& area)
{
    const CRect r = area.intersected(bounds());
    if (r.isEmpty())
        return;
    CDrawContext context(backBuffer.get(), scale);
    context.setClipRect(r);
    paintBackground(context, r);
    // Index loop: a view's draw must not add or remove views, but stay safe.
    for (std::size_t i = 0; i < views.size(); ++i) {
        CView* view = views[i];
        if (view->getDrawBounds().rectOverlap(r))
            view->draw(&context);
    }
    if (modalView != nullptr && modalView->getDrawBounds().rectOverlap(r))
        modalView->draw(&context);
    pendingPresent = pendingPresent.united(r);
}

void CFrame::presentPending()
{
    // Without a window the area stays pending.
    if (pendingPresent.isEmpty() || !window)
        return;
    window->present(scale.toDevice(pendingPresent));
    window->flush();
    pendingPresent = CRect();
}

// Paints into the back buffer at once, but during idle the presenting is left to its end, so
// several changes reach the window together.
void CFrame::invalidRect(const CRect& area)
{
    redrawArea(area);
    if (!insideIdle)
        presentPending();
}

// The context passed in is ignored; the frame paints all of itself through its own buffer.
void CFrame::draw(CDrawContext*)
{
    redrawArea(bounds());
    setDirty(false);
}

void CFrame::idle()
{
    if (!window)
        return; // an editor closes such a frame at once
    // Events come before painting, so what they change is drawn in this same pass.
    insideIdle = true;
    window->pumpEvents();

    if (fullRedrawPending) {
        fullRedrawPending = false;
        pendingArea = CRect();
        draw(nullptr);
    } else if (!pendingArea.isEmpty()) {
        // Copied and cleared before drawing, so an area added while views draw is kept for the
        // next idle.
        const CRect area = pendingArea;
        pendingArea = CRect();
        redrawArea(area);
    }

    // Which views are dirty is settled before anything is drawn: drawing
    // one area clears the flags of every view reaching into it.
    dirtyViews.clear();
    for (CView* view : views) {
        if (view->isDirty())
            dirtyViews.push_back(view);
    }
    if (modalView != nullptr && modalView->isDirty())
        dirtyViews.push_back(modalView);
    drawnAreas.clear();
    for (CView* view : dirtyViews) {
        const CRect area = view->getDrawBounds();
        // Only full containment counts. A view that an earlier area merely overlapped may have
        // lost its dirty flag with part of it unpainted, so it is still drawn here from the
        // settled list.
        const bool done = std::any_of(drawnAreas.begin(), drawnAreas.end(),
                                      [&](const CRect& drawn) { return drawn.contains(area); });
        if (done)
            continue;
        redrawArea(area);
        drawnAreas.push_back(area);
        if (view->isDirty())
            view->setDirty(false); // a view outside the window stays clean too
    }
    insideIdle = false;
    presentPending();
}

// ---- input -----------------------------------------------------------------

CView* CFrame::getViewAt(const CPoint& where) const
{
    // Searched from the last added view backwards, the reverse of the drawing order, so the
    // topmost view under the pointer wins.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->getMouseEnabled() && (*it)->hitTest(where))
            return *it;
    }
    return nullptr;
}

CView* CFrame::mouseTargetAt(const CPoint& where) const
{
    // A modal view shuts out the children: a point outside it has no target at all.
    if (modalView != nullptr)
        return modalView->getMouseEnabled() && modalView->hitTest(where) ? modalView : nullptr;
    return getViewAt(where);
}

void CFrame::updateHover(const CPoint& where)
{
    CView* now = mouseTargetAt(where);
    if (now == hoverView)
        return;
    CView* old = hoverView;
    // Stored before the observer is called, so a nested call for the same point finds no change
    // and does not report it twice.
    hoverView = now;
    if (mouseObserver != nullptr && old != nullptr)
        mouseObserver->onMouseExited(old, this);
    if (mouseObserver != nullptr && now != nullptr)
        mouseObserver->onMouseEntered(now, this);
}

void CFrame::handleMouseDown(const CPoint& where, CButtonState buttons)
{
    if (mouseDownView != nullptr) {
        // Another button during a capture belongs to the same gesture.
        mouseDownView->onMouseDown(where, buttons);
        return;
    }
    // Hover comes first, so the observer hears that a view was entered before it hears of the
    // press on it. A press the observer handles reaches neither view nor editor.
    updateHover(where);
    if (mouseObserver != nullptr &&
        mouseObserver->onMouseDown(this, where, buttons) == kMouseEventHandled)
        return;
    CView* target = mouseTargetAt(where);
    if (target == nullptr) {
        // With a modal view up, a press beside it is dropped and the editor is not told.
        if (editor != nullptr && modalView == nullptr)
            editor->onBackgroundMouseDown(where, buttons);
        return;
    }
    const CMouseEventResult result = target->onMouseDown(where, buttons);
    // The view may have been removed (or the modal view dropped) meanwhile.
    const bool stillThere = target == modalView || isChild(target);
    // From here on moves and further presses go to this view wherever the pointer is, until a
    // button is released. The check above compares pointers only, so it holds even for a view
    // already deleted.
    if (result == kMouseEventHandled && stillThere)
        mouseDownView = target;
}

void CFrame::handleMouseMoved(const CPoint& where, CButtonState buttons)
{
    if (mouseDownView != nullptr) {
        mouseDownView->onMouseMoved(where, buttons);
        return;
    }
    updateHover(where);
    if (mouseObserver != nullptr &&
        mouseObserver->onMouseMoved(this, where, buttons) == kMouseEventHandled)
        return;
    if ((buttons & kButtonMask) != 0)
        return; // held since a press nobody captured
    if (CView* target = mouseTargetAt(where))
        target->onMouseMoved(where, buttons & ~kButtonMask);
}

void CFrame::handleMouseUp(const CPoint& where, CButtonState buttons)
{
    if (CView* target = mouseDownView) {
        // Ended before the call, so the view may remove itself or open a modal view from its
        // onMouseUp.
        mouseDownView = nullptr;
        target->onMouseUp(where, buttons);
    }
    // Hover stood still during the capture, so it catches up with the pointer here.
    updateHover(where);
}

// The wheel goes to the view under the pointer, whatever view has the focus or the capture.
void CFrame::handleWheel(const CPoint& where, float distance, CButtonState buttons)
{
    if (CView* target = mouseTargetAt(where))
        target->onWheel(where, distance, buttons);
}

void CFrame::handleMouseLeft()
{
    if (mouseDownView != nullptr)
        return; // the capture goes on outside the window
    if (hoverView != nullptr) {
        CView* old = hoverView;
        hoverView = nullptr;
        if (mouseObserver != nullptr)
            mouseObserver->onMouseExited(old, this);
    }
}

// The editor's shortcuts come before the focused view, but not while a modal view is up: then it
// alone gets the keys. Only an answer of exactly 1 from the view counts as handled.
bool CFrame::handleKeyDown(CKeyEvent& key)
{
    if (modalView == nullptr && editor != nullptr && editor->onShortcutKey(key))
        return true;
    CView* target = modalView != nullptr ? modalView : focusView;
    return target != nullptr && target->onKeyDown(key) == 1;
}

void CFrame::handleClipboardText(const std::string* text)
{
    if (editor != nullptr)
        editor->onClipboardText(text);
}

bool CFrame::copyToClipboard(const std::string& text)
{
    return window != nullptr && window->setClipboardText(text);
}

// The text goes to the editor through handleClipboardText, with null when there is no window or
// nothing to paste. On Later this call tells the editor nothing.
void CFrame::pasteFromClipboard()
{
    if (!window) {
        handleClipboardText(nullptr);
        return;
    }
    std::string text;
    switch (window->readClipboardText(text)) {
    case tessarel::gui::ClipboardAnswer::Text:
        handleClipboardText(&text);
        break;
    case tessarel::gui::ClipboardAnswer::Empty:
        handleClipboardText(nullptr);
        break;
    case tessarel::gui::ClipboardAnswer::Later:
        break;
    }
}

bool CFrame::handleKeyUp(CKeyEvent& key)
{
    CView* target = modalView != nullptr ? modalView : focusView;
    return target != nullptr && target->onKeyUp(key) == 1;
}

// The scale is read at each event, so input stays right after setScale: at scale 2, device point
// (300, 100) becomes logical (150, 50).
void CFrame::DeviceInput::handleMouseDown(const CPoint& where, CButtonState buttons)
{
    frame.handleMouseDown(frame.scale.toLogical(where), buttons);
}

void CFrame::DeviceInput::handleMouseMoved(const CPoint& where, CButtonState buttons)
{
    frame.handleMouseMoved(frame.scale.toLogical(where), buttons);
}

void CFrame::DeviceInput::handleMouseUp(const CPoint& where, CButtonState buttons)
{
    frame.handleMouseUp(frame.scale.toLogical(where), buttons);
}

void CFrame::DeviceInput::handleWheel(const CPoint& where, float distance, CButtonState buttons)
{
    // Only the position is converted; the wheel distance is no length in pixels and passes
    // unchanged.
    frame.handleWheel(frame.scale.toLogical(where), distance, buttons);
}
