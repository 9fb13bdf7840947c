#pragma once
// The editor base for windows built with this toolkit: owns the frame while
// the window is open, answers the window rectangle, passes idle calls and
// keys to the frame, keeps the knob mode and hands the controls' edit
// gestures to the effect.
//
// A subclass sets `rect` in its constructor, and in open() first calls
// AEffGUIEditor::open(parent) (which closes a window still open: a second
// open acts as close-then-open), then creates `frame = new CFrame(...)`
// with the parent and `this`, fills it, calls confirmWindowSize() and
// answers true. close() deletes the frame and with it every control.
//
// Scale: `rect` is the window in logical pixels; the frame works in those
// coordinates and draws at getScale() (1, 1.5 or 2), and getWindowRect
// answers the window's real size, `rect` times the scale. The scale is the
// user's choice if one is made, else the host's hint, else the desktop's
// (read when the window opens, or at the first question before that), else
// 1. A change while the window is open asks the host through the
// WindowResizer first: only when the host accepts does the window take the
// new size, otherwise the change is undone, so the host's idea of the size
// and the window's never differ. All of it runs on the host's user-interface
// thread.
//
// The VST 2.4 editor calls (getRect, onKeyDown, onKeyUp) are converted here,
// once, into the toolkit's own (getWindowRect, handleKeyDown/handleKeyUp with
// a CKeyEvent), which the other formats call directly.
#include <cstdint>
#include <optional>
#include <string>

#include "guikit/frame.h"
#include "guikit/ui_scale.h"
#include "plugin/vst/aeff_editor.h"

class AEffGUIEditor : public AEffEditor {
public:
    // Told when the scale changes while the window is open, with the new
    // size in pixels; answers whether the host accepted it.
    class WindowResizer {
    public:
        virtual ~WindowResizer() = default;
        virtual bool resizeWindow(int32_t width, int32_t height) = 0;
    };

    // On Windows the constructor starts OLE for the window (OleInitialize)
    // and the destructor ends it.
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override; // deletes a frame still open

    // Host's user-interface thread.
    // The window's real size in pixels: `rect` times the scale in use.
    virtual CRect getWindowRect();
    // getWindowRect, in the VST 2.4 host's form.
    bool getRect(ERect** outRect) override;
    bool open(void* parentWindow) override;
    void close() override;
    bool isOpen() const override { return frame != nullptr; }
    // Delivers the window's input and redraws what is dirty (CFrame::idle).
    void idle() override;
    // Keys in the toolkit's form, from any format: passed to the frame, where
    // the focused control (the one that began the last edit) gets them.
    // Answers whether a control used the key.
    bool handleKeyDown(CKeyEvent& key);
    bool handleKeyUp(CKeyEvent& key);
    // The VST 2.4 host's keys, as CKeyEvents to handleKeyDown/handleKeyUp.
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    // The host's own wheel message is not used: wheel turns that reach the
    // window arrive through the frame.
    bool onWheel(float distance) override { return false; }
    bool setKnobMode(int32_t mode) override;
    int32_t getKnobMode() const { return knobMode; }

    // Edit gestures from the controls, with the control's tag. They reach
    // the effect's beginEdit/endEdit with parameterIndexForTag(tag); an
    // index below 0 sends nothing.
    virtual void beginEdit(int32_t tag);
    virtual void endEdit(int32_t tag);
    // The parameter a control's tag stands for; by default the tag itself.
    // Editors whose tags are not parameter indexes override it.
    virtual int32_t parameterIndexForTag(int32_t tag) const { return tag; }
    // A press where no view lies (GUI thread, from the frame's input).
    virtual void onBackgroundMouseDown(const CPoint& where, CButtonState buttons) {}
    // A key pressed while no modal view is shown, before the focused view
    // sees it: the window's own shortcuts. True when used.
    virtual bool onShortcutKey(const CKeyEvent& key) { return false; }
    // The clipboard's text after CFrame::pasteFromClipboard; null: none.
    virtual void onClipboardText(const std::string* text) {}

    CFrame* getFrame() const { return frame; }
    // The open window's input descriptor (see PlatformWindow), or -1.
    int eventDescriptor() const { return frame != nullptr ? frame->getEventDescriptor() : -1; }

    // A host's scale hint (VST2 'PreS'/'AeCs' vendor call, LV2
    // ui:scaleFactor, CLAP gui.set_scale); any positive value, rounded to
    // the nearest supported scale (1, 1.5, 2). Non-finite or <= 0: no hint.
    void setHostScale(double scale);
    // The scale in use: the user's choice if made, else the host hint, else
    // the desktop, else 1.
    double getScale() const { return getUiScale().value(); }
    tessarel::gui::UiScale getUiScale() const;
    // Not owned; null: nobody to ask, so no change while the window is open.
    // An editor built with a VST 2.4 effect asks that effect's host
    // (audioMasterSizeWindow) until another resizer is set.
    void setWindowResizer(WindowResizer* resizer) { windowResizer = resizer; }
    // After the frame exists (a subclass's open): when the window opened at
    // another size than getRect last answered while it was closed (the
    // desktop's DPI read at open differs), tells the host the real size; a
    // host that refuses gets the window at the size it was told.
    void confirmWindowSize();
    // The user's own choice, or none for automatic. Answers false when the
    // window is open and the host refused the new size (nothing changed).
    bool setUserScale(std::optional<tessarel::gui::UiScale> scale);
    std::optional<tessarel::gui::UiScale> getUserScale() const { return userScale; }

protected:
    CRect rect{};
    CFrame* frame = nullptr;
    // True while the keep-alive idle routine runs. This toolkit has no
    // modal loops of its own, so only doIdleStuff sets it.
    bool inIdleStuff = false;
    // Runs idle() with inIdleStuff set.
    void doIdleStuff();

private:
    // Runs `change` on the scale settings; with the window open and the
    // scale changed, asks the host and keeps the change only if it agrees.
    template <typename Change>
    bool changeScale(Change change);

    class HostWindowResizer final : public WindowResizer {
    public:
        explicit HostWindowResizer(AudioEffect* e) : effect(e) {}
        bool resizeWindow(int32_t width, int32_t height) override;

    private:
        AudioEffect* effect;
    };

    int32_t knobMode = kCircularMode;
    ERect scaledRect{};
    HostWindowResizer hostWindowResizer{effect};
    std::optional<tessarel::gui::UiScale> userScale;
    std::optional<tessarel::gui::UiScale> hostScale;
    // Read on first need and again at each open, with the host's window.
    mutable std::optional<tessarel::gui::UiScale> desktop;
    mutable bool desktopRead = false;
    // The scale getRect answered while the window was closed.
    std::optional<tessarel::gui::UiScale> answeredScale;
    WindowResizer* windowResizer = nullptr;
#if defined(_WIN32)
    // The thread whose OLE use the constructor started (0: none), so that
    // the destructor ends exactly that.
    unsigned long oleThread = 0;
#endif
};
