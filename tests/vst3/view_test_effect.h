#pragma once
// What the editor view tests give a view: the effect as the component holds
// it, a core and the editor it owns for its whole life, which mirrors the
// core's changes. `onEdit` runs inside every automated edit from the editor
// (a host reacting on the spot).
#include <functional>

#include "editor/tessarel_editor.h"
#include "plugin/in_process/core_edit_controller.h"
#include "plugin/core/effect_core.h"
#include "plugin/core/effect_host.h"

namespace tessarel::vst3 {

class TestEffect final : public EffectHost, public EditController, public ParameterObserver {
public:
    TestEffect() { core.setParameterObserver(this); }
    ~TestEffect() override { core.setParameterObserver(nullptr); }

    void parameterAutomated(int32_t, float) override {}
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}

    float getParameter(int32_t index) override { return controller.getParameter(index); }
    void setParameterAutomated(int32_t index, float value) override
    {
        controller.setParameterAutomated(index, value);
        ++edits;
        if (onEdit)
            onEdit();
    }
    void setParameter(int32_t index, float value) override { controller.setParameter(index, value); }
    void setLearnTarget(int32_t index) override { controller.setLearnTarget(index); }
    void setLearnMode(bool on) override { controller.setLearnMode(on); }
    void getProgramName(char* name) override { controller.getProgramName(name); }
    void parameterChanged(int32_t index, float value) override { editor.setParameter(index, value); }

    EffectCore core{*this};
    CoreEditController controller{core};
    TessarelEditor editor{*this};
    int edits = 0;
    std::function<void()> onEdit;
};

} // namespace tessarel::vst3
