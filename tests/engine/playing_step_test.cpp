// The step the engine publishes at the end of each block: linked and
// stereo, swing, a wrap at the pattern's end, a stopped transport running
// on, BYPASS, and the block counter.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gate_engine.h"

using namespace tessarel::engine;

namespace {

constexpr double kRate = 44100.0;
// At 120 BPM in sixteenths a step lasts 5512.5 samples: 4410 samples are
// 0.8 of a step.
constexpr int kSixteenths = 6;

struct Blocks {
    bool linked;
    double swingSplit;
    double ppq;
    bool stopped; // every block reports the first block's position
    int blocks;
    int frames;
    int expectedStep;
};

PlayingStep runBlocks(GateEngine& engine, const Blocks& c)
{
    std::vector<float> left(static_cast<size_t>(c.frames), 0.5f), right(left);
    float* channels[2] = {left.data(), right.data()};
    double ppq = c.ppq;
    for (int b = 0; b < c.blocks; ++b) {
        engine.process(HostTime{true, 120.0, ppq}, kRate, channels, channels, c.frames);
        if (!c.stopped)
            ppq += c.frames * 120.0 / 60.0 / kRate;
    }
    return engine.playingStep();
}

TEST(PlayingStep, TheLastSamplesStepAtKnownPositions)
{
    const Blocks cases[] = {
        {true, 1.01, 1.3, false, 1, 441, 5},    // steps 5.2 to 5.28
        {true, 1.01, 7.9, false, 1, 4410, 0},   // 31.6 on past the end to 0.4
        {true, 1.01, 7.9, false, 1, 2000, 31},
        {false, 1.01, 1.3, false, 1, 441, 5},
        {false, 1.01, 5.0, false, 1, 441, 4},   // 20 in a 16-step pattern
        {false, 1.01, 3.9, false, 1, 4410, 0},  // 15.6 on to 16.4, that is 0.4
        {true, 1.5, 0.325, false, 1, 1, 0},     // 1.3 lies in the longer first step of the pair
        {true, 1.01, 0.325, false, 1, 1, 1},
        {true, 1.01, 1.0, true, 1, 4410, 4},    // stopped: 4.0 on to 4.8
        {true, 1.01, 1.0, true, 2, 4410, 5},    // 5.6
        {true, 1.01, 1.0, true, 3, 4410, 6},    // 6.4
        {false, 1.01, 3.75, true, 2, 4410, 0},  // 15.0 on to 16.6: 0.6
    };
    for (const Blocks& c : cases) {
        SCOPED_TRACE(::testing::Message() << "linked " << c.linked << " ppq " << c.ppq << " blocks " << c.blocks
                                          << " frames " << c.frames);
        GateEngine engine;
        engine.resume(kRate);
        engine.setRate(kSixteenths);
        engine.setLinked(c.linked);
        engine.setSwingSplit(c.swingSplit);
        const PlayingStep step = runBlocks(engine, c);
        EXPECT_TRUE(step.played());
        EXPECT_EQ(step.linked(), c.linked);
        EXPECT_FALSE(step.bypass());
        EXPECT_EQ(step.step(), c.expectedStep);
        EXPECT_EQ(step.blocks(), static_cast<uint32_t>(c.blocks));
    }
}

TEST(PlayingStep, NothingBeforeTheFirstBlockAndBypassFlagged)
{
    GateEngine engine;
    EXPECT_FALSE(engine.playingStep().played());
    engine.resume(kRate);
    engine.setRate(0); // BYPASS
    float sample = 0.0f;
    float* channels[2] = {&sample, &sample};
    engine.process(HostTime{true, 120.0, 0.0}, kRate, channels, channels, 1);
    EXPECT_TRUE(engine.playingStep().bypass());
    // A block of no frames is still a processing call: the count moves.
    engine.process(HostTime{true, 120.0, 0.0}, kRate, channels, channels, 0);
    EXPECT_EQ(engine.playingStep().blocks(), 2u);
    engine.processPlain(HostTime{true, 120.0, 0.0}, kRate, channels, channels, 1);
    EXPECT_EQ(engine.playingStep().blocks(), 3u);
}

} // namespace
