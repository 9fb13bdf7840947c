// Seeded random sessions rendered through the plug-in (as a host drives it)
// and through the reference model: every sample must agree to the bit, in
// 32-bit and in 64-bit processing.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "tests/engine/reference_gate.h"
#include "tests/support/test_host.h"

using tessarel::testing::ReferenceGate;
using tessarel::testing::TestHost;

namespace {

// Both renderers live side by side here, and whatever changes one must change the other before the
// next block. Every random choice comes from the one rng, so inserting or reordering a draw gives
// each seed a different session.
struct Session {
    TestHost host;
    ReferenceGate model;
    std::mt19937 rng;
    float sampleRate = 44100.0f;
    double tempo = 120.0;
    double ppq = 0.0;

    explicit Session(unsigned seed) : rng(seed) {}

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // The model knows no programs, so after a program change all 71 values are read back from the
    // host and decoded again.
    void syncModelToProgram()
    {
        for (int i = 0; i < 71; ++i)
            model.setParameter(i, host.getParameter(i));
    }

    void resume()
    {
        static const float rates[] = {44100.0f, 48000.0f, 22050.0f, 88200.0f, 96000.0f, 192000.0f, 8000.0f};
        sampleRate = rates[pick(7)];
        host.resume(sampleRate, 512);
        model.resume(sampleRate);
    }

    void changeParameter()
    {
        const int index = pick(71);
        float v = static_cast<float>(uniform(0.0, 1.0));
        if (pick(8) == 0)
            v = static_cast<float>(uniform(-0.5, 1.5)); // out of range, clamped
        else if (pick(6) == 0)
            v = static_cast<float>(pick(3)) * 0.5f; // the ends and the middle
        // Both sides get the raw value, so the limits have to be applied alike on either path.
        host.setParameter(index, v);
        model.setParameter(index, v);
    }

    void moveTransport(int frames)
    {
        switch (pick(10)) {
        case 0: // stopped: same position again
            break;
        case 1: // jump, sometimes before bar 1 (pre-roll)
            ppq = uniform(-8.0, 200.0);
            break;
        case 2:
            tempo = pick(8) == 0 ? 0.0 : uniform(20.0, pick(4) == 0 ? 999.0 : 300.0);
            [[fallthrough]];
        default: // running, rounded as some hosts do
            // With 0 frames or tempo 0 the position stays put, like a stopped transport. Rounding
            // to 1/1920 quarter makes the host drift from the running clock: 512 frames at 120 BPM
            // and 44100 Hz are 0.02322 quarters, reported as 45 / 1920 = 0.02344, so the next
            // block has to realign.
            ppq += frames * (tempo / 60.0) / sampleRate;
            if (pick(2) == 0)
                ppq = std::round(ppq * 1920.0) / 1920.0;
        }
    }

    template <typename T>
    void renderBlock(int frames, bool hasTime)
    {
        std::vector<T> in[2], out[2], expected[2];
        for (int c = 0; c < 2; ++c) {
            // The spare element keeps data() pointing at real storage when frames is 0; it is not
            // compared.
            in[c].resize(frames + 1);
            for (T& x : in[c])
                x = static_cast<T>(uniform(-1.0, 1.0));
            // The output starts as a copy of the input rather than zeros, so a renderer that added
            // to it instead of replacing it would be noticed.
            out[c] = in[c];
            expected[c].assign(frames + 1, T(0));
        }
        const bool inPlace = pick(2) == 0;
        T* inputs[2] = {in[0].data(), in[1].data()};
        T* outputs[2] = {inPlace ? in[0].data() : out[0].data(), inPlace ? in[1].data() : out[1].data()};
        // The model must run first: with inPlace set, the host call below overwrites the input
        // buffers.
        model.process<T>(hasTime, tempo, ppq, sampleRate, in[0].data(), in[1].data(), expected[0].data(),
                         expected[1].data(), frames);
        host.answerTime = hasTime;
        host.timeInfo.tempo = tempo;
        host.timeInfo.ppqPos = ppq;
        host.timeInfo.flags = kVstPpqPosValid | kVstTempoValid;
        // if constexpr discards the other branch for each T; an ordinary if would have to compile
        // both calls with the same pointer type.
        if constexpr (std::is_same_v<T, float>)
            host.process(inputs, outputs, frames);
        else
            host.processDouble(inputs, outputs, frames);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < frames; ++i) {
                ASSERT_EQ(outputs[c][i], expected[c][i]) << "channel " << c << " frame " << i << " of " << frames;
            }
        }
    }
};

void runSession(unsigned seed, int blocks)
{
    Session s(seed);
    ASSERT_TRUE(s.host.loaded());
    s.host.setProgram(s.pick(60));
    s.syncModelToProgram();
    s.resume();
    s.tempo = s.uniform(60.0, 200.0);
    s.ppq = s.uniform(0.0, 64.0);
    static const int sizes[] = {0, 1, 2, 3, 32, 64, 100, 441, 512, 1024, 4096};
    for (int b = 0; b < blocks; ++b) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " block " << b);
        const int event = s.pick(24);
        if (event == 0) {
            s.host.setProgram(s.pick(60));
            s.syncModelToProgram();
        } else if (event == 1) {
            s.resume();
        } else if (event == 2) { // a rate change without a resume
            // The plug-in is told by opcode, whereas the model discovers the new rate from the
            // argument of its next process call. Neither side is resumed, so gains and ramps carry
            // on.
            s.sampleRate = s.pick(2) == 0 ? 48000.0f : 44100.0f;
            s.host.dispatch(effSetSampleRate, 0, 0, nullptr, s.sampleRate);
        } else {
            for (int k = s.pick(4); k > 0; --k)
                s.changeParameter();
        }
        const int frames = sizes[s.pick(11)];
        s.moveTransport(frames);
        const bool hasTime = s.pick(12) != 0;
        if (s.pick(2) == 0)
            s.renderBlock<float>(frames, hasTime);
        else
            s.renderBlock<double>(frames, hasTime);
        // A failed ASSERT only leaves renderBlock, so each caller has to check and stop; otherwise
        // one mismatch would repeat through all later blocks.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

TEST(RenderVsReference, SeededSessionsAgreeToTheBit)
{
    for (unsigned seed = 1; seed <= 200; ++seed) {
        runSession(seed, 40);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
