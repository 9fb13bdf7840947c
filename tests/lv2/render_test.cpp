// LV2 renders against the VST 2.4 build, sample for sample: the same
// program, the same positions and tempi, and VST 2.4 blocks that end
// wherever the LV2 host's blocks end or a time event falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "params/gate_program.h"
#include "params/parameter_table.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"
#include "tests/support/test_host.h"

using namespace tessarel;
using namespace tessarel::lv2test;

namespace {

constexpr double kRate = 44100.0;

struct TimeEvent {
    int64_t frame;
    double beat;
    float bpm;   // tempi and speeds travel as floats, as hosts send them
    float speed;
};

// A control change at the start of the LV2 block that begins at `frame`.
struct ControlChange {
    int64_t frame;
    int32_t index;
    float portValue;
};

struct Session {
    int program = 0;
    int64_t frames = 16384;
    uint32_t lv2Block = 512;
    std::vector<TimeEvent> times;
    std::vector<ControlChange> controls;
    bool spreadControls = false; // the host's control values apart in memory
    // Add a time event at every LV2 block start, rolling from this position
    // (NaN: none).
    double rollFrom = std::nan("");
    float rollBpm = 128.0f;
};

// The host position the plug-in must use for a piece: the last event's,
// extrapolated as anchor + frames x speed x bpm / (60 x rate).
struct ReferenceAnchor {
    double quarters = 0.0, bpm = 120.0, speed = 0.0;
    int64_t since = 0;
    void at(const TimeEvent& event)
    {
        quarters = event.beat;
        bpm = static_cast<double>(event.bpm);
        speed = static_cast<double>(event.speed);
        since = 0;
    }
    double position() const
    {
        return since != 0 && speed != 0.0 ? quarters + static_cast<double>(since) * speed * bpm / (60.0 * kRate)
                                           : quarters;
    }
};

// The VST 2.4 parameter value a port value stands for: Rate index x
// 0.083333336, Shape index x 0.5, everything else as it is.
float vst2ValueOf(int32_t index, float portValue)
{
    if (index == kParamRate)
        return portValue * 0.083333336f;
    if (index == kParamShape)
        return portValue * 0.5f;
    return portValue;
}

void addRollingTimes(Session& session)
{
    if (std::isnan(session.rollFrom))
        return;
    for (int64_t start = 0; start < session.frames; start += session.lv2Block) {
        const double beat = session.rollFrom + static_cast<double>(start) * 1.0 *
                                                   static_cast<double>(session.rollBpm) / (60.0 * kRate);
        session.times.push_back({start, beat, session.rollBpm, 1.0f});
    }
}

StereoBuffer renderLv2(Session session, const StereoBuffer& input, bool inPlace = false)
{
    addRollingTimes(session);
    StereoBuffer output(input.frames());
    Instance instance(kRate);
    EXPECT_TRUE(instance.ok());
    if (session.spreadControls)
        instance.spreadControls();
    EXPECT_TRUE(instance.loadPreset(world().presetOf(factoryName(session.program))));
    if (inPlace)
        output = input;
    for (int64_t start = 0; start < session.frames; start += session.lv2Block) {
        const auto frames = static_cast<uint32_t>(std::min<int64_t>(session.lv2Block, session.frames - start));
        for (const ControlChange& change : session.controls)
            if (change.frame == start)
                instance.control(change.index) = change.portValue;
        for (const TimeEvent& event : session.times)
            if (event.frame >= start && event.frame < start + frames)
                instance.addTime(event.frame - start, event.beat, event.bpm, event.speed);
        const float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        if (inPlace)
            in[0] = out[0], in[1] = out[1];
        instance.run(in, out, frames, inPlace);
    }
    return output;
}

StereoBuffer renderVst2(Session session, const StereoBuffer& input)
{
    addRollingTimes(session);
    std::set<int64_t> cuts{session.frames};
    for (int64_t start = 0; start < session.frames; start += session.lv2Block)
        cuts.insert(start);
    for (const TimeEvent& event : session.times)
        cuts.insert(event.frame);

    StereoBuffer output(input.frames());
    tessarel::testing::TestHost host;
    EXPECT_TRUE(host.loaded());
    host.resume(static_cast<float>(kRate), static_cast<int32_t>(session.lv2Block));
    host.setProgram(session.program);
    ReferenceAnchor anchor;
    int64_t start = 0;
    for (int64_t end : cuts) {
        if (end <= start)
            continue;
        for (const ControlChange& change : session.controls)
            if (change.frame == start)
                host.setParameter(change.index, vst2ValueOf(change.index, change.portValue));
        for (const TimeEvent& event : session.times)
            if (event.frame == start)
                anchor.at(event);
        host.timeInfo.ppqPos = anchor.position();
        host.timeInfo.tempo = anchor.bpm;
        host.timeInfo.sampleRate = kRate;
        float* in[2] = {const_cast<float*>(input.left.data()) + start, const_cast<float*>(input.right.data()) + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        host.process(in, out, static_cast<int32_t>(end - start));
        anchor.since += end - start;
        start = end;
    }
    return output;
}

void expectSameRender(const Session& session, const char* what)
{
    const StereoBuffer input(static_cast<size_t>(session.frames), 7);
    const StereoBuffer lv2 = renderLv2(session, input);
    const StereoBuffer vst2 = renderVst2(session, input);
    EXPECT_TRUE(sameBits(lv2.left, vst2.left)) << what;
    EXPECT_TRUE(sameBits(lv2.right, vst2.right)) << what;
    // A gate that does nothing would pass too: make sure it gated.
    EXPECT_FALSE(sameBits(lv2.left, input.left)) << what;
}

} // namespace

TEST(Lv2Render, EveryFactoryProgramEqualsVst2WithTimeAtEveryBlock)
{
    for (int program = 0; program < kNumPrograms; ++program) {
        Session session;
        session.program = program;
        session.rollFrom = 3.25;
        expectSameRender(session, factoryName(program).c_str());
    }
}

TEST(Lv2Render, TimeEventsInsideBlocksActAtTheirFrame)
{
    // Relocations, tempo changes, a stop and a restart, most of them
    // inside the host's blocks; the same at several block sizes.
    const std::vector<TimeEvent> times = {
        {0, 0.0, 120.0f, 1.0f},      {1234, 5.5, 140.5f, 1.0f},  {3001, 9.0, 90.0f, 1.0f},
        {3001, 9.125, 90.0f, 1.0f},  {5000, 7.0, 90.0f, 0.0f},   {7777, 2.0, 174.0f, 1.0f},
        {9000, 3.0, 174.0f, 2.0f},   {11111, 0.0, 60.0f, -1.0f}, {12000, 4.0, 133.0f, 1.0f},
    };
    for (uint32_t block : {1u, 37u, 256u, 1024u, 4096u}) {
        Session session;
        session.program = 28; // "Very Fast": 1/128, so a misplaced frame shows
        session.lv2Block = block;
        session.frames = 14000;
        session.times = times;
        expectSameRender(session, ("block " + std::to_string(block)).c_str());
    }
}

TEST(Lv2Render, ControlChangesAtBlockStartsEqualVst2Automation)
{
    Session session;
    session.program = 3;
    session.rollFrom = 1.0;
    session.controls = {
        {2048, kParamRate, 9.0f},      {2048, kParamFirstGate + 3, 0.0f}, {4096, kParamShape, 2.0f},
        {4096, kParamAdjust, 0.8125f}, {6144, kParamLink, 0.0f},          {8192, kParamSwing, 0.9f},
        {8192, kParamTiedMode, 1.0f},  {10240, kParamMix, 0.25f},
    };
    expectSameRender(session, "automation");
    session.spreadControls = true;
    expectSameRender(session, "automation, control values apart");
}

TEST(Lv2Render, StoppedOrWithoutTimeTheGateRunsOn)
{
    Session stopped;
    stopped.program = 12;
    stopped.times = {{0, 6.5, 100.0f, 0.0f}};
    expectSameRender(stopped, "stopped");

    // Before any time event: 120 BPM, stopped at 0.
    Session silent;
    silent.program = 12;
    expectSameRender(silent, "no time");
}

TEST(Lv2Render, InPlaceBuffersGiveTheSameResult)
{
    Session session;
    session.program = 40;
    session.lv2Block = 300;
    session.rollFrom = 2.0;
    const StereoBuffer input(static_cast<size_t>(session.frames), 3);
    const StereoBuffer apart = renderLv2(session, input);
    const StereoBuffer inPlace = renderLv2(session, input, true);
    EXPECT_TRUE(sameBits(apart.left, inPlace.left));
    EXPECT_TRUE(sameBits(apart.right, inPlace.right));
}

// A host that gives no features at all and connects only the audio and
// control ports (ecasound 2.9.3 does): the plug-in runs as under a stopped
// 120 BPM host, exactly as an instance with a map and no time events.
TEST(Lv2Render, WithoutFeaturesOrAtomPortsItRunsAsUnderAStoppedHost)
{
    const LV2_Feature* none[] = {nullptr};
    LilvInstance* bare = lilv_plugin_instantiate(world().plugin(), kRate, none);
    ASSERT_NE(bare, nullptr);
    Instance reference(kRate);
    ASSERT_TRUE(reference.ok());
    const auto ports = factoryPortValues(12);
    float controls[kNumParams];
    for (int32_t index = 0; index < kNumParams; ++index) {
        controls[index] = ports[index];
        reference.control(index) = ports[index];
        lilv_instance_connect_port(bare, lv2::portOfParameter(index), &controls[index]);
    }
    constexpr uint32_t kBlock = 512;
    const StereoBuffer input(kBlock * 16, 4);
    StereoBuffer expected(input.frames()), output(input.frames());
    lilv_instance_activate(bare);
    for (size_t start = 0; start < input.frames(); start += kBlock) {
        const float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* want[2] = {expected.left.data() + start, expected.right.data() + start};
        float* got[2] = {output.left.data() + start, output.right.data() + start};
        reference.run(in, want, kBlock);
        lilv_instance_connect_port(bare, lv2::kPortInLeft, const_cast<float*>(in[0]));
        lilv_instance_connect_port(bare, lv2::kPortInRight, const_cast<float*>(in[1]));
        lilv_instance_connect_port(bare, lv2::kPortOutLeft, got[0]);
        lilv_instance_connect_port(bare, lv2::kPortOutRight, got[1]);
        lilv_instance_run(bare, kBlock);
    }
    lilv_instance_deactivate(bare);
    lilv_instance_free(bare);
    EXPECT_TRUE(sameBits(output.left, expected.left));
    EXPECT_TRUE(sameBits(output.right, expected.right));
    EXPECT_FALSE(sameBits(output.left, input.left)); // and it gates
}
