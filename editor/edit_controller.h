#pragma once
// What the editor needs of the effect it edits. The VST 2.4 and CLAP builds
// implement it with the effect core in the same process; the LV2 UI, in its
// own binary, with port writes and messages to the DSP.
//
// Threads: every call on the user-interface thread.
#include <cstdint>

#include <optional>

#include "engine/playing_step.h"
#include "params/pattern_choice.h"

namespace tessarel {

class EditController {
public:
    virtual ~EditController() = default;

    // Normalised value (0..1) of a parameter as the effect holds it.
    virtual float getParameter(int32_t index) = 0;
    // A user edit the host records (automation), inside beginEdit/endEdit
    // where the control has a gesture.
    virtual void setParameterAutomated(int32_t index, float value) = 0;
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    // A change the host is not told of (while MIDI learn is on).
    virtual void setParameter(int32_t index, float value) = 0;

    // MIDI learn: arm the parameter the next moved controller binds to, and
    // the learn-mode switch (switching off saves the per-user file).
    virtual void setLearnTarget(int32_t index) = 0;
    virtual void setLearnMode(bool on) = 0;

    // The current program's name (25 bytes).
    virtual void getProgramName(char* name) = 0;

    // The step the effect played last (engine/playing_step.h); nothing
    // where the effect cannot tell.
    virtual engine::PlayingStep playingStep() { return {}; }
    // Counts program changes and loaded states: the editor starts a new
    // undo history whenever it moves.
    virtual uint32_t programLoads() { return 0; }
    // The effect's MIDI pattern choice; none where the editor cannot reach
    // it (the menu then offers no choice).
    virtual std::optional<PatternChoice> patternChoice() { return std::nullopt; }
    virtual void setPatternChoice(PatternChoice) {}
};

} // namespace tessarel
