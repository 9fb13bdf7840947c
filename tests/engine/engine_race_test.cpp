// Settings changed on several threads at once while another thread reads
// them. Built with -DTESSAREL_TSAN=ON this must finish without a report; in
// every build it checks the publication: a copy of the per-sample inputs is
// never a mixture of two changes, and once the setters have returned the
// tables are those of the newest inputs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine_settings.h"
#include "engine/gate_engine.h"
#include "engine/step_snapshot.h"

using namespace tessarel::engine;

namespace {

// Two complete sets of per-sample inputs, different in every field. Two
// changes that overlap may leave any combination of their fields; a copy
// must be that of one combination, its tables and kinds computed from the
// very inputs it holds.
struct Inputs {
    double split;
    uint32_t gates, ties;
    int32_t fillTies, shapeShift, bypassBits;
    bool linked;
};
constexpr Inputs kFirst{0.5, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 2, 0, true};
constexpr Inputs kSecond{1.5, 0x0F0F0F0Fu, 0x00FF00FFu, 1, 4, 32, false};

void store(EngineSettings& settings, const Inputs& in)
{
    settings.change([&] {
        constexpr auto order = std::memory_order_seq_cst;
        settings.swingSplit.store(in.split, order);
        settings.gates.store(in.gates, order);
        settings.ties.store(in.ties, order);
        settings.fillTies.store(in.fillTies, order);
        settings.shapeShift.store(in.shapeShift, order);
        settings.bypassBits.store(in.bypassBits, order);
        settings.linked.store(in.linked, order);
    });
}

// The copy a snapshot must hold for one set of inputs.
StepSnapshot expectedCopy(const Inputs& in)
{
    StepSnapshot s;
    s.swingSplit = in.split;
    const StepTableValues t = computeStepTables(in.split, in.gates, in.ties, in.linked, in.fillTies == 0);
    for (int k = 0; k < kNumSteps; ++k) {
        s.kind[k] = kindOf(stepCode(in.gates, in.ties, k, in.fillTies, in.shapeShift, in.bypassBits));
        s.scale[k] = t.scale[k];
        s.offset[k] = t.offset[k];
    }
    return s;
}

// Every combination of the fields of the two sets.
std::vector<StepSnapshot> consistentCopies()
{
    std::vector<StepSnapshot> all;
    for (unsigned pick = 0; pick < 128; ++pick) {
        auto field = [pick](int bit, auto first, auto second) { return (pick >> bit) & 1u ? second : first; };
        const Inputs in{field(0, kFirst.split, kSecond.split),           field(1, kFirst.gates, kSecond.gates),
                        field(2, kFirst.ties, kSecond.ties),             field(3, kFirst.fillTies, kSecond.fillTies),
                        field(4, kFirst.shapeShift, kSecond.shapeShift), field(5, kFirst.bypassBits, kSecond.bypassBits),
                        field(6, kFirst.linked, kSecond.linked)};
        all.push_back(expectedCopy(in));
    }
    return all;
}

bool sameCopy(const StepSnapshot& a, const StepSnapshot& b)
{
    return a.swingSplit == b.swingSplit && std::memcmp(a.kind, b.kind, sizeof a.kind) == 0 &&
           std::memcmp(a.scale, b.scale, sizeof a.scale) == 0 && std::memcmp(a.offset, b.offset, sizeof a.offset) == 0;
}

} // namespace

TEST(EngineRace, ASnapshotIsNeverAMixtureOfTwoChanges)
{
    EngineSettings settings;
    store(settings, kFirst);
    const std::vector<StepSnapshot> consistent = consistentCopies();
    auto isConsistent = [&](const StepSnapshot& copy) {
        for (const StepSnapshot& c : consistent)
            if (sameCopy(copy, c))
                return true;
        return false;
    };

    // Writers pause between changes, as setters do, so that the reader
    // finds quiet moments; its copies still overlap the start of changes.
    std::atomic<bool> stop{false};
    auto writer = [&](bool startWithFirst) {
        unsigned pause = startWithFirst ? 1u : 7u;
        for (bool useFirst = startWithFirst; !stop.load(std::memory_order_relaxed); useFirst = !useFirst) {
            store(settings, useFirst ? kFirst : kSecond);
            pause = pause * 1103515245u + 12345u;
            for (unsigned k = (pause >> 16) % 2000; k > 0 && !stop.load(std::memory_order_relaxed); --k) {
            }
        }
    };
    std::thread a(writer, true), b(writer, false);

    int taken = 0, mixed = 0;
    StepSnapshot snapshot;
    for (int attempt = 0; attempt < 2000000 && taken < 50000; ++attempt) {
        if (!snapshot.take(settings)) {
            // A writer taken off its core in the middle of a change holds
            // back every copy until it runs again: give it the core.
            if ((attempt & 63) == 63)
                std::this_thread::yield();
            continue;
        }
        ++taken;
        if (!isConsistent(snapshot))
            ++mixed;
    }
    stop.store(true);
    a.join();
    b.join();
    EXPECT_EQ(mixed, 0) << "of " << taken << " copies";
    EXPECT_GT(taken, 0);
    // Quiet again: the next copy is taken.
    ASSERT_TRUE(snapshot.take(settings));
    EXPECT_TRUE(isConsistent(snapshot));
}

