// Renders through Tessarel.vst3 against the VST 2.4 build: every factory
// program bit for bit with the context at every block start (32 and 64
// bit), points inside blocks against a VST 2.4 host split at the same
// frames, flushes of 0 samples, bypass, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/clap/sessions.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

// Feeds the same input to a VST3 and a VST 2.4 instance and compares the output exactly. Both are
// activated first, then given the same program, then run over the same blocks with the same
// musical position, because the clock and gain carry on from block to block and any difference in
// order would show later. Sessions describe blocks with timed parameters; renderVst3 turns them
// into points inside a block, while the VST 2.4 side is split at those frames. The later tests use
// the VST3 instance alone, with empty blocks, bypass, odd points and incomplete data.
constexpr double kRate = 44100.0;
constexpr ParamID kBypass = 0x10000;
constexpr ParamID kProgram = 0x10001;

// CLAP stores beats as fixed point with 31 fractional bits, so dividing by 2 to the 31st gives
// quarters: 3221225472 becomes 1.5.
double quartersOf(const clap::EventTransport& t)
{
    return static_cast<double>(t.songPosBeats) / 2147483648.0;
}

// The session through the VST3 host: each block's transport at frame 0 as
// its process context, the parameters as points at their frames.
StereoAudio renderVst3(Vst3TestHost& host, const Session& session, const StereoAudio& input)
{
    StereoAudio out{std::vector<float>(input.size()), std::vector<float>(input.size())};
    std::size_t at = 0;
    ParamChanges changes;
    for (const SessionBlock& block : session) {
        changes.clear();
        // Session values are plain, such as Rate 0 to 12, while a VST3 point carries the
        // normalised value, so each is converted here.
        for (const TimedParam& p : block.params)
            changes.add(p.id, static_cast<int32_t>(p.frame), vstValueOf(p.id, p.plain));
        ProcessContext context{};
        // Stays null when the block has no transport, which the component sees as a host without a
        // context. Only the block's first transport is used.
        ProcessContext* given = nullptr;
        if (!block.transports.empty()) {
            const clap::EventTransport& t = block.transports.front().event;
            context = playingContext(quartersOf(t), t.tempo, kRate);
            given = &context;
        }
        // The interface takes pointers to non-const samples even for inputs. The outputs are
        // separate buffers, so the shared input is meant to stay unchanged for the second render.
        float* in[2] = {const_cast<float*>(input.left.data() + at), const_cast<float*>(input.right.data() + at)};
        float* o[2] = {out.left.data() + at, out.right.data() + at};
        EXPECT_EQ(host.process(in, o, static_cast<int32_t>(block.frames), &changes, given), kResultOk);
        at += block.frames;
    }
    return out;
}

// Left and right samples in the precision under test, since StereoAudio holds floats only.
template <typename Sample>
struct Channels {
    std::vector<Sample> left, right;
};

// Steady blocks with the context at each block start, in either precision.
template <typename Sample>
void renderSteady(Vst3TestHost& vst3, TestHost& vst, const StereoAudio& input, uint32_t blockSize, double start,
                  double bpm, Channels<Sample>& a, Channels<Sample>& b)
{
    // The float input is converted once to the sample type; float to double is exact, so both
    // precisions start from the same signal.
    const std::size_t frames = input.size();
    std::vector<Sample> inL(input.left.begin(), input.left.end()), inR(input.right.begin(), input.right.end());
    a = {std::vector<Sample>(frames), std::vector<Sample>(frames)};
    b = a;
    for (std::size_t at = 0; at < frames; at += blockSize) {
        // The last block may be short: 12000 frames in blocks of 512 leave 224 at the end.
        const auto n = static_cast<int32_t>(std::min<std::size_t>(blockSize, frames - at));
        // Computed from the frame count each time, not added up, so rounding does not build up. At
        // 126 bpm, frame 64 lies about 0.00305 quarters after the start.
        const double quarters = start + static_cast<double>(at) * bpm / (60.0 * kRate);
        ProcessContext context = playingContext(quarters, bpm, kRate);
        Sample* in[2] = {inL.data() + at, inR.data() + at};
        Sample* out3[2] = {a.left.data() + at, a.right.data() + at};
        // An assertion leaves only this function, not the calling test; output not yet rendered
        // stays at zero and is then caught by the caller's comparison.
        ASSERT_EQ(vst3.process(in, out3, n, nullptr, &context), kResultOk);
        vst.timeInfo.ppqPos = quarters;
        vst.timeInfo.tempo = bpm;
        Sample* out2[2] = {b.left.data() + at, b.right.data() + at};
        // Decided at compile time, so the call for the other sample type is never instantiated
        // with the wrong pointer type.
        if constexpr (sizeof(Sample) == sizeof(float))
            vst.process(in, out2, n);
        else
            vst.processDouble(in, out2, n);
    }
}

