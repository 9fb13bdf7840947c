// Learn mode, armed as the editor arms it, binds the next controller moved
// through a proxy and saves the per-user file for the next instance.
#include "params/parameter_ids.h"
#include "plugin/vst3/component.h"
#include "plugin/vst3/component_factory.h"
#include "tests/vst3/midi_learn_support.h"

namespace tessarel::testing {
namespace {

using Vst3LearnMode = Vst3MidiLearnTest;

IComponent* made()
{
    void* obj = nullptr;
    vst3::createComponent(IComponent::kIid, &obj);
    return static_cast<IComponent*>(obj);
}

TEST_F(Vst3LearnMode, BindsTheNextControllerAndSavesTheFile)
{
    IComponent* component = made();
    ASSERT_NE(component, nullptr);
    EffectCore& effect = static_cast<vst3::Component*>(component)->effect();
    Vst3TestHost host(component);
    ASSERT_TRUE(host.activate(44100.0, 128));
    effect.setLearnMode(true);
    effect.setLearnTarget(kParamFirstGate + 2);
    sendControl(host, {{74, 63.0 / 127.0}});
    EXPECT_EQ(effect.learnMapEntry(74), 32 + kParamFirstGate + 2);
    EXPECT_EQ(host.value(kParamFirstGate + 2), 0.0); // 63: below one half, off
    sendControl(host, {{74, 64.0 / 127.0}});
    EXPECT_EQ(host.value(kParamFirstGate + 2), 1.0);
    effect.setLearnMode(false);
    EXPECT_EQ(std::filesystem::file_size(userFile()), 275u);

    Vst3TestHost other(made());
    ASSERT_TRUE(other.activate(44100.0, 128));
    sendControl(other, {{74, 1.0}});
    EXPECT_EQ(other.value(kParamFirstGate + 2), 1.0);
    sendControl(other, {{74, 0.0}});
    EXPECT_EQ(other.value(kParamFirstGate + 2), 0.0);
}

} // namespace
} // namespace tessarel::testing
