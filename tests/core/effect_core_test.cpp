// The effect driven through the format-neutral seam, as the LV2 and CLAP
// wrappers drive it: sound identical to the VST 2.4 plug-in, the core's own
// changes reported to its host, state refused whole or taken whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/core/effect_core.h"
#include "tests/support/test_host.h"

namespace {

using tessarel::EffectCore;

// Keeps what the core reports to its host. Gestures share one list in order of arrival, with the
// sign telling begin from end: parameter 3 gives 4 and then -4. The added 1 is needed because
// index 0 has no sign of its own.
struct RecordingHost : tessarel::EffectHost {
    struct Change {
        int32_t index;
        float value;
    };
    void parameterAutomated(int32_t index, float value) override { automated.push_back({index, value}); }
    void beginEdit(int32_t index) override { gestures.push_back(index + 1); }
    void endEdit(int32_t index) override { gestures.push_back(-(index + 1)); }
    void parameterNamesChanged() override { ++namesChanged; }
    std::vector<Change> automated;
    std::vector<int32_t> gestures;
    int namesChanged = 0;
};

struct Mirror : tessarel::ParameterObserver {
    void parameterChanged(int32_t index, float value) override { seen.push_back({index, value}); }
    std::vector<RecordingHost::Change> seen;
};

// A detuned stereo test signal.
void fill(std::vector<float>& left, std::vector<float>& right, int start)
{
    // start is the position of the block in the whole signal, so the sines run on without a jump
    // from block to block. The two channels differ slightly in frequency, so swapped channels
    // would not compare equal.
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double t = static_cast<double>(start + static_cast<int>(i));
        left[i] = static_cast<float>(0.5 * std::sin(t * 0.031));
        right[i] = static_cast<float>(0.5 * std::sin(t * 0.029));
    }
}

// Each program and block size gets a new pair of instances, so a mismatch cannot come from state
// left by an earlier program. The size 77 puts block boundaries at uneven places in the signal.
TEST(EffectCore, RendersEveryProgramExactlyAsTheVstPlugin)
{
    constexpr int kBlocks = 24;
    const int blockSizes[] = {512, 77};
    for (int program = 0; program < tessarel::kNumPrograms; ++program) {
        for (const int block : blockSizes) {
            RecordingHost host;
            EffectCore core(host);
            core.setProgram(program);
            core.resume(48000.0);

            tessarel::testing::TestHost vst;
            ASSERT_TRUE(vst.loaded());
            vst.setProgram(program);
            vst.resume(48000.0f, block);

            // Each output buffer holds the left channel followed by the right, so one comparison
            // of 2 x block samples covers both.
            std::vector<float> inL(block), inR(block), a(2 * block), b(2 * block);
            for (int n = 0; n < kBlocks; ++n) {
                fill(inL, inR, n * block);
                // The position is derived from the frame count: with 512 frames at 128 bpm and
                // 48000 Hz, each block moves on by about 0.02276 quarters. The same double goes to
                // both sides.
                const double ppq = 1.25 + n * block * 128.0 / (60.0 * 48000.0);
                vst.timeInfo.ppqPos = ppq;
                vst.timeInfo.tempo = 128.0;
                vst.timeInfo.sampleRate = 48000.0;
                vst.timeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
                float* in[2] = {inL.data(), inR.data()};
                float* outVst[2] = {a.data(), a.data() + block};
                vst.process(in, outVst, block);

                const tessarel::engine::HostTime time{true, 128.0, ppq};
                const float* coreIn[2] = {inL.data(), inR.data()};
                float* outCore[2] = {b.data(), b.data() + block};
                core.process(time, 48000.0, coreIn, outCore, block);
                // Compared as bytes after each block, so the run stops at the first block that
                // differs in even one bit.
                ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0)
                    << "program " << program << " block size " << block << " block " << n;
            }
        }
    }
}