// The template type and sampleSize must agree: float with kSample32, double with kSample64. The
// first sets the buffers, the second what the component is told to read.
template <typename Sample>
void everyProgramEqualsTheVstRender(int32_t sampleSize)
{
    const std::size_t frames = 12000;
    const StereoAudio input = testSignal(frames);
    for (uint32_t blockSize : {64u, 512u, 1000u}) {
        Vst3TestHost vst3;
        TestHost vst;
        ASSERT_TRUE(vst3.loaded()) << vst3.failure();
        ASSERT_TRUE(vst3.activate(kRate, static_cast<int32_t>(blockSize), sampleSize));
        vst.resume(static_cast<float>(kRate), static_cast<int32_t>(blockSize));
        int gatingPrograms = 0;
        // One instance each, program after program: the clock and the gain
        // stage carry on from one program to the next in both.
        for (int program = 0; program < 60; ++program) {
            ASSERT_EQ(vst3.controller->setParamNormalized(kProgram, program / 59.0), kResultOk);
            vst.setProgram(program);
            Channels<Sample> a, b;
            // Each program starts 4 quarters after the previous one's start and 1 bpm faster, so
            // program 2 begins at 9.25 with 128 bpm. 12000 frames last less than one quarter at
            // these tempos, so each change of program is also a jump in position.
            renderSteady(vst3, vst, input, blockSize, 1.25 + program * 4.0, 126.0 + program, a, b);
            // Compares bits, not values, so even 0.0 against -0.0 counts as a difference.
            ASSERT_EQ(std::memcmp(a.left.data(), b.left.data(), frames * sizeof(Sample)), 0)
                << "program " << program << ", blocks of " << blockSize;
            ASSERT_EQ(std::memcmp(a.right.data(), b.right.data(), frames * sizeof(Sample)), 0)
                << "program " << program << ", blocks of " << blockSize;
            // Counts frames where the output is below half the input. A program counts as gating
            // when more than 600 of 12000 frames are; without this check, two builds that both
            // passed the input through would agree as well.
            std::size_t gated = 0;
            for (std::size_t i = 0; i < frames; ++i)
                gated += std::fabs(a.left[i]) < 0.5 * std::fabs(input.left[i]) ? 1 : 0;
            gatingPrograms += gated > frames / 20 ? 1 : 0;
        }
        EXPECT_GE(gatingPrograms, 50); // the comparison means something
    }
}

TEST(Vst3Render, EveryFactoryProgramEqualsTheVstRenderIn32Bit)
{
    everyProgramEqualsTheVstRender<float>(kSample32);
}

TEST(Vst3Render, EveryFactoryProgramEqualsTheVstRenderIn64Bit)
{
    everyProgramEqualsTheVstRender<double>(kSample64);
}

TEST(Vst3Render, PointsInsideBlocksActAsVstBlockBoundaries)
{
    const std::size_t frames = 16384;
    const StereoAudio input = testSignal(frames);
    for (uint32_t blockSize : {64u, 256u, 997u}) {
        Session session = steadySession(frames, blockSize, 3.0, 133.0, kRate);
        // Points at odd frames of several blocks, some at a block's first
        // frame, several parameters at one frame, a parameter twice in a block.
        for (std::size_t b = 1; b < session.size(); b += 3) {
            SessionBlock& block = session[b];
            // Spreads the points over the block: for b = 4 in blocks of 64, 148 % 64 gives frame
            // 20. Taking the remainder by the block's own length keeps it valid in a short last
            // block.
            const uint32_t f = static_cast<uint32_t>((b * 37) % block.frames);
            // b % 32 + 1 walks through gates 1 to 32, and the value switches between off and on
            // from one chosen block to the next.
            block.params.push_back({f, gateParam(static_cast<int>(b % 32) + 1), (b / 3) % 2 == 0 ? 0.0 : 1.0});
            block.params.push_back({f, kParamMix, 0.3 + 0.05 * static_cast<double>(b % 10)});
            // Adds a change at the last frame, which leaves a piece of a single frame behind it.
            // The guard skips blocks too short to have room for that.
            if (block.frames > 2 && b % 2 == 0) {
                // Plain steps: Rate takes 0 to 12 and Shape 0 to 2, so every remainder is a valid
                // value.
                block.params.push_back({block.frames - 1, kParamRate, static_cast<double>(b % 13)});
                block.params.push_back({block.frames - 1, kParamShape, static_cast<double>(b % 3)});
            }
            if (b % 5 == 0)
                block.params.push_back({0, kParamSwing, 0.2 + 0.01 * static_cast<double>(b % 50)});
        }
        Vst3TestHost vst3;
        TestHost vst;
        ASSERT_TRUE(vst3.activate(kRate, static_cast<int32_t>(blockSize)));
        vst.resume(static_cast<float>(kRate), static_cast<int32_t>(blockSize));
        vst3.controller->setParamNormalized(kProgram, 11 / 59.0);
        vst.setProgram(11);
        const StereoAudio a = renderVst3(vst3, session, input);
        // -1 means no difference; otherwise the message gives the first frame that differs, which
        // locates the block and point to look at.
        const long at = firstDifference(a, renderVst(vst, session, input, kRate));
        EXPECT_EQ(at, -1) << "blocks of " << blockSize << ": first difference at frame " << at;
    }
}

