// State: the bank and the program index survive a save and a restore, the
// host may restore ports and state in either order, and a state of the
// wrong size or type is refused without changing anything.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <lv2/atom/atom.h>

#include "params/gate_program.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"
#include "tests/support/test_host.h"

using namespace tessarel;
using namespace tessarel::lv2;
using namespace tessarel::lv2test;

namespace {

// One saved state property as a host would keep it: the mapped URID of its type and its own copy
// of the value bytes. The property's key is not here but is the key of PropertyMap, as a URI
// string, so tests can look properties up by URI.
struct Property {
    uint32_t type;
    std::vector<uint8_t> bytes;
};
using PropertyMap = std::map<std::string, Property>;

// The plug-in's own save, through its state interface.
PropertyMap captureState(Instance& instance)
{
    PropertyMap properties;
    // The lambda captures nothing, because the LV2 interface takes a plain function pointer; the
    // map travels through the handle instead. The bytes are copied, since the plug-in's pointer
    // need only be valid during the call.
    auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                    uint32_t) -> LV2_State_Status {
        const auto* bytes = static_cast<const uint8_t*>(value);
        (*static_cast<PropertyMap*>(handle))[urids().unmap(key)] = {type, std::vector<uint8_t>(bytes, bytes + size)};
        return LV2_STATE_SUCCESS;
    };
    // A failed save is recorded by EXPECT but does not stop the function. A property that was not
    // stored then makes the callers' at() throw.
    EXPECT_EQ(instance.stateInterface()->save(lilv_instance_get_handle(instance.lilv()), store, &properties,
                                              LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr),
              LV2_STATE_SUCCESS);
    return properties;
}

// Feeds a hand-made property map to the plug-in's restore and returns its status unchecked, so
// that a test can expect either success or refusal.
LV2_State_Status restoreProperties(Instance& instance, const PropertyMap& properties)
{
    auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                       uint32_t* flags) -> const void* {
        const auto& map = *static_cast<const PropertyMap*>(handle);
        auto found = map.find(urids().unmap(key));
        // Null is how LV2 reports a property that is not in the state; the "no bank" case relies
        // on it.
        if (found == map.end())
            return nullptr;
        *size = found->second.bytes.size();
        *type = found->second.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // The pointer leads into the caller's map, which outlives the restore call. The const_cast
        // below only fits the handle's type, as retrieve never writes to the map.
        return found->second.bytes.data();
    };
    return instance.stateInterface()->restore(lilv_instance_get_handle(instance.lilv()), retrieve,
                                              const_cast<PropertyMap*>(&properties), 0, nullptr);
}

Property intProperty(int32_t value)
{
    // Four bytes in the machine's own byte order, the form of an LV2 Int body.
    Property property{urids().map(LV2_ATOM__Int), std::vector<uint8_t>(sizeof value)};
    std::memcpy(property.bytes.data(), &value, sizeof value);
    return property;
}

// 8192 frames with the transport rolling from beat 1.
StereoBuffer render(Instance& instance, const StereoBuffer& input)
{
    StereoBuffer output(input.frames());
    // Works in whole blocks of 512, so the input length must be a multiple of 512.
    for (size_t start = 0; start < input.frames(); start += 512) {
        // Each block states its own beat at 125 BPM and 44100 Hz. The block at frame 512 starts at
        // 1 + 512 x 125 / 2646000, about beat 1.0242.
        instance.addTime(0, 1.0 + static_cast<double>(start) * 125.0 / (60.0 * 44100.0), 125.0f, 1.0f);
        const float* in[2] = {input.left.data() + start, input.right.data() + start};
        float* out[2] = {output.left.data() + start, output.right.data() + start};
        instance.run(in, out, 512);
    }
    return output;
}

// Program 7 with two edits, as the user left it.
void editPorts(Instance& instance)
{
    // The preset comes first because it sets every port and would overwrite the two edits. A
    // failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(instance.loadPreset(world().presetOf(factoryName(7))));
    instance.control(kParamFirstGate + 5) = 0.0f;
    instance.control(kParamAdjust) = 0.3f;
}

// The edits, and a block run with them, so that the instance holds them.
void editSession(Instance& instance)
{
    editPorts(instance);
    const StereoBuffer silence(64);
    StereoBuffer out(64);
    const float* in[2] = {silence.left.data(), silence.right.data()};
    float* outs[2] = {out.left.data(), out.right.data()};
    // The length does not matter here; the run is what makes the plug-in read the ports, so that a
    // save afterwards contains the edits.
    instance.run(in, outs, 64);
}

} // namespace

