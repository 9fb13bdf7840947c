// Controllers the host maps to the proxies drive the parameters the
// per-user file binds them to, and the host hears of each change.
#include <cmath>

#include "params/parameter_ids.h"
#include "tests/vst3/midi_learn_support.h"

namespace tessarel::testing {
namespace {

using Vst3MidiLearn = Vst3MidiLearnTest;

// Feeds controller moves in as changes of proxy parameters, one proxy per controller number at
// 0x20000 plus that number, and checks that a bound one moves its parameter. The channel plays no
// part in the id, so controller 7 is 0x20007 on all sixteen channels. Bindings are made before the
// host is created, and values are then read back through the host or its output changes.
TEST_F(Vst3MidiLearn, EveryControllerOnEveryChannelHasItsProxy)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    auto* mapping = host.query<IMidiMapping>();
    ASSERT_NE(mapping, nullptr);
    for (int16_t channel = 0; channel < 16; ++channel) {
        for (int16_t cc = 0; cc < 128; ++cc) {
            ParamID id = 0;
            ASSERT_EQ(mapping->getMidiControllerAssignment(0, channel, cc, id), kResultTrue);
            ASSERT_EQ(id, 0x20000u + static_cast<ParamID>(cc));
        }
    }
    ParamID id = 0;
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, kAfterTouch, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, kPitchBend, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(1, 0, 7, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 16, 7, id), kResultFalse);
    EXPECT_EQ(mapping->getMidiControllerAssignment(0, 0, -1, id), kResultFalse);
}

TEST_F(Vst3MidiLearn, BoundControllersDriveTheirParametersAndReachTheHost)
{
    bind(21, kParamSwing);
    Vst3TestHost host;
    ASSERT_TRUE(host.activate(44100.0, 128));
    sendControl(host, {{21, 0.0}, {21, 1.0}, {22, 5.0 / 127.0}});
    EXPECT_EQ(host.value(kParamSwing), 1.0);
    // Output changes for the learned parameter only, at the block start.
    const auto points = host.output.pointsOf(kParamSwing);
    // sendControl places the three moves at samples 10, 20 and 30, yet both swing points come out
    // at 0, in their order. Controller 22 is unbound and adds no queue of its own.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], std::make_pair(0, 0.0));
    EXPECT_EQ(points[1], std::make_pair(0, 1.0));
    EXPECT_EQ(host.output.getParameterCount(), 1);
    EXPECT_EQ(host.value(0x20000 + 21), 1.0);
    // Proxies are never saved: the state is that of the parameters.
    Vst3TestHost other;
    ASSERT_EQ(other.loadState(host.saveState()), kResultOk);
    EXPECT_EQ(other.value(0x20000 + 21), 0.0);
    EXPECT_EQ(other.value(kParamSwing), 1.0);
}

TEST_F(Vst3MidiLearn, WithoutOutputChangesTheParametersStillMove)
{
    bind(3, kParamMix);
    Vst3TestHost host;
    ASSERT_TRUE(host.activate(44100.0, 128));
    ParamChanges changes;
    changes.add(0x20000 + 3, 0, 64.0 / 127.0);
    // The NaN comes later in the block and must be ignored, or it would replace the value just
    // set.
    changes.add(0x20000 + 3, 5, std::nan(""));
    float buffer[128] = {};
    float* io[2] = {buffer, buffer};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = io;
    // Filled by hand so that outputParameterChanges stays null from the braces.
    ProcessData data{};
    data.numSamples = 128;
    data.numInputs = data.numOutputs = 1;
    data.inputs = data.outputs = &bus;
    data.inputParameterChanges = &changes;
    ASSERT_EQ(host.processor->process(data), kResultOk);
    // The value passes through a float, so 64 / 127 is divided as floats here; the quotient of
    // doubles differs slightly.
    EXPECT_EQ(host.value(kParamMix), static_cast<double>(64.0f / 127.0f));
}

} // namespace
} // namespace tessarel::testing