TEST(Vst3Render, NoContextRunsAsAVstHostWithoutTime)
{
    const std::size_t frames = 8192;
    const uint32_t blockSize = 256;
    const StereoAudio input = testSignal(frames);
    Vst3TestHost vst3;
    TestHost vst;
    // The VST 2.4 host then gives no time information when asked, the counterpart of the null
    // context on the VST3 side.
    vst.answerTime = false;
    ASSERT_TRUE(vst3.activate(kRate, blockSize));
    vst.resume(static_cast<float>(kRate), blockSize);
    vst3.controller->setParamNormalized(kProgram, 3 / 59.0);
    vst.setProgram(3);
    // Each block has neither parameters nor transports, so renderVst3 passes a null context. 8192
    // is a multiple of 256, so no short block is needed.
    Session session;
    for (std::size_t at = 0; at < frames; at += blockSize)
        session.push_back({blockSize, {}, {}});
    const StereoAudio a = renderVst3(vst3, session, input);
    StereoAudio b{std::vector<float>(frames), std::vector<float>(frames)};
    for (std::size_t at = 0; at < frames; at += blockSize) {
        float* in[2] = {const_cast<float*>(input.left.data() + at), const_cast<float*>(input.right.data() + at)};
        float* o[2] = {b.left.data() + at, b.right.data() + at};
        vst.process(in, o, blockSize);
    }
    EXPECT_EQ(firstDifference(a, b), -1);
}

// Gives the VST3 build contexts with fields left out and the VST 2.4 build complete times, and
// expects equal sound. The VST3 build must therefore keep the last valid tempo and count the
// position on by itself where it gets none.
TEST(Vst3Render, ContextFieldsCountOnlyWithTheirFlags)
{
    const int32_t blockSize = 256;
    const int blocks = 48;
    const double bpm = 140.0;
    const StereoAudio input = testSignal(static_cast<std::size_t>(blockSize) * blocks);
    Vst3TestHost vst3;
    TestHost vst;
    ASSERT_TRUE(vst3.activate(kRate, blockSize));
    vst.resume(static_cast<float>(kRate), blockSize);
    vst3.controller->setParamNormalized(kProgram, 2 / 59.0);
    vst.setProgram(2);
    StereoAudio a = input, b = input;
    double quarters = 1.5; // where the VST3 build stands at each block start
    for (int k = 0; k < blocks; ++k) {
        ProcessContext context = playingContext(quarters, bpm, kRate);
        if (k > 0) {
            // Tempo only in the first block; the position in three of four.
            context.state &= ~static_cast<uint32_t>(ProcessContext::kTempoValid);
            // A misleading tempo without its flag: were it read, the gate would run about seven
            // times too fast and the comparison would fail.
            context.tempo = 999.0;
            // In blocks 4, 8 and so on the position loses its flag and becomes NaN, which would
            // spoil the clock if it were used.
            if (k % 4 == 0) {
                context.state &= ~static_cast<uint32_t>(ProcessContext::kProjectTimeMusicValid);
                context.projectTimeMusic = std::nan("");
            }
        }
        const std::size_t at = static_cast<std::size_t>(k) * blockSize;
        float* in[2] = {const_cast<float*>(input.left.data() + at), const_cast<float*>(input.right.data() + at)};
        float* o3[2] = {a.left.data() + at, a.right.data() + at};
        ASSERT_EQ(vst3.process(in, o3, blockSize, nullptr, &context), kResultOk);
        // The reference always gets the position and tempo the VST3 build is expected to have
        // worked out.
        vst.timeInfo.ppqPos = quarters;
        vst.timeInfo.tempo = bpm;
        float* o2[2] = {b.left.data() + at, b.right.data() + at};
        vst.process(in, o2, blockSize);
        // The next block's position: given as the host's own count (a jump
        // every eighth block), or, where left out, run on from this one.
        const double ranOn = quarters + static_cast<double>(blockSize) * 1.0 * bpm / (60.0 * kRate);
        quarters = (k + 1) % 4 == 0 ? ranOn : (k % 8 == 7 ? quarters + 3.0 : ranOn + 0.001);
    }
    EXPECT_EQ(firstDifference(a, b), -1);
}