TEST(Lv2State, RestoringPortsAndStateInEitherOrderSoundsTheSame)
{
    Instance original;
    ASSERT_TRUE(original.ok());
    editSession(original);
    // This state holds the port values as well as the plug-in's properties. The test owns it and
    // frees it after both restores.
    LilvState* saved = original.saveState();
    ASSERT_NE(saved, nullptr);
    // The same save taken directly from the plug-in, so that types and bytes can be compared.
    const PropertyMap savedProperties = captureState(original);
    ASSERT_EQ(savedProperties.at(kBankUri).type, urids().map(LV2_ATOM__Chunk));
    ASSERT_EQ(savedProperties.at(kBankUri).bytes.size(), sizeof(ProgramBank));
    ASSERT_EQ(savedProperties.at(kProgramUri).type, urids().map(LV2_ATOM__Int));

    const StereoBuffer input(8192, 11);
    // A fresh instance, not the original: that one has already run 64 frames, while the reference
    // and the restored ones all start rendering from their first frame.
    Instance reference;
    editPorts(reference);
    const StereoBuffer expected = render(reference, input);

    Instance stateFirst; // lilv's order
    stateFirst.restoreStateThenPorts(saved);
    Instance portsFirst;
    portsFirst.restorePortsThenState(saved);
    for (Instance* restored : {&stateFirst, &portsFirst}) {
        const StereoBuffer output = render(*restored, input);
        EXPECT_TRUE(sameBits(output.left, expected.left));
        EXPECT_TRUE(sameBits(output.right, expected.right));
        // And the state saved again is the state restored.
        const PropertyMap again = captureState(*restored);
        EXPECT_EQ(again.at(kBankUri).bytes, savedProperties.at(kBankUri).bytes);
        EXPECT_EQ(again.at(kProgramUri).bytes, savedProperties.at(kProgramUri).bytes);
    }
    lilv_state_free(saved);
}

// A session being opened: the host restores state and ports (either order)
// and must hear nothing it would take for a change: no learned change for
// the UI to write back, no state-changed notice. What the UI is told (the
// program name, the ports' values) only keeps it showing the truth.
TEST(Lv2State, RestoreReportsNoChangeToTheHost)
{
    Instance original;
    ASSERT_TRUE(original.ok());
    editSession(original);
    LilvState* saved = original.saveState();
    ASSERT_NE(saved, nullptr);
    Instance stateFirst;
    stateFirst.restoreStateThenPorts(saved);
    Instance portsFirst;
    portsFirst.restorePortsThenState(saved);
    const StereoBuffer input(512, 3);
    StereoBuffer output(512);
    const float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    for (Instance* restored : {&stateFirst, &portsFirst}) {
        // Three blocks, so that a report sent a little late is caught too. The notifications are
        // those of the last run and must be read after each one.
        for (int block = 0; block < 3; ++block) {
            restored->run(in, out, 512);
            for (const Event& event : restored->notifications()) {
                const auto* object = reinterpret_cast<const LV2_Atom_Object*>(event.atom.data());
                // Only an object has an otype, so the type is checked before the body is read.
                ASSERT_EQ(object->atom.type, urids().map(LV2_ATOM__Object));
                EXPECT_NE(object->body.otype, urids().map(kLearnedChangeUri)) << "block " << block;
                EXPECT_NE(object->body.otype, urids().map(LV2_STATE__StateChanged)) << "block " << block;
            }
        }
    }
    lilv_state_free(saved);
}

