// Bad input from a host: NaN and out-of-range control values, atoms of
// unknown types, malformed time:Position objects and sequences whose sizes
// lie. Each gets a defined answer (clamped or ignored), never a crash or
// NaN audio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"

using namespace tessarel;
using namespace tessarel::lv2;
using namespace tessarel::lv2test;

namespace {

constexpr uint32_t kBlock = 256;
// One render is 24 blocks of 256 frames, 6144 in all.
constexpr int kBlocks = 24;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Renders program 28 with time at every block start; `perBlock` may add
// input before each run.
StereoBuffer render(const std::function<void(Instance&, int)>& perBlock)
{
    // Each call uses equal input and a fresh instance, so two renders differ only by what perBlock
    // did.
    const StereoBuffer input(kBlock * kBlocks, 13);
    StereoBuffer output(input.frames());
    Instance instance;
    EXPECT_TRUE(instance.ok());
    instance.loadPreset(world().presetOf(factoryName(28)));
    for (int block = 0; block < kBlocks; ++block) {
        // The beat goes from 2.0 at block 0 to 2.2875 at block 23. This event is queued before
        // perBlock runs, so what a test adds to the time port follows it in the same sequence.
        instance.addTime(0, 2.0 + block * 0.0125, 128.0f, 1.0f);
        perBlock(instance, block);
        const float* in[2] = {input.left.data() + block * kBlock, input.right.data() + block * kBlock};
        float* out[2] = {output.left.data() + block * kBlock, output.right.data() + block * kBlock};
        instance.run(in, out, kBlock);
    }
    return output;
}

bool same(const StereoBuffer& a, const StereoBuffer& b)
{
    return sameBits(a.left, b.left) && sameBits(a.right, b.right);
}

bool finite(const StereoBuffer& a)
{
    return allFinite(a.left) && allFinite(a.right);
}

// A time:Position object with one property of any type and raw body.
std::vector<uint8_t> positionWith(const char* key, LV2_URID type, const void* body, uint32_t size)
{
    // The body is padded to a multiple of 8: 2, 4, 5 and 8 bytes all take 8. With the 16 byte
    // object header and the 16 byte property header that makes 40 bytes, the padding zeroed by the
    // vector.
    std::vector<uint8_t> atom(sizeof(LV2_Atom_Object) + sizeof(LV2_Atom_Property_Body) + ((size + 7u) & ~7u));
    auto* object = reinterpret_cast<LV2_Atom_Object*>(atom.data());
    object->atom.type = urids().map(LV2_ATOM__Object);
    // An atom's size leaves out its own 8 byte header, so the 40 byte example says 32.
    object->atom.size = static_cast<uint32_t>(atom.size() - sizeof(LV2_Atom));
    object->body.otype = urids().map(LV2_TIME__Position);
    auto* property = reinterpret_cast<LV2_Atom_Property_Body*>(object + 1);
    property->key = urids().map(key);
    // Type and size are written as given, with no check that they agree. This is how a test gets a
    // double of 2 bytes or a string as the speed.
    property->value.type = type;
    property->value.size = size;
    std::memcpy(property + 1, body, size);
    return atom;
}

} // namespace

TEST(Lv2HostileInput, ControlValuesAreClampedToWhatTheyMean)
{
    // Each case is rendered twice, with the hostile value and with the value it must act as, and
    // both outputs must match. Rate rounds to the nearest whole number (4.4 acts as 4, 4.6 as 5),
    // and the link switch is on only above one half. The NaN cases all act as 0, the infinities as
    // the end of the range on their side.
    struct Case {
        int32_t index;
        float hostile;
        float meaning; // the value it must act as
    };
    const Case cases[] = {
        {kParamMix, kNaN, 0.0f},       {kParamMix, -3.0f, 0.0f},         {kParamMix, 7.0f, 1.0f},
        {kParamRate, 99.0f, 12.0f},    {kParamRate, -5.0f, 0.0f},        {kParamRate, kNaN, 0.0f},
        {kParamRate, kInf, 12.0f},     {kParamRate, 4.4f, 4.0f},         {kParamRate, 4.6f, 5.0f},
        {kParamShape, 3.0f, 2.0f},     {kParamShape, -kInf, 0.0f},       {kParamSwing, kInf, 1.0f},
        {kParamAdjust, kNaN, 0.0f},    {kParamLink, 0.5f, 0.0f},         {kParamLink, 0.51f, 1.0f},
        {kParamFirstGate, kNaN, 0.0f}, {kParamFirstTie + 9, 12.0f, 1.0f}, {kParamTiedMode, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "port of parameter " << c.index << " at " << c.hostile);
        auto setTo = [&c](float value) {
            return [&c, value](Instance& instance, int block) {
                // Blocks 0 to 2 play the preset's own value, so the change comes while audio is
                // running. Nothing writes the control again, so it holds up to block 23.
                if (block == 3)
                    instance.control(c.index) = value;
            };
        };
        const StereoBuffer hostile = render(setTo(c.hostile));
        EXPECT_TRUE(finite(hostile));
        EXPECT_TRUE(same(hostile, render(setTo(c.meaning))));
    }
}