TEST(EngineRace, TablesFollowTheNewestInputsWhenSettersRace)
{
    for (int round = 0; round < 300; ++round) {
        GateEngine engine;
        std::atomic<int> ready{0};
        auto wait = [&] {
            ready.fetch_add(1);
            while (ready.load() < 3) {
            }
        };
        const auto seed = static_cast<uint32_t>(round) * 2654435761u;
        std::thread swing([&] {
            wait();
            for (int k = 0; k < 20; ++k)
                engine.setSwingSplit(0.1 + 0.09 * ((seed + k) % 20));
        });
        std::thread steps([&] {
            wait();
            for (uint32_t k = 0; k < 20; ++k) {
                engine.setGates(~0u ^ ((seed + k) * 40503u));
                engine.setTies((seed ^ k) * 69069u);
            }
        });
        std::thread modes([&] {
            wait();
            for (int k = 0; k < 20; ++k) {
                engine.setLinked(((seed >> k) & 1u) != 0);
                engine.setStretchTies(((seed >> (k + 1)) & 3u) != 0);
            }
        });
        swing.join();
        steps.join();
        modes.join();
        const EngineView v = engine.view();
        const StepTableValues expected = computeStepTables(v.swingSplit, v.gates, v.ties, v.linked, !v.fillTies);
        ASSERT_EQ(std::memcmp(&v.tables, &expected, sizeof expected), 0) << "round " << round;
    }
}

TEST(EngineRace, ProcessingWhileTwoThreadsChangeSettings)
{
    GateEngine engine;
    engine.resume(48000.0);
    std::atomic<bool> stop{false};
    auto changer = [&](unsigned k) {
        while (!stop.load(std::memory_order_relaxed)) {
            k = k * 1664525u + 1013904223u;
            const float v = static_cast<float>(k >> 8) / 16777216.0f;
            switch ((k >> 4) % 9) {
            case 0: engine.setMix(v); break;
            case 1: engine.setAdjust(v); break;
            case 2: engine.setRate(static_cast<int>(v * 13.0f)); break;
            case 3: engine.setSwingSplit(0.03 + 1.96 * v); break;
            case 4: engine.setShape(static_cast<int>(v * 3.0f)); break;
            case 5: engine.setLinked(v > 0.5f); break;
            case 6: engine.setStretchTies(v > 0.5f); break;
            case 7: engine.setGates(k); break;
            default: engine.setTies(k * 7u); break;
            }
        }
    };
    std::thread ui(changer, 1u), automation(changer, 2u);

    std::vector<float> left(256, 0.5f), right(256, 0.5f);
    std::vector<double> leftD(256, 0.5), rightD(256, 0.5);
    HostTime time{true, 174.0, 0.0};
    bool finite = true;
    for (int block = 0; block < 2000 && finite; ++block) {
        float* f[2] = {left.data(), right.data()};
        engine.process<float>(time, 48000.0, f, f, 256);
        double* d[2] = {leftD.data(), rightD.data()};
        engine.process<double>(time, 48000.0, d, d, 256);
        for (int i = 0; i < 256; ++i)
            finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]) && std::isfinite(leftD[i]) &&
                     std::isfinite(rightD[i]) && std::fabs(leftD[i]) <= 0.5;
        time.ppqPos += 256 * (174.0 / 60.0) / 48000.0;
    }
    stop.store(true);
    ui.join();
    automation.join();
    EXPECT_TRUE(finite);
}

// The editor reads the playing step at its idle while the audio thread
// publishes it: every word it sees is one the engine wrote whole.
TEST(EngineRace, PlayingStepReadWhileBlocksArePublished)
{
    GateEngine engine;
    engine.resume(48000.0);
    engine.setRate(6);
    std::atomic<bool> stop{false};
    bool whole = true;
    uint32_t lastBlocks = 0;
    std::thread editor([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            const PlayingStep step = engine.playingStep();
            if (!step.played())
                continue;
            // One block count after another, never back; a step in range.
            whole = whole && step.blocks() >= lastBlocks && step.step() < (step.linked() ? 32 : 16);
            lastBlocks = step.blocks();
        }
    });
    std::vector<float> left(64, 0.5f), right(64, 0.5f);
    HostTime time{true, 140.0, 0.0};
    for (int block = 0; block < 20000; ++block) {
        float* f[2] = {left.data(), right.data()};
        engine.setLinked((block / 100) % 2 == 0);
        engine.process<float>(time, 48000.0, f, f, 64);
        time.ppqPos += 64 * (140.0 / 60.0) / 48000.0;
    }
    stop.store(true);
    editor.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(engine.playingStep().blocks(), 20000u);
}