TEST(Vst3Render, ZeroSampleBlocksApplyTheirPointsAndTouchNoBuffer)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.activate(kRate, 64));
    ParamChanges changes;
    changes.add(kParamMix, 0, 0.125);
    changes.add(kParamRate, 0, 0.083333336f * 3);
    changes.add(kBypass, 0, 1.0);
    // No buffers at all, as hosts flush.
    ASSERT_EQ(host.process<float>(nullptr, nullptr, 0, &changes, nullptr), kResultOk);
    // 0.125 and 0.75 are exact in float, so a value stored as float still compares equal; the Rate
    // value is a float product from the start.
    EXPECT_EQ(host.value(kParamMix), 0.125);
    EXPECT_EQ(host.value(kParamRate), static_cast<double>(0.083333336f * 3));
    EXPECT_EQ(host.value(kBypass), 1.0);
    // With buffers, which stay as they were.
    float left[4] = {7, 7, 7, 7}, right[4] = {7, 7, 7, 7};
    float* io[2] = {left, right};
    changes.clear();
    // Frame 3 lies outside a block of no samples, yet the point must still take effect.
    changes.add(kParamMix, 3, 0.75);
    ASSERT_EQ(host.process(io, io, 0, &changes, nullptr), kResultOk);
    EXPECT_EQ(host.value(kParamMix), 0.75);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(left[i] == 7.0f && right[i] == 7.0f);
}

