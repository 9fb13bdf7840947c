// Seeded random sessions rendered by the fast loop and by the plain
// per-sample loop of two engines given the same settings and host time:
// every sample and the state after every block agree to the bit, in 32-bit
// and 64-bit processing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include "engine/gate_engine.h"

using namespace tessarel::engine;

namespace {

// Two engines driven in step from one random generator. Each value is drawn once and handed to
// both, so a difference between them comes from the two loops and not from their inputs. The order
// of the draws decides the session: adding or removing one changes what a seed renders from there
// on.
struct Session {
    GateEngine fast, plain;
    std::mt19937 rng;
    double sampleRate = 44100.0;
    HostTime time{true, 120.0, 0.0};

    explicit Session(unsigned seed) : rng(seed) {}

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    uint32_t word() { return static_cast<uint32_t>(rng()); }

    template <typename Change>
    void both(Change change)
    {
        change(fast);
        change(plain);
    }

    // A fraction as hosts send them: anywhere, the ends and the middle, or
    // out of range.
    float fraction()
    {
        switch (pick(8)) {
        case 0: return static_cast<float>(pick(3)) * 0.5f;
        case 1: return static_cast<float>(uniform(-0.5, 1.5));
        default: return static_cast<float>(uniform(0.0, 1.0));
        }
    }

    void changeSetting()
    {
        switch (pick(9)) {
        case 0: { const float v = fraction(); both([&](GateEngine& e) { e.setMix(v); }); break; }
        case 1: { const float v = fraction(); both([&](GateEngine& e) { e.setAdjust(v); }); break; }
        case 2: { const int r = pick(14) - (pick(10) == 0 ? 1 : 0); both([&](GateEngine& e) { e.setRate(r); }); break; }
        case 3: {
            // Squaring d but keeping its sign crowds the draws around 1.01 and holds them within
            // 0.03 to 1.99: d = 0.5 gives 0.25 * 0.98 + 1.01 = 1.255, d = -0.5 gives 0.765.
            const double d = 2.0 * uniform(0.0, 1.0) - 1.0;
            const double split = (d > 0.0 ? d * d : -(d * d)) * 0.98 + 1.01;
            both([&](GateEngine& e) { e.setSwingSplit(split); });
            break;
        }
        case 4: { const int k = pick(3); both([&](GateEngine& e) { e.setShape(k); }); break; }
        case 5: { const bool on = pick(2) == 0; both([&](GateEngine& e) { e.setLinked(on); }); break; }
        case 6: { const bool on = pick(2) == 0; both([&](GateEngine& e) { e.setStretchTies(on); }); break; }
        case 7: { const uint32_t w = pick(4) == 0 ? ~0u : word(); both([&](GateEngine& e) { e.setGates(w); }); break; }
        default: { const uint32_t w = pick(3) == 0 ? word() | word() : word(); both([&](GateEngine& e) { e.setTies(w); }); }
        }
    }

    void moveTransport(int frames)
    {
        switch (pick(12)) {
        case 0: // stopped: same position again
            break;
        case 1: // jump, sometimes before bar 1 (pre-roll)
            time.ppqPos = uniform(-8.0, 200.0);
            break;
        case 2:
            time.tempo = pick(8) == 0 ? 0.0 : uniform(20.0, pick(4) == 0 ? 999.0 : 300.0);
            [[fallthrough]];
        default: // running, rounded as some hosts do
            time.ppqPos += frames * (time.tempo / 60.0) / sampleRate;
            // The rounded position is kept, so later blocks go on from it. 441 frames at 120 BPM
            // and 44100 Hz add 0.02 quarter, or 38.4 ticks of 1/1920; starting from 0 this becomes
            // 38/1920.
            if (pick(2) == 0)
                time.ppqPos = std::round(time.ppqPos * 1920.0) / 1920.0;
        }
    }

