// Tessarel.vst3 used from both threads at once, as hosts use it: the
// editor's edits, value and text reads, program changes and state saves
// and loads on the user-interface thread, while the audio thread processes
// blocks with parameter points (programs too), proxy controllers and a
// context. Built for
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
    // Each side goes on until the other has done its share: the audio
    // thread at least kMinBlocks blocks and until the user-interface thread
    // has done kRounds rounds (bounded by a count, not a time, so that a
    // slow or loaded machine only takes longer), which goes on until the
    // audio thread stops.
    constexpr int kMinBlocks = 400;
    constexpr int kMaxBlocks = 1 << 18;
    constexpr int kRounds = 64;
    std::atomic<int> roundsDone{0};
    std::atomic<bool> done{false};
    std::atomic<bool> finite{true};
    int blocks = 0;

    std::thread audio([&] {
        std::vector<float> left(256, 0.5f), right(256, -0.5f);
        ParamChanges changes;
        int block = 0;
        for (; block < kMaxBlocks && (block < kMinBlocks || roundsDone.load() < kRounds); ++block) {
            changes.clear();
            changes.add(kParamLink, 17, block % 3 == 0 ? 1.0 : 0.0);
            changes.add(kParamRate, 100, (block % 13) / 12.0);
            changes.add(0x20000 + 7, 0, (block % 128) / 127.0);
            changes.add(0x10000, 200, block % 50 == 0 ? 1.0 : 0.0);
            if (block % 32 == 5)
                changes.add(0x10001, 30, (block % 60) / 59.0); // loaded at the UI thread's next call
            ProcessContext context = playingContext(block * 0.25, 120.0 + block % 7, 44100.0);
            float* io[2] = {left.data(), right.data()};
            host.process(io, io, 256, &changes, block % 4 == 0 ? nullptr : &context);
            for (float v : left)
                finite = finite && std::isfinite(v);
        }
        blocks = block;
        done.store(true);
    });

    int rounds = 0;
    while (rounds < kRounds || !done.load()) {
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
        roundsDone.store(rounds);
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(rounds, 0);
    EXPECT_GE(rounds, kRounds);
    // The rounds overlapped the audio thread's work: it stopped for them,
    // not at its bound.
    EXPECT_GE(blocks, kMinBlocks);
    EXPECT_LT(blocks, kMaxBlocks);
}

} // namespace
} // namespace tessarel::testing