TEST(Lv2State, TheWholeBankWithItsNamesAndTheProgramIndexSurvive)
{
    // A bank edited in the VST 2.4 build: program 9 renamed and changed.
    tessarel::testing::TestHost vst2;
    ASSERT_TRUE(vst2.loaded());
    vst2.setProgram(9);
    char name[] = "My Own Groove";
    vst2.dispatch(effSetProgramName, 0, 0, name);
    vst2.setParameter(kParamSwing, 0.7f);
    vst2.setProgram(21);
    // An edit in a program that is not current at the save, to show that the whole bank is carried
    // and not just program 9.
    vst2.setParameter(kParamMix, 0.5f);
    // Back to 9, so that the chunk is taken with the same current program as the index stored
    // below.
    vst2.setProgram(9);
    void* chunk = nullptr;
    // Index 0 asks for the whole bank. The memory belongs to the VST 2.4 plug-in, and the bytes
    // are copied into the state below.
    const auto size = vst2.dispatch(effGetChunk, 0, 0, &chunk);
    ASSERT_EQ(size, static_cast<intptr_t>(sizeof(ProgramBank)));
    const auto* bytes = static_cast<const uint8_t*>(chunk);

    PropertyMap state;
    state[kBankUri] = Property{urids().map(LV2_ATOM__Chunk), std::vector<uint8_t>(bytes, bytes + size)};
    state[kProgramUri] = intProperty(9);

    Instance instance;
    ASSERT_TRUE(instance.ok());
    // The host's ports hold the program's values, as in any saved session.
    auto ports = factoryPortValues(9);
    // Matches the swing set in the bank above, so the run finds no port edit to take into program
    // 9.
    ports[kParamSwing] = 0.7f;
    for (int32_t index = 0; index < kNumParams; ++index)
        instance.control(index) = ports[index];
    ASSERT_EQ(restoreProperties(instance, state), LV2_STATE_SUCCESS);

    const StereoBuffer input(2048, 5);
    StereoBuffer output(2048);
    const float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    instance.run(in, out, 2048);
    // The UI is told the current program's name.
    bool named = false;
    // Searches the raw bytes of every message, whatever its layout; the explicit size keeps zero
    // bytes from ending the string early. No UI-opened message is sent in this test, yet the name
    // is expected.
    for (const Event& event : instance.notifications())
        named = named || std::string(reinterpret_cast<const char*>(event.atom.data()), event.atom.size())
                                 .find("My Own Groove") != std::string::npos;
    EXPECT_TRUE(named);

    const PropertyMap saved = captureState(instance);
    EXPECT_EQ(saved.at(kBankUri).bytes, state[kBankUri].bytes);
    EXPECT_EQ(saved.at(kProgramUri).bytes, state[kProgramUri].bytes);
}

TEST(Lv2State, StateOfTheWrongSizeOrTypeIsRefusedAndChangesNothing)
{
    Instance instance;
    ASSERT_TRUE(instance.ok());
    // Edited ports make the state differ from the factory's, so a refusal that fell back to
    // defaults would show.
    editSession(instance);
    const PropertyMap before = captureState(instance);
    const uint32_t chunk = urids().map(LV2_ATOM__Chunk);
    const std::vector<uint8_t> bank = before.at(kBankUri).bytes;

    struct Case {
        const char* what;
        PropertyMap state;
    };
    // Each case has one thing wrong. The bank is 2880 bytes, so one byte less or more gives 2879
    // and 2881. Program indices run from 0 to 59, which makes 60 and -1 the nearest bad values.
    // The float has four bytes like an Int, so only its type is wrong.
    const Case cases[] = {
        {"no bank", {{kProgramUri, intProperty(3)}}},
        {"bank of 2879 bytes", {{kBankUri, {chunk, std::vector<uint8_t>(bank.begin(), bank.end() - 1)}}}},
        {"bank of 2881 bytes", {{kBankUri, {chunk, [&] { auto b = bank; b.push_back(0); return b; }()}}}},
        {"empty bank", {{kBankUri, {chunk, {}}}}},
        {"bank as a string", {{kBankUri, {urids().map(LV2_ATOM__String), bank}}}},
        {"program 60", {{kBankUri, {chunk, bank}}, {kProgramUri, intProperty(60)}}},
        {"program -1", {{kBankUri, {chunk, bank}}, {kProgramUri, intProperty(-1)}}},
        {"program as a float", {{kBankUri, {chunk, bank}}, {kProgramUri, {urids().map(LV2_ATOM__Float), {0, 0, 0x40, 0x40}}}}},
    };
    // All cases share one instance and are compared with the same first capture, so a change made
    // by any refused state would be seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(restoreProperties(instance, c.state), LV2_STATE_SUCCESS);
        const PropertyMap after = captureState(instance);
        EXPECT_EQ(after.at(kBankUri).bytes, before.at(kBankUri).bytes);
        EXPECT_EQ(after.at(kProgramUri).bytes, before.at(kProgramUri).bytes);
    }
}
