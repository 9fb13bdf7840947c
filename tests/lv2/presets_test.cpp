// The 60 factory programs as LV2 presets: labels and port values exactly as
// the factory table holds them.
#include <gtest/gtest.h>

#include <map>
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
