#pragma once
// The plug-in window: owns the views added to it (deleting them with
// itself), paints them over its background bitmap into a back buffer that
// a platform window shows, and routes the mouse and keys to them.
//
// Mouse routing: a press goes to the topmost (last added) mouse-enabled
// view under the pointer; if it answers kMouseEventHandled, that view
// captures the mouse and gets every move and the release, also outside its
// rectangle, until the release. Moves with no button held go to the view
// under the pointer without button flags; moves with a button held and no
// capture go nowhere. The wheel goes to the view under the pointer. While a
// modal view is set, it alone receives the mouse (inside its rectangle). A
// press on the bare background (no view, no modal view) goes to the
// editor's onBackgroundMouseDown.
// The mouse observer hears onMouseEntered/onMouseExited whenever the view
// under the pointer changes (not during a capture: the change is reported
// at the release) and when the pointer leaves the window.
//
// Drawing: idle() first delivers the platform's pending input, then redraws
// every view whose isDirty() is true: the window background beneath its
// drawing area first, then every view reaching into that area in adding
// order (so views lying above it stay above), then the modal view.
// invalid() on a view redraws its area at once. Everything runs on the GUI
// thread; only setDirty/setValue on views may come from other threads.
//
// Scale: the frame, its views and every mouse point work in logical window
// coordinates (the rectangle given at construction). The back buffer and
// the platform window have the size of that rectangle at the frame's scale
// (guikit/ui_scale.h), the views draw into it through a context of that
// scale, and the platform window's device-pixel input is turned into
// logical points before it reaches the views.
#include <cstdint>
#include <memory>
#include <vector>

#include "guikit/mouse_observer.h"
#include "guikit/pixel_surface.h"
#include "guikit/platform/platform_window.h"
#include "guikit/view.h"

class AEffGUIEditor;

class CFrame : public CView, public tessarel::gui::EventSink {
public:
    // systemWindow: the host's parent window (X11: the XID as a pointer;
    // Windows: the HWND); null for an offscreen frame. editor may be null;
    // the frame takes the editor's scale (AEffGUIEditor::getScale), or 1.
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor, tessarel::gui::UiScale scale);
    ~CFrame() override; // deletes every view, then closes the window

    bool addView(CView* view); // takes ownership; false for null or a view already added
    bool removeView(CView* view, bool deleteIt = true);
    void removeAll(bool deleteThem = true);
    bool isChild(const CView* view) const;
    int32_t getNbViews() const { return static_cast<int32_t>(views.size()); }
    CView* getView(int32_t index) const;

    void setBackground(CBitmap* bitmap) override; // repaints everything at the next idle
    void setMouseObserver(IMouseObserver* observer) { mouseObserver = observer; }
    IMouseObserver* getMouseObserver() const { return mouseObserver; }
    // Shows `view` above everything and gives it the mouse; null removes
    // it. Not owned. Answers false when another modal view is shown.
    bool setModalView(CView* view);
    CView* getModalView() const { return modalView; }
    void setFocusView(CView* view) { focusView = view; }
    CView* getFocusView() const { return focusView; }

    tessarel::gui::UiScale getScale() const { return scale; }
    // Resizes the back buffer and the platform window to the new scale and
    // redraws everything at once (GUI thread).
    void setScale(tessarel::gui::UiScale newScale);

    // GUI thread, from the editor's idle: input, then redrawing.
    void idle();
    // Redraws `area` now and shows it.
    void invalidRect(const CRect& area);
    // Marks the whole window for redrawing at the next idle.
    void redrawAll() { fullRedrawPending = true; }
    void draw(CDrawContext* context) override;

    AEffGUIEditor* getEditor() const { return editor; }
    void beginEdit(int32_t tag);
    void endEdit(int32_t tag);
    // The editor's knob mode; a frame without an editor keeps its own.
    int32_t getKnobMode() const;
    void setKnobMode(int32_t mode) { ownKnobMode = mode; }

    // The topmost mouse-enabled view under `where` (modal view excluded).
    CView* getViewAt(const CPoint& where) const;
    CView* getMouseDownView() const { return mouseDownView; }
    CView* getHoverView() const { return hoverView; }

    // Device pixels: the logical size times the scale.
    const PixelSurface& getBackBuffer() const { return backBuffer.get(); }
    // False when a parent window was given but no window could be made in
    // it (no display, a parent that does not exist); such a frame is closed
    // again at once by its editor.
    bool hasWindow() const { return window != nullptr; }
    bool isOffscreen() const { return window != nullptr && window->isOffscreen(); }
    uintptr_t getSystemWindow() const { return window != nullptr ? window->nativeHandle() : 0; }
    int getEventDescriptor() const { return window != nullptr ? window->eventDescriptor() : -1; }

    // Input entry points, in logical window coordinates: the platform
    // window's input reaches them through a converter, and tests may call
    // them directly (see guikit/testing.h).
    void handleMouseDown(const CPoint& where, CButtonState buttons) override;
    void handleMouseMoved(const CPoint& where, CButtonState buttons) override;
    void handleMouseUp(const CPoint& where, CButtonState buttons) override;
    void handleWheel(const CPoint& where, float distance, CButtonState buttons) override;
    void handleMouseLeft() override;
    bool handleKeyDown(CKeyEvent& key) override;
    bool handleKeyUp(CKeyEvent& key) override;
    void handleClipboardText(const std::string* text) override;

    // The system clipboard as text (see PlatformWindow). A paste's text
    // reaches the editor's onClipboardText, at once or at a later idle.
    bool copyToClipboard(const std::string& text);
    void pasteFromClipboard();
    // The entry the platform window uses: device pixels, turned into
    // logical points here. Tests may drive it as a window would.
    tessarel::gui::EventSink& getDeviceInput() { return deviceInput; }

    static constexpr CViewClass kViewClass{"CFrame", &CView::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return nullptr; }

