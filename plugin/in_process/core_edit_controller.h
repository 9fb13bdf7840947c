#pragma once
// The editor's view of an effect core in the same process: what a format
// whose editor runs beside its core (VST 2.4 today) gives the editor. It sits
// above both, so that the core knows nothing of the editor.
#include "editor/edit_controller.h"
#include "plugin/core/effect_core.h"

namespace tessarel {

class CoreEditController final : public EditController {
public:
    explicit CoreEditController(EffectCore& effect) : core(effect) {}

    float getParameter(int32_t index) override { return core.getParameter(index); }
    void setParameterAutomated(int32_t index, float value) override { core.setParameterAutomated(index, value); }
    void beginEdit(int32_t index) override { core.beginEdit(index); }
    void endEdit(int32_t index) override { core.endEdit(index); }
    void setParameter(int32_t index, float value) override { core.setParameter(index, value); }
    void setLearnTarget(int32_t index) override { core.setLearnTarget(index); }
    void setLearnMode(bool on) override { core.setLearnMode(on); }
    void getProgramName(char* name) override { core.getProgramName(name); }
    engine::PlayingStep playingStep() override { return core.gateEngine().playingStep(); }
    uint32_t programLoads() override { return core.programLoads(); }
    std::optional<PatternChoice> patternChoice() override { return core.patternChoice(); }
    void setPatternChoice(PatternChoice choice) override { core.setPatternChoice(choice); }

private:
    EffectCore& core;
};

} // namespace tessarel