TEST(Vst3Render, BypassCopiesTheInputFromItsPoint)
{
    const int32_t frames = 512;
    const StereoAudio input = testSignal(frames);
    Vst3TestHost host;
    ASSERT_TRUE(host.activate(kRate, frames));
    host.controller->setParamNormalized(kProgram, 5 / 59.0);
    ParamChanges changes;
    // Frames 0 to 199 are processed, and from 200 on the output must be the input bit for bit.
    changes.add(kBypass, 200, 1.0);
    StereoAudio out{std::vector<float>(frames), std::vector<float>(frames)};
    float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
    float* o[2] = {out.left.data(), out.right.data()};
    ProcessContext context = playingContext(0.0, 120.0, kRate);
    ASSERT_EQ(host.process(in, o, frames, &changes, &context), kResultOk);
    EXPECT_EQ(std::memcmp(out.left.data() + 200, input.left.data() + 200, (frames - 200) * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(out.right.data() + 200, input.right.data() + 200, (frames - 200) * sizeof(float)), 0);
    // Shows that the program changes the sound before the point; otherwise the two equalities
    // above would hold without any bypass.
    EXPECT_NE(std::memcmp(out.left.data(), input.left.data(), 200 * sizeof(float)), 0); // gated before
    // Bypass in place, as hosts with shared buffers run it.
    StereoAudio shared = input;
    float* io[2] = {shared.left.data(), shared.right.data()};
    // No points are sent this time, so bypass has to last from the previous block. With shared
    // buffers the samples must simply stay as they are.
    ASSERT_EQ(host.process(io, io, frames, nullptr, &context), kResultOk);
    EXPECT_EQ(shared.left, input.left);
    EXPECT_EQ(host.value(kBypass), 1.0);
}

TEST(Vst3Render, BadPointsHaveADefinedMeaning)
{
    const int32_t frames = 256;
    const StereoAudio input = testSignal(frames * 4);
    // Each case against the points it means: out of order = at the frame
    // reached, past the end = at the end, NaN and unknown ids = none,
    // out of range = clamped.
    const struct {
        std::vector<std::tuple<ParamID, int32_t, double>> given, meant;
    } cases[] = {
        {{{kParamMix, 100, 0.2}, {kParamMix, 50, 0.9}}, {{kParamMix, 100, 0.2}, {kParamMix, 100, 0.9}}},
        {{{kParamMix, 5000, 0.2}}, {{kParamMix, frames, 0.2}}},
        {{{kParamMix, -40, 0.2}}, {{kParamMix, 0, 0.2}}},
        {{{kParamMix, 10, std::nan("")}, {0x7000, 10, 0.5}, {0x80000001u, 3, 1.0}}, {}},
        {{{kParamMix, 10, 9.0}, {kParamSwing, 12, -3.0}}, {{kParamMix, 10, 1.0}, {kParamSwing, 12, 0.0}}},
    };
    for (const auto& k : cases) {
        std::vector<float> results[2];
        // Pass 0 plays the given points and pass 1 the meant ones, each on a new host, so that
        // nothing left from one pass affects the other.
        for (int pass = 0; pass < 2; ++pass) {
            Vst3TestHost host;
            ASSERT_TRUE(host.activate(kRate, frames));
            host.controller->setParamNormalized(kProgram, 9 / 59.0);
            StereoAudio out{std::vector<float>(input.size()), std::vector<float>(input.size())};
            for (int b = 0; b < 4; ++b) {
                ParamChanges changes;
                // Only the second of four blocks has points. The first gives a common start, and
                // the last two show the value that remains, without which a point at the end of
                // the block would have no audible effect.
                if (b == 1)
                    for (const auto& [id, offset, value] : pass == 0 ? k.given : k.meant)
                        changes.add(id, offset, value);
                float* in[2] = {const_cast<float*>(input.left.data()) + b * frames,
                                const_cast<float*>(input.right.data()) + b * frames};
                float* o[2] = {out.left.data() + b * frames, out.right.data() + b * frames};
                // A block lasts only about 0.012 quarters at 125 bpm, so steps of 0.7 make each
                // block a jump and reach different parts of the pattern.
                ProcessContext context = playingContext(b * 0.7, 125.0, kRate);
                ASSERT_EQ(host.process(in, o, frames, &changes, &context), kResultOk);
            }
            results[pass] = out.left;
            // Checked on its own because NaN never equals itself: the comparison below would fail
            // without telling why.
            for (float v : out.left)
                ASSERT_TRUE(std::isfinite(v));
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// A queue that reports far more points than it gives.
class LyingQueue final : public HostObject<IParamValueQueue> {
public:
    ParamID getParameterId() override { return kParamMix; }
    int32_t getPointCount() override { return std::numeric_limits<int32_t>::max(); }
    tresult getPoint(int32_t index, int32_t& offset, ParamValue& value) override
    {
        if (index >= 3)
            return kResultFalse;
        offset = index * 10;
        value = 0.1 * index;
        return kResultOk;
    }
    tresult addPoint(int32_t, ParamValue, int32_t&) override { return kResultFalse; }
};

// Claims the same huge number of queues, gives a real one at index 0 and null for every other
// index, so a reader must check each pointer. The queue is a member and lives as long as this
// object.
class LyingChanges final : public HostObject<IParameterChanges> {
public:
    int32_t getParameterCount() override { return std::numeric_limits<int32_t>::max(); }
    IParamValueQueue* getParameterData(int32_t index) override { return index == 0 ? &queue : nullptr; }
    IParamValueQueue* addParameterData(const ParamID&, int32_t&) override { return nullptr; }
    LyingQueue queue;
};

TEST(Vst3Render, MissingBuffersAndHugeCountsAreSurvived)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.activate(kRate, 1024));
    LyingChanges lying;
    std::vector<float> left(1024, 0.5f);
    float* one[2] = {left.data(), nullptr};
    // One channel given, the other missing; the changes claim huge counts.
    AudioBusBuffers bus{};
    // One channel is declared, and the second pointer is null. Input and output are the same bus,
    // so the block is also processed in place.
    bus.numChannels = 1;
    bus.channelBuffers32 = one;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = 1024;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &bus;
    data.outputs = &bus;
    data.inputParameterChanges = &lying;
    // Calls the processor directly, with the data filled in by hand, because this bus layout and
    // these changes are the point of the test.
    ASSERT_EQ(host.processor->process(data), kResultOk);
    // The last point that exists, 0.2 at frame 20, must have been applied; it is held as a float,
    // so it returns as 0.2f widened to double.
    EXPECT_EQ(host.value(kParamMix), static_cast<double>(0.2f));
    for (float v : left)
        ASSERT_TRUE(std::isfinite(v));
    // No buses at all, and a wrong sample size.
    data.numInputs = data.numOutputs = 0;
    data.inputs = data.outputs = nullptr;
    EXPECT_EQ(host.processor->process(data), kResultOk);
    // 3 is neither the 32 bit nor the 64 bit constant, so the buffers' type would be unknown and
    // the call must be refused.
    data.symbolicSampleSize = 3;
    EXPECT_EQ(host.processor->process(data), kInvalidArgument);
}

} // namespace
} // namespace tessarel::testing