TEST(EffectCore, LearnedControllersAndOwnChangesReachTheHostAndTheMirror)
{
    RecordingHost host;
    EffectCore core(host);
    Mirror mirror;
    core.setParameterObserver(&mirror);

    core.setLearnMode(true);
    // Naming a target in learn mode arms it; the next controller message binds itself to that
    // parameter, and the target goes back to -1.
    core.setLearnTarget(tessarel::kParamMix);
    const uint8_t cc[3] = {0xB3, 21, 127}; // channel 4
    core.midiMessage(cc, 3);
    // The map entry is the parameter index plus 32. The same message also sets the value, and 127
    // must give exactly 1.0.
    EXPECT_EQ(core.learnMapEntry(21), 32 + tessarel::kParamMix);
    EXPECT_EQ(core.learnTarget(), -1);
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_EQ(host.automated[0].index, tessarel::kParamMix);
    EXPECT_EQ(host.automated[0].value, 1.0f);
    EXPECT_EQ(core.getParameter(tessarel::kParamMix), 1.0f);

    // Sent on channel 1 although the controller was learned on channel 4: the binding goes by
    // controller number, so Mix still follows, to about 0.504.
    const uint8_t half[3] = {0xB0, 21, 64};
    core.midiMessage(half, 3);
    EXPECT_EQ(core.getParameter(tessarel::kParamMix), 64 * 0.007874016f);
    const uint8_t shortMessage[2] = {0xB0, 21};
    core.midiMessage(shortMessage, 2); // ignored, as are null and other statuses
    core.midiMessage(nullptr, 3);
    const uint8_t note[3] = {0x90, 21, 100};
    core.midiMessage(note, 3);
    // Still two reports, from the two complete controller messages; the three ignored ones must
    // add none.
    EXPECT_EQ(host.automated.size(), 2u);

    core.setParameter(tessarel::kParamLink, 0.0f);
    EXPECT_GE(host.namesChanged, 1);
    char name[tessarel::kNameSize] = {};
    // With Link off, the steps are named by side: offset 17 is step 18, the second of the upper
    // sixteen, hence R2.
    core.getParameterName(tessarel::kParamFirstGate + 17, name);
    EXPECT_STREQ(name, "Gate R2");
    ASSERT_FALSE(mirror.seen.empty());
    EXPECT_EQ(mirror.seen.back().index, tessarel::kParamLink);
    // Locals are destroyed in reverse order, so mirror goes before core; detaching it keeps the
    // core from holding a pointer to a dead observer.
    core.setParameterObserver(nullptr);
}

TEST(EffectCore, ChunksAreTakenWholeOrRefusedWithTheInstanceUnchanged)
{
    RecordingHost host;
    EffectCore core(host);
    core.setProgram(7);
    void* data = nullptr;
    ASSERT_EQ(core.getChunk(&data, false), 2880);
    // A copy, so the later comparisons do not depend on memory the core hands out and may change.
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + 2880);

    const std::vector<unsigned char> junk(2879, 0x55);
    // One byte short of a full bank. The call returns the number of bytes taken, so 0 means
    // refused; 47 below is likewise one short of a 48-byte program.
    EXPECT_EQ(core.setChunk(junk.data(), static_cast<int32_t>(junk.size()), false), 0);
    EXPECT_EQ(core.setChunk(nullptr, 2880, false), 0);
    EXPECT_EQ(core.setChunk(junk.data(), 47, true), 0);
    EXPECT_EQ(std::memcmp(core.programBank().programs, bank.data(), bank.size()), 0);
    EXPECT_EQ(core.getProgram(), 7);

    RecordingHost otherHost;
    EffectCore other(otherHost);
    other.setProgram(7);
    const float mix = 0.25f; // a user's edit of program 7's Mix
    // Programs lie 48 bytes apart with Mix in the first four, so this edits program 7 inside the
    // raw bank.
    std::memcpy(bank.data() + 7 * 48, &mix, 4);
    ASSERT_EQ(other.setChunk(bank.data(), 2880, false), 2880);
    EXPECT_EQ(std::memcmp(other.programBank().programs, bank.data(), bank.size()), 0);
    // Program 7 is already current in this instance, so the new Mix must show at once, without
    // another program change.
    EXPECT_EQ(other.getParameter(tessarel::kParamMix), mix);
}

} // namespace
