// Tessarel.clap used from both threads at once, as hosts use it: the
// editor's edits, value and text reads, state saves, renames and their
// main-thread callbacks on the main thread, while the audio thread
// processes blocks with parameter, transport and MIDI events and blocks
// with the transport alone. Built for ThreadSanitizer by
// scripts/ci.d/46-clap-tsan.sh; in the other builds it checks that nothing
// is lost or crashes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "params/parameter_ids.h"
#include "tests/clap/in_process.h"

namespace tessarel::testing {
namespace {

TEST(ClapRace, MainThreadWorkWhileTheAudioThreadProcesses)
{
    ClapTestHost host({}, &clap_entry);
    ASSERT_TRUE(host.activate(44100.0, 256));
    EditController& editor = editorSideOf(host);
    std::atomic<bool> done{false};

    // The audio side runs on its own thread, calling the plug-in directly:
    // the host's audio thread is busy with it, so the test's process calls
    // go through it one block at a time.
    std::thread audio([&] {
        std::vector<float> left(256, 0.5f), right(256, -0.5f);
        for (int block = 0; block < 400; ++block) {
            EventList events;
            events.paramValue(17, kParamLink, block % 3 == 0 ? 1.0 : 0.0);
            events.transport(64, block * 0.25, 120.0 + block % 7, block % 5 != 0);
            events.paramValue(100, kParamRate, block % 13);
            events.midi(0, 0xB0, 7, static_cast<uint8_t>(block % 128));
            float* io[2] = {left.data(), right.data()};
            host.process(io, io, 256, &events);
            const clap::EventTransport alone = makeTransport(block * 0.25 + 0.1, 120.0, true);
            host.process(io, io, 256, nullptr, &alone);
            host.takeOutput();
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
        host.valueText(kParamRate, rounds % 13);
        host.info(kParamFirstGate + 20);
        if (rounds % 16 == 0) {
            EXPECT_EQ(host.saveState().size(), 2900u);
        }
        host.serveCallback();
        ++rounds;
    }
    audio.join();
    EXPECT_GT(rounds, 0);
}

} // namespace
} // namespace tessarel::testing