TEST(Lv2HostileInput, AControlPortConnectedToNothingKeepsItsValue)
{
    const StereoBuffer plain = render([](Instance&, int) {});
    const StereoBuffer disconnected = render([](Instance& instance, int block) {
        // From block 5 the plugin has no address to read for these two ports. The output can match
        // the plain render only if it goes on with the values it had.
        if (block == 5) {
            lilv_instance_connect_port(instance.lilv(), lv2::portOfParameter(kParamRate), nullptr);
            lilv_instance_connect_port(instance.lilv(), lv2::portOfParameter(kParamFirstGate), nullptr);
        }
    });
    EXPECT_TRUE(same(plain, disconnected));
}

TEST(Lv2HostileInput, UnknownAndMalformedAtomsAreIgnored)
{
    const StereoBuffer plain = render([](Instance&, int) {});
    const int32_t number = 5;
    const double huge = 1e300;
    const std::vector<uint8_t> unknownObject = objectAtom("urn:example:not-ours", {{kIndexUri, 3}});
    std::vector<uint8_t> intAtom(sizeof(LV2_Atom) + sizeof number);
    reinterpret_cast<LV2_Atom*>(intAtom.data())->type = urids().map(LV2_ATOM__Int);
    // The size counts the 4 bytes of the number, not the header, so the whole atom is 12 bytes.
    reinterpret_cast<LV2_Atom*>(intAtom.data())->size = sizeof number;

    // Every atom here must leave the output as it is without it. The valid time event at frame 0
    // of each block still arrives, so ignoring the atom must not disturb the position either.
    struct Case {
        const char* what;
        uint32_t port;
        std::vector<uint8_t> atom;
    };
    const Case cases[] = {
        {"an int on the time port", kPortTime, intAtom},
        {"an int on the MIDI port", kPortMidiIn, intAtom},
        {"an unknown object on the time port", kPortTime, unknownObject},
        {"an unknown object on the MIDI port", kPortMidiIn, unknownObject},
        {"a learn target out of range", kPortMidiIn, objectAtom(kLearnTargetUri, {{kIndexUri, 71}})},
        {"a quiet change of no parameter", kPortMidiIn,
         objectAtom(kQuietChangeUri, {{kIndexUri, -4}}, {{kValueUri, 1.0f}})},
        {"a quiet change without a value", kPortMidiIn, objectAtom(kQuietChangeUri, {{kIndexUri, 3}})},
        {"a learn mode without a value", kPortMidiIn, objectAtom(kLearnModeUri, {})},
        {"a long beat on the MIDI port", kPortMidiIn, positionWith(LV2_TIME__beat, urids().map(LV2_ATOM__Double), &huge, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StereoBuffer output = render([&c](Instance& instance, int block) {
            // The frame moves on by 17 per block: 255 at block 15 is the last frame of its block,
            // and from block 16 (272) on the event lies past the end.
            instance.addAtom(c.port, 17 * block, c.atom);
        });
        EXPECT_TRUE(same(output, plain));
    }

    // MIDI of no use: empty, a lone status byte, system exclusive, a note.
    const StereoBuffer midi = render([](Instance& instance, int) {
        // An empty message still becomes an event: an atom header with size 0 and no bytes after
        // it.
        instance.addMidi(0, {});
        instance.addMidi(1, {0xB0});
        instance.addMidi(2, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        instance.addMidi(3, {0x90, 60, 100});
    });
    EXPECT_TRUE(same(midi, plain));
}

// Only finite output is asked for, not output equal to a plain render: a test of sameness would
// also fix which tempo or beat the plugin falls back to.
TEST(Lv2HostileInput, MalformedPositionsNeverGiveNaNAudio)
{
    const float nan = kNaN;
    const float negative = -120.0f;
    const float zero = 0.0f;
    const double infinite = std::numeric_limits<double>::infinity();
    const char text[] = "fast";
    // Bodies are copied byte for byte. The text takes 5 bytes with its final null. The bar, typed
    // as a Long, gets the bits of an infinite double, which read as the integer
    // 9218868437227405312.
    const std::vector<std::vector<uint8_t>> positions = {
        positionWith(LV2_TIME__beatsPerMinute, urids().map(LV2_ATOM__Float), &nan, 4),
        positionWith(LV2_TIME__beatsPerMinute, urids().map(LV2_ATOM__Float), &negative, 4),
        positionWith(LV2_TIME__beatsPerMinute, urids().map(LV2_ATOM__Float), &zero, 4),
        positionWith(LV2_TIME__beatUnit, urids().map(LV2_ATOM__Float), &zero, 4),
        positionWith(LV2_TIME__beat, urids().map(LV2_ATOM__Double), &infinite, 8),
        positionWith(LV2_TIME__speed, urids().map(LV2_ATOM__String), text, sizeof text),
        positionWith(LV2_TIME__beat, urids().map(LV2_ATOM__Double), &infinite, 2), // shorter than its type
        positionWith(LV2_TIME__bar, urids().map(LV2_ATOM__Long), &infinite, 8),
    };
    for (size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(i);
        const StereoBuffer output = render([&](Instance& instance, int block) {
            // Frames 3 to 26, so in each block the good position at frame 0 comes first and the
            // bad one then takes over in the middle of the block.
            instance.addAtom(kPortTime, 3 + block, positions[i]);
        });
        EXPECT_TRUE(finite(output));
    }

    // A property that claims more than its object holds: read no further.
    std::vector<uint8_t> lying = positionWith(LV2_TIME__beat, urids().map(LV2_ATOM__Double), &infinite, 8);
    // Only the property's size is changed to 4000; the object still says 32 and has 8 bytes for
    // the value. The two sizes contradict each other, and the object's is the true one.
    reinterpret_cast<LV2_Atom_Property_Body*>(lying.data() + sizeof(LV2_Atom_Object))->value.size = 4000;
    const StereoBuffer output = render([&](Instance& instance, int) { instance.addAtom(kPortTime, 9, lying); });
    EXPECT_TRUE(finite(output));
}

TEST(Lv2HostileInput, EventsOutOfOrderOrPastTheBlockAndOddBlockSizes)
{
    const StereoBuffer input(9000, 2);
    StereoBuffer output(9000);
    Instance instance;
    ASSERT_TRUE(instance.ok());
    // The sizes add up to 8975, within the 9000 frames of the buffers. The empty runs carry events
    // too, with no frame to put them on.
    const uint32_t sizes[] = {0, 1, 2, 8192, 3, 0, 777};
    size_t at = 0;
    for (uint32_t frames : sizes) {
        // Frame 500 lies inside only the runs of 8192 and 777 frames; -20 lies before and 100000
        // after every run. They are queued in this order, so the sequence also goes back in time.
        instance.addTime(500, 4.0, 140.0f, 1.0f);
        instance.addTime(-20, 1.0, 140.0f, 1.0f);
        instance.addTime(100000, 2.0, 140.0f, 1.0f);
        const float* in[2] = {input.left.data() + at, input.right.data() + at};
        float* out[2] = {output.left.data() + at, output.right.data() + at};
        instance.run(in, out, frames);
        at += frames;
    }
    EXPECT_TRUE(allFinite(output.left));
    EXPECT_TRUE(allFinite(output.right));
}