private:
    // The platform window's input, in device pixels, on its way to the
    // logical entry points.
    class DeviceInput final : public tessarel::gui::EventSink {
    public:
        explicit DeviceInput(CFrame& f) : frame(f) {}
        void handleMouseDown(const CPoint& where, CButtonState buttons) override;
        void handleMouseMoved(const CPoint& where, CButtonState buttons) override;
        void handleMouseUp(const CPoint& where, CButtonState buttons) override;
        void handleWheel(const CPoint& where, float distance, CButtonState buttons) override;
        void handleMouseLeft() override { frame.handleMouseLeft(); }
        bool handleKeyDown(CKeyEvent& key) override { return frame.handleKeyDown(key); }
        bool handleKeyUp(CKeyEvent& key) override { return frame.handleKeyUp(key); }
        void handleClipboardText(const std::string* text) override { frame.handleClipboardText(text); }

    private:
        CFrame& frame;
    };

    CRect bounds() const { return CRect(0, 0, size.width(), size.height()); }
    void redrawArea(const CRect& area);
    void paintBackground(CDrawContext& context, const CRect& area);
    void presentPending();
    CView* mouseTargetAt(const CPoint& where) const;
    void updateHover(const CPoint& where);
    void forgetReferencesTo(const CView* view);

    AEffGUIEditor* editor;
    tessarel::gui::UiScale scale;
    PixelBuffer backBuffer;
    DeviceInput deviceInput{*this};
    std::unique_ptr<tessarel::gui::PlatformWindow> window;
    std::vector<CView*> views;
    IMouseObserver* mouseObserver = nullptr;
    CView* modalView = nullptr;
    CView* focusView = nullptr;
    CView* mouseDownView = nullptr;
    CView* hoverView = nullptr;
    int32_t ownKnobMode = kCircularMode;

    bool fullRedrawPending = true;
    bool insideIdle = false;
    CRect pendingArea;    // to redraw at the next idle (views added)
    CRect pendingPresent; // drawn, not yet shown
    // Reused every idle, so that an idle allocates nothing.
    std::vector<CView*> dirtyViews;
    std::vector<CRect> drawnAreas;
};
