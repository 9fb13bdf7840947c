#pragma once
// The editor base for windows built with this toolkit: owns the frame while
// the window is open, answers the window rectangle, passes idle calls and
// keys to the frame, keeps the knob mode and hands the controls' edit
// gestures to the effect.
//
// A subclass sets `rect` in its constructor, and in open() first calls
// AEffGUIEditor::open(parent) (which closes a window still open: a second
// open acts as close-then-open), then creates `frame = new CFrame(...)`
// with the parent and `this`, fills it and answers true. close() deletes
// the frame and with it every control.
#include <cstdint>

#include "guikit/frame.h"
#include "plugin/vst/aeff_editor.h"

class AEffGUIEditor : public AEffEditor {
public:
    // On Windows the constructor starts OLE for the window (OleInitialize)
    // and the destructor ends it.
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override; // deletes a frame still open

    // Host's user-interface thread.
    bool getRect(ERect** outRect) override;
    bool open(void* parentWindow) override;
    void close() override;
    bool isOpen() const override { return frame != nullptr; }
    // Delivers the window's input and redraws what is dirty (CFrame::idle).
    void idle() override;
    // Passed to the frame: the focused control (the one that began the
    // last edit) gets them.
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

    CFrame* getFrame() const { return frame; }
    // The open window's input descriptor (see PlatformWindow), or -1.
    int eventDescriptor() const { return frame != nullptr ? frame->getEventDescriptor() : -1; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;
    // True while the keep-alive idle routine runs. This toolkit has no
    // modal loops of its own, so only doIdleStuff sets it.
    bool inIdleStuff = false;
    // Runs idle() with inIdleStuff set.
    void doIdleStuff();

private:
    int32_t knobMode = kCircularMode;
#if defined(_WIN32)
    // The thread whose OLE use the constructor started (0: none), so that
    // the destructor ends exactly that.
    unsigned long oleThread = 0;
#endif
};
