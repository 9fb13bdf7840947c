// The 60 factory programs as LV2 presets: labels and port values exactly as
// the factory table holds them.
#include <gtest/gtest.h>

#include <map>

#include <lv2/atom/util.h>
#include <string>

#include "params/gate_program.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"

using namespace tessarel;
using namespace tessarel::lv2test;

TEST(Lv2Presets, EveryFactoryProgramWithItsNameAndValues)
{
    const auto presets = world().presets();
    ASSERT_EQ(presets.size(), static_cast<size_t>(kNumPrograms));
    std::map<std::string, std::string> byLabel;
    for (const auto& [uri, label] : presets)
        byLabel[label] = uri;
    ASSERT_EQ(byLabel.size(), static_cast<size_t>(kNumPrograms)) << "preset labels are not unique";

    Instance instance;
    ASSERT_TRUE(instance.ok());
    for (int program = 0; program < kNumPrograms; ++program) {
        SCOPED_TRACE(factoryName(program));
        auto found = byLabel.find(factoryName(program));
        ASSERT_NE(found, byLabel.end());
        // Start from values no preset has, so that every port must be set.
        for (int32_t index = 0; index < kNumParams; ++index)
            instance.control(index) = -7.0f;
        ASSERT_TRUE(instance.loadPreset(found->second));
        const auto expected = factoryPortValues(program);
        for (int32_t index = 0; index < kNumParams; ++index)
            EXPECT_EQ(instance.control(index), expected[index]) << "port " << index;
    }
}

namespace {

// The port changes the DSP told the UI about in the last run, by parameter.
std::map<int32_t, float> portChanges(const Instance& instance)
{
    std::map<int32_t, float> changes;
    for (const Event& event : instance.notifications()) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(event.atom.data());
        if (object->atom.type != urids().map(LV2_ATOM__Object) ||
            object->body.otype != urids().map(tessarel::lv2::kPortChangeUri))
            continue;
        const LV2_Atom* index = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, urids().map(tessarel::lv2::kIndexUri), &index,
                            urids().map(tessarel::lv2::kValueUri), &value, 0);
        if (index != nullptr && value != nullptr)
            changes[reinterpret_cast<const LV2_Atom_Int*>(index)->body] =
                reinterpret_cast<const LV2_Atom_Float*>(value)->body;
    }
    return changes;
}

} // namespace

// A host that loads a preset from its menu sets the ports and may tell the
// UI nothing: the DSP tells an open UI of every port that changed, once.
TEST(Lv2Presets, APresetTheHostSetsIsToldToTheUiOnce)
{
    Instance instance;
    ASSERT_TRUE(instance.ok());
    const auto first = factoryPortValues(0);
    for (int32_t index = 0; index < kNumParams; ++index)
        instance.control(index) = first[index];
    const StereoBuffer input(256, 3);
    StereoBuffer output(256);
    const float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    instance.addAtom(tessarel::lv2::kPortMidiIn, 0, objectAtom(tessarel::lv2::kUiOpenedUri, {}));
    instance.run(in, out, 256);
    EXPECT_TRUE(portChanges(instance).empty()) << "ports as the program has them";

    ASSERT_TRUE(instance.loadPreset(world().presetOf(factoryName(13))));
    instance.run(in, out, 256);
    const auto expected = factoryPortValues(13);
    std::map<int32_t, float> changed;
    for (int32_t index = 0; index < kNumParams; ++index)
        if (expected[index] != first[index])
            changed[index] = expected[index];
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(portChanges(instance), changed);
    instance.run(in, out, 256);
    EXPECT_TRUE(portChanges(instance).empty()) << "told once";
}
