// What every wrapper must do alike, decided in the core: one test per row of
// the policy table in docs/effect-core.md.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "plugin/core/effect_core.h"
#include "tests/support/unmasked_exceptions.h"

namespace {

using tessarel::EffectCore;
using tessarel::engine::HostTime;

struct SilentHost : tessarel::EffectHost {
    void parameterAutomated(int32_t, float) override {}
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
};

// One stereo block of a test signal, processed in place.
struct Block {
    std::vector<float> left, right;
    float* channels[2];
    explicit Block(int frames) : left(frames), right(frames), channels{left.data(), right.data()}
    {
        for (int i = 0; i < frames; ++i) {
            left[i] = static_cast<float>(std::sin(0.03 * i));
            right[i] = static_cast<float>(std::cos(0.021 * i));
        }
    }
    bool operator==(const Block& other) const { return left == other.left && right == other.right; }
};

constexpr double kRate = 44100.0;
const HostTime kTime{true, 120.0, 2.25};

void play(EffectCore& core, Block& block, const HostTime& time = kTime)
{
    core.process(time, kRate, block.channels, block.channels, static_cast<int32_t>(block.left.size()));
}

// The next whole block of `core` sounds as that of `reference`, which was
// spared what `core` went through.
void expectTheSameNextBlock(EffectCore& core, EffectCore& reference, int frames)
{
    Block played(frames), expected(frames);
    play(core, played);
    play(reference, expected);
    EXPECT_TRUE(played == expected);
}

// A core set up as a host would, program 5 with one edit.
std::unique_ptr<EffectCore> busyCore(SilentHost& host)
{
    auto core = std::make_unique<EffectCore>(host);
    core->setProgram(5);
    core->setParameter(tessarel::kParamMix, 0.75f);
    core->resume(kRate);
    return core;
}

TEST(EffectCorePolicy, NoCallThrowsAfterConstruction)
{
    // Every call is declared so; a failed user-file transfer answers false.
    EffectCore* core = nullptr;
    const float* const* in = nullptr;
    float* const* out = nullptr;
    char text[32];
    void* data = nullptr;
    static_assert(noexcept(core->process(kTime, kRate, in, out, 0)));
    static_assert(noexcept(core->midiMessage(nullptr, 0)));
    static_assert(noexcept(core->resume(kRate)));
    static_assert(noexcept(core->setParameter(0, 0.0f)) && noexcept(core->getParameter(0)));
    static_assert(noexcept(core->setParameterAutomated(0, 0.0f)));
    static_assert(noexcept(core->getParameterName(0, text)) && noexcept(core->getParameterDisplay(0, text)) &&
                  noexcept(core->getParameterLabel(0, text)));
    static_assert(noexcept(core->setProgram(0)) && noexcept(core->getProgram()) &&
                  noexcept(core->setProgramName(text)) && noexcept(core->getProgramName(text)) &&
                  noexcept(core->getProgramNameIndexed(0, text)));
    static_assert(noexcept(core->getChunk(&data, false)) && noexcept(core->setChunk(data, 0, false)));
    static_assert(noexcept(core->setLearnMode(false)) && noexcept(core->setLearnTarget(0)) &&
                  noexcept(core->transferUserFile(EffectCore::UserFileTransfer::write)));

#if !defined(_WIN32)
    // The per-user folder's place taken by a file: no folder can be made.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr) << "the tests run with a private XDG_CONFIG_HOME";
    const std::filesystem::path home = config;
    std::filesystem::create_directories(home);
    std::ofstream(home / "Tessarel") << "not a folder";
    SilentHost host;
    EffectCore blocked(host);
    EXPECT_FALSE(blocked.transferUserFile(EffectCore::UserFileTransfer::write));
    EXPECT_FALSE(blocked.transferUserFile(EffectCore::UserFileTransfer::read));
    blocked.setLearnMode(true);
    blocked.setLearnMode(false); // writes, fails, says nothing
    std::filesystem::remove(home / "Tessarel");
#endif
}

// Two cores set up alike: one goes through the case, the other is spared it.
struct BlockPolicy : ::testing::Test {
    SilentHost host;
    std::unique_ptr<EffectCore> core = busyCore(host);
    std::unique_ptr<EffectCore> reference = busyCore(host);
};

TEST_F(BlockPolicy, AMissingBufferIsAnEmptyBlock)
{
    // Nothing is read or written, and the next whole block sounds as if the
    // empty one had not been there (the clock follows the host's time).
    Block block(256);
    const Block untouched = block;
    float* halfMissing[2] = {block.left.data(), nullptr};
    const struct {
        const float* const* in;
        float* const* out;
    } cases[] = {{nullptr, block.channels}, {block.channels, nullptr}, {halfMissing, block.channels},
                 {block.channels, halfMissing}, {nullptr, nullptr}};
    for (const auto& c : cases) {
        core->process(kTime, kRate, c.in, c.out, 256);
        ASSERT_TRUE(block == untouched);
    }
    expectTheSameNextBlock(*core, *reference, 256);
}

TEST_F(BlockPolicy, AZeroFrameBlockReadsAndWritesNothing)
{
    Block block(64);
    const Block untouched = block;
    for (const int32_t frames : {0, -1, -4096}) {
        core->process(kTime, kRate, block.channels, block.channels, frames);
        ASSERT_TRUE(block == untouched) << frames;
    }
    expectTheSameNextBlock(*core, *reference, 64);
}

TEST_F(BlockPolicy, EveryBlockRunsInTheProcessingModeAndGivesTheCallersBack)
{
#if TESSAREL_TEST_CAN_UNMASK
    // A strict host thread (division by zero, invalid and overflow trap),
    // rounding toward zero: Adjust at 0 divides by zero where the quotient
    // is unused. No trap, the same sound, and the caller's mode afterwards.
    core->setParameter(tessarel::kParamAdjust, 0.0f);
    reference->setParameter(tessarel::kParamAdjust, 0.0f);
    Block played(512), expected(512);
    play(*reference, expected);
    unsigned during = 0, after = 0;
    {
        tessarel::testing::UnmaskedExceptions strict;
        _mm_setcsr(_mm_getcsr() | 0x6000u);
        during = _mm_getcsr();
        play(*core, played);
        after = _mm_getcsr();
    }
    EXPECT_EQ(after & ~0x3Fu, during & ~0x3Fu);
    EXPECT_TRUE(played == expected);
#else
    GTEST_SKIP() << "no x86 floating-point unit";
#endif
}

TEST(EffectCorePolicy, ParametersProgramsAndStateWorkBeforeActivation)
{
    // Set before the first resume, or after it: the same sound.
    SilentHost host;
    auto early = std::make_unique<EffectCore>(host);
    early->setProgram(12);
    early->setParameter(tessarel::kParamSwing, 0.3f);
    void* chunk = nullptr;
    ASSERT_EQ(early->getChunk(&chunk, true), 48);
    EXPECT_EQ(early->getParameter(tessarel::kParamSwing), 0.3f);
    early->resume(kRate);

    auto late = std::make_unique<EffectCore>(host);
    late->resume(kRate);
    late->setProgram(12);
    late->setParameter(tessarel::kParamSwing, 0.3f);
    expectTheSameNextBlock(*early, *late, 1024);
}

} // namespace
