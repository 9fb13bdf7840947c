// Parameters written from two threads at once (automation on the audio
// thread, an editor click on the user-interface thread), and a program change
// racing automation: once every call has returned, the current record, the
// working copy and the engine agree, as after the same calls one at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "engine/gate_engine.h"
#include "params/program_store.h"

namespace {

using tessarel::GateProgram;

// A program store with the engine it sets up, program 0 selected, as the
// effect core composes them.
class StoreAndEngine {
public:
    StoreAndEngine() { store.setProgram(0); }
    void setParameter(int32_t index, float value) { store.setParameter(index, value); }
    void setProgram(int32_t program) { store.setProgram(program); }
    int32_t getProgram() const { return store.getProgram(); }
    int32_t setChunk(const void* data, int32_t size, bool isPreset) { return store.setChunk(data, size, isPreset); }
    const tessarel::ProgramBank& programBank() const { return store.programBank(); }
    const tessarel::WorkingCopy& workingCopy() const { return store.workingCopy(); }
    const tessarel::engine::GateEngine& gateEngine() const { return engine; }

private:
    tessarel::engine::GateEngine engine;
    tessarel::ProgramStore store{engine};
};

// Two threads that start each round together, as closely as a spin allows.
class RacingPair {
public:
    RacingPair(std::function<void(int)> first, std::function<void(int)> second)
        : a([this, first] { run(first, 0); }), b([this, second] { run(second, 1); })
    {
    }
    ~RacingPair()
    {
        stop.store(true);
        round.fetch_add(1);
        a.join();
        b.join();
    }
    // Runs one round on both threads and waits until both have returned.
    void race(int r)
    {
        current = r;
        done.store(0);
        round.fetch_add(1);
        while (done.load() != 2)
            std::this_thread::yield();
    }

private:
    void run(const std::function<void(int)>& work, int)
    {
        int seen = 0;
        for (;;) {
            while (round.load() == seen)
                std::this_thread::yield();
            seen = round.load();
            if (stop.load())
                return;
            work(current);
            done.fetch_add(1);
        }
    }

    std::atomic<int> round{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    int current = 0;
    std::thread a;
    std::thread b;
};

// Every value the engine holds for the current program, compared with an
// instance that was given the same program calmly.
void expectAgreement(const StoreAndEngine& raced, int round)
{
    const GateProgram& record = raced.programBank().programs[raced.getProgram()];
    const tessarel::WorkingCopy& working = raced.workingCopy();
    ASSERT_EQ(working.mix.load(), record.mix) << round;
    ASSERT_EQ(working.swing.load(), record.swing) << round;
    ASSERT_EQ(working.adjust.load(), record.adjust) << round;
    ASSERT_EQ(working.gates.load(), record.gates) << round;
    ASSERT_EQ(working.ties.load(), record.ties) << round;
    ASSERT_EQ(working.flags.load(), record.flags) << round;

    auto calm = std::make_unique<StoreAndEngine>();
    ASSERT_EQ(calm->setChunk(&record, sizeof record, true), static_cast<int32_t>(sizeof record));
    const tessarel::engine::EngineView a = raced.gateEngine().view();
    const tessarel::engine::EngineView b = calm->gateEngine().view();
    ASSERT_EQ(a.mix, b.mix) << round;
    ASSERT_EQ(a.adjust, b.adjust) << round;
    ASSERT_EQ(a.stepsPerQuarter, b.stepsPerQuarter) << round;
    ASSERT_EQ(a.bypass, b.bypass) << round;
    ASSERT_EQ(a.linked, b.linked) << round;
    ASSERT_EQ(a.swingSplit, b.swingSplit) << round;
    ASSERT_EQ(a.shape, b.shape) << round;
    ASSERT_EQ(a.fillTies, b.fillTies) << round;
    ASSERT_EQ(a.gates, b.gates) << round;
    ASSERT_EQ(a.ties, b.ties) << round;
    for (int s = 0; s < 32; ++s) {
        ASSERT_EQ(a.tables.scale[s], b.tables.scale[s]) << round << " step " << s;
        ASSERT_EQ(a.tables.offset[s], b.tables.offset[s]) << round << " step " << s;
    }
}

struct ConcurrentWrites : ::testing::Test {
    std::unique_ptr<StoreAndEngine> effect = std::make_unique<StoreAndEngine>();
};

TEST_F(ConcurrentWrites, TwoWritersOfOneParameterLeaveEverythingInStep)
{
    // A gate bit, a tie bit, a fraction, and the flag-byte parameters whose
    // derived values differ most (Rate, Link, TiedMode, Shape).
    struct Case {
        int32_t index;
        float first;
        float second;
    };
    const Case cases[] = {{12, 1.0f, 0.0f}, {45, 0.0f, 1.0f}, {0, 0.25f, 0.75f}, {1, 0.0f, 1.0f},
                          {5, 1.0f, 0.0f},  {6, 0.0f, 1.0f},  {3, 0.5f, 1.0f},  {2, 0.1f, 0.9f}};
    effect->setParameter(tessarel::kParamTiedMode, 1.0f);
    for (const Case& c : cases) {
        RacingPair pair([&](int r) { effect->setParameter(c.index, r % 2 == 0 ? c.first : c.second); },
                        [&](int r) { effect->setParameter(c.index, r % 2 == 0 ? c.second : c.first); });
        for (int round = 0; round < 400; ++round) {
            pair.race(round);
            expectAgreement(*effect, round);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "parameter " << c.index;
                return;
            }
        }
    }
}

TEST_F(ConcurrentWrites, ProgramChangesRacingAutomationLeaveEverythingInStep)
{
    RacingPair pair([&](int r) { effect->setProgram(r % 60); },
                    [&](int r) {
                        effect->setParameter(tessarel::kParamMix, (r % 7) / 7.0f);
                        effect->setParameter(tessarel::kParamLink, (r % 2) != 0 ? 1.0f : 0.0f);
                        effect->setParameter(tessarel::kParamFirstGate + r % 32, (r % 3) != 0 ? 1.0f : 0.0f);
                        effect->setParameter(tessarel::kParamFirstTie + r % 32, (r % 5) != 0 ? 1.0f : 0.0f);
                    });
    for (int round = 0; round < 600; ++round) {
        pair.race(round);
        expectAgreement(*effect, round);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