    template <typename T>
    void renderBlock(int frames, HostTime blockTime)
    {
        std::vector<T> in[2], outFast[2], outPlain[2];
        for (int c = 0; c < 2; ++c) {
            // One sample more than the engines are told to process. Both outputs start as copies
            // of the input and the comparison below includes this last sample, so a loop that
            // writes past its end differently from the other is noticed.
            in[c].resize(frames + 1);
            for (T& x : in[c])
                x = static_cast<T>(uniform(-1.0, 1.0));
            outFast[c] = in[c];
            outPlain[c] = in[c];
        }
        const T* inputs[2] = {in[0].data(), in[1].data()};
        T* fastOut[2] = {outFast[0].data(), outFast[1].data()};
        T* plainOut[2] = {outPlain[0].data(), outPlain[1].data()};
        // One draw decides for both engines. In place, each reads from its own output buffer,
        // since the first engine to run overwrites what it reads.
        if (pick(2) == 0) { // in place
            inputs[0] = fastOut[0];
            inputs[1] = fastOut[1];
            fast.process<T>(blockTime, sampleRate, inputs, fastOut, frames);
            inputs[0] = plainOut[0];
            inputs[1] = plainOut[1];
            plain.processPlain<T>(blockTime, sampleRate, inputs, plainOut, frames);
        } else {
            fast.process<T>(blockTime, sampleRate, inputs, fastOut, frames);
            plain.processPlain<T>(blockTime, sampleRate, inputs, plainOut, frames);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i <= frames; ++i)
                ASSERT_EQ(outFast[c][i], outPlain[c][i]) << "channel " << c << " frame " << i << " of " << frames;
        // The state is compared after an empty block too, where no sample could show a difference.
        const EngineView f = fast.view(), p = plain.view();
        ASSERT_EQ(f.clock.stepPosition, p.clock.stepPosition);
        ASSERT_EQ(f.clock.lastHostStep, p.clock.lastHostStep);
        ASSERT_EQ(f.gainLeft, p.gainLeft);
        ASSERT_EQ(f.gainRight, p.gainRight);
        ASSERT_EQ(f.currentMix, p.currentMix);
        ASSERT_EQ(f.currentAdjust, p.currentAdjust);
    }
};

void runSession(unsigned seed, int blocks)
{
    Session s(seed);
    for (int k = 0; k < 12; ++k)
        s.changeSetting();
    s.both([&](GateEngine& e) { e.resume(s.sampleRate); });
    s.time.tempo = s.uniform(60.0, 200.0);
    s.time.ppqPos = s.uniform(0.0, 64.0);
    static const int sizes[] = {0, 1, 2, 3, 32, 64, 100, 441, 512, 1024, 4096};
    static const double rates[] = {44100.0, 48000.0, 22050.0, 88200.0, 96000.0, 192000.0, 8000.0};
    for (int b = 0; b < blocks; ++b) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed << " block " << b);
        // One block in 24 resumes at a drawn rate; one in 24 only passes a rate to the next call,
        // where the engines have to notice it. The others change up to four settings.
        const int event = s.pick(24);
        if (event == 0) {
            s.sampleRate = rates[s.pick(7)];
            s.both([&](GateEngine& e) { e.resume(s.sampleRate); });
        } else if (event == 1) { // a rate change without a resume
            s.sampleRate = s.pick(2) == 0 ? 48000.0 : 44100.0;
        } else {
            for (int k = s.pick(5); k > 0; --k)
                s.changeSetting();
        }
        const int frames = sizes[s.pick(11)];
        s.moveTransport(frames);
        // Only this copy is spoiled. A NaN tempo in the session's own time would reach ppqPos with
        // the next advance.
        HostTime blockTime = s.time;
        if (s.pick(12) == 0)
            blockTime.valid = false;
        else if (s.pick(40) == 0)
            blockTime.tempo = std::numeric_limits<double>::quiet_NaN();
        // Both formats run on the same pair of engines, so state left by a 32-bit block carries
        // into a 64-bit one.
        if (s.pick(2) == 0)
            s.renderBlock<float>(frames, blockTime);
        else
            s.renderBlock<double>(frames, blockTime);
        // A failed ASSERT returns from renderBlock alone. Stopping here keeps one divergence from
        // being reported again by the blocks after it.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace

TEST(FastVsPlain, SeededSessionsAgreeToTheBit)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        runSession(seed, 40);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}
