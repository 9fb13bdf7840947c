#pragma once
// The LV2 UI: the plug-in's editor window embedded in the host's window,
// talking to the DSP only through the host: control port writes for the
// parameters, atom messages for MIDI learn and the program name.
//
// Threads: everything on the host's UI thread.
#include <cstdint>
#include <memory>
#include <optional>

#include <lv2/atom/forge.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "editor/edit_controller.h"
#include "guikit/gui_editor.h"
#include "params/gate_program.h"
#include "params/parameter_ids.h"
#include "plugin/lv2/urids.h"

namespace tessarel {
class TessarelEditor;
}

namespace tessarel::lv2 {

struct UiHost {
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    const LV2_URID_Map* map = nullptr;
    void* parent = nullptr;               // ui:parent, the host's X11 window
    const LV2UI_Resize* resize = nullptr; // optional
    const LV2UI_Touch* touch = nullptr;   // optional: edit gestures
    float scaleFactor = 0.0f;             // ui:scaleFactor from the options, 0 without one
};

class EditorUi final : public EditController, private AEffGUIEditor::WindowResizer {
public:
    explicit EditorUi(const UiHost& host);
    ~EditorUi() override; // closes the window

    // Opens the window inside the host's; false when it cannot.
    bool open();
    // The window's XID as the host's widget.
    LV2UI_Widget widget() const;

    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Drains the window's events and redraws; 0: the UI stays open.
    int idle();

    // EditController
    float getParameter(int32_t index) override;
    void setParameterAutomated(int32_t index, float value) override;
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    void setParameter(int32_t index, float value) override;
    void setLearnTarget(int32_t index) override;
    void setLearnMode(bool on) override;
    void getProgramName(char* name) override;
    // From the DSP's messages: each one counts as a processed block.
    engine::PlayingStep playingStep() override { return lastStep; }
    uint32_t programLoads() override { return programMessages; }
    // The DSP's choice as it last told it (none before it did); a choice is
    // sent to the DSP.
    std::optional<PatternChoice> patternChoice() override { return choice; }
    void setPatternChoice(PatternChoice newChoice) override;

private:
    // A scale change while open: the host is asked for the new size first.
    bool resizeWindow(int32_t width, int32_t height) override;
    void receiveMessage(const LV2_Atom& atom);
    // The effect took `value` for parameter `index`: mirror it and show it.
    void mirror(int32_t index, float value);
    // The DSP saw a control port change to `portValue`: unless it is one of
    // our own writes coming back, the host set it (a preset from its menu),
    // and the window follows.
    void followPort(int32_t index, float portValue);
    // Sends an object message to the DSP through the midi_in port (false:
    // it did not fit).
    template <class Body>
    bool sendMessage(LV2_URID type, Body&& body);

    UiHost host;
    Urids urids;
    LV2_Atom_Forge forge;
    float values[kNumParams];
    // The port values this UI wrote lately, per parameter, not yet seen back.
    struct OwnWrites {
        static constexpr uint32_t kKept = 16;
        float values[kKept];
        uint32_t next = 0;
        uint32_t count = 0;
    };
    OwnWrites ownWrites[kNumParams] = {};
    char programName[kNameSize] = {};
    std::optional<PatternChoice> choice;
    engine::PlayingStep lastStep;
    uint32_t stepMessages = 0;
    uint32_t programMessages = 0;
    bool announced = false; // the DSP was told this UI opened
    std::unique_ptr<TessarelEditor> editor;
};

} // namespace tessarel::lv2
