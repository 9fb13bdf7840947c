// Tessarel.vst3 used from both threads at once, as hosts use it: the
// editor's edits, value and text reads, program changes and state saves
// and loads on the user-interface thread, while the audio thread processes
// blocks with parameter points, proxy controllers and a context. Built for
// ThreadSanitizer by scripts/ci.d/47-vst3-tsan.sh; in the other builds it
// checks that nothing crashes or turns to NaN.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "editor/edit_controller.h"
#include "params/parameter_ids.h"
#include "plugin/vst3/component.h"
#include "plugin/vst3/component_factory.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

TEST(Vst3Race, UserInterfaceWorkWhileTheAudioThreadProcesses)
{
    void* obj = nullptr;
    ASSERT_EQ(vst3::createComponent(IComponent::kIid, &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);
    tessarel::EditController& editor = *static_cast<vst3::Component*>(component);
    Vst3TestHost host(component);
    ASSERT_TRUE(host.activate(44100.0, 256));
    const std::vector<unsigned char> state = host.saveState();
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};

    std::thread audio([&] {
        std::vector<float> left(256, 0.5f), right(256, -0.5f);
        ParamChanges changes;
        for (int block = 0; block < 400; ++block) {
            changes.clear();
            changes.add(kParamLink, 17, block % 3 == 0 ? 1.0 : 0.0);
            changes.add(kParamRate, 100, (block % 13) / 12.0);
            changes.add(0x20000 + 7, 0, (block % 128) / 127.0);
            changes.add(0x10000, 200, block % 50 == 0 ? 1.0 : 0.0);
            ProcessContext context = playingContext(block * 0.25, 120.0 + block % 7, 44100.0);
            float* io[2] = {left.data(), right.data()};
            host.process(io, io, 256, &changes, block % 4 == 0 ? nullptr : &context);
            for (float v : left)
                finite = finite && std::isfinite(v);
        }
        done.store(true);
    });

    int rounds = 0;
    while (!done.load()) {
        editor.beginEdit(kParamMix);
        editor.setParameterAutomated(kParamMix, (rounds % 10) / 10.0f);
        editor.endEdit(kParamMix);
        editor.setParameterAutomated(kParamFirstGate + rounds % 32, static_cast<float>(rounds % 2));
        EXPECT_TRUE(std::isfinite(host.value(kParamSwing)));
        host.text(kParamRate, (rounds % 13) / 12.0);
        host.info(kParamFirstGate + 20);
        host.controller->setParamNormalized(kParamLink, rounds % 2);
        if (rounds % 16 == 0)
            host.controller->setParamNormalized(0x10001, (rounds % 60) / 59.0);
        if (rounds % 16 == 8) {
            EXPECT_EQ(host.saveState().size(), 2908u);
            EXPECT_EQ(host.loadState(state), kResultOk);
        }
        ++rounds;
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(rounds, 0);
}

} // namespace
} // namespace tessarel::testing
