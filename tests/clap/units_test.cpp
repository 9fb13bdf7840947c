// The wrapper's pure parts: the plain-to-normalised map, the state image,
// and the editor-to-host queue.
#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <cstring>

#include "params/parameter_ids.h"
#include "plugin/clap/automation_queue.h"
#include "params/parameter_table.h"
#include "plugin/clap/clap_parameters.h"
#include "plugin/clap/state_stream.h"

namespace tessarel::clap {
namespace {

TEST(ClapUnits, PlainValuesMapToTheVstNormalisedValues)
{
    struct Case {
        int32_t index;
        double plain;
        float normalised;
    };
    // Rate moves in steps of 0.083333336 and rounds to the nearest choice, so 6.49 gives step 6
    // and 6.5 gives step 7. Link passes 0.5 through unrounded, and -1 for Mix is clamped to 0.
    const Case cases[] = {
        {kParamRate, 0.0, 0.0f},          {kParamRate, 1.0, 0.083333336f},  {kParamRate, 6.0, 6 * 0.083333336f},
        {kParamRate, 6.49, 6 * 0.083333336f}, {kParamRate, 6.5, 7 * 0.083333336f}, {kParamRate, 12.0, 12 * 0.083333336f},
        {kParamShape, 1.0, 0.5f},         {kParamShape, 2.0, 1.0f},         {kParamMix, 0.3, 0.3f},
        {kParamLink, 0.5, 0.5f},          {kParamFirstTie, 1.0, 1.0f},      {kParamMix, -1.0, 0.0f},
    };
    for (const Case& c : cases) {
        const auto v = normalisedOf(c.index, c.plain);
        ASSERT_TRUE(v.has_value());
        // An exact comparison, which is why the table writes its expected values as the same float
        // products.
        EXPECT_EQ(*v, c.normalised) << c.index << " " << c.plain;
    }
    // NaN has no normalised value, so the result is an empty optional instead of a clamped number.
    EXPECT_FALSE(normalisedOf(kParamMix, std::nan("")).has_value());
    EXPECT_EQ(plainValueOf(kParamRate, 7 * 0.083333336f), 7.0);
    // Exactly half way reads back as off, although the map above keeps the 0.5.
    EXPECT_EQ(plainValueOf(kParamLink, 0.5f), 0.0);
}

TEST(ClapUnits, StateImageCarriesBankAndProgramUnderAChecksum)
{
    // The standard CRC-32 check value for these nine digits.
    EXPECT_EQ(crc32(reinterpret_cast<const unsigned char*>("123456789"), 9), 0xCBF43926u);
    unsigned char bank[kBankChunkSize];
    // Because 7 is odd, the pattern repeats only after 256 bytes, so a bank shifted by a few bytes
    // would not compare equal.
    for (std::size_t i = 0; i < sizeof bank; ++i)
        bank[i] = static_cast<unsigned char>(i * 7);
    StateImage image;
    encodeState(bank, 42, image);
    EXPECT_EQ(std::memcmp(image.bytes, "TsrlClap", 8), 0);
    const unsigned char* back = nullptr;
    int32_t program = -1;
    ASSERT_TRUE(decodeState(image, back, program));
    EXPECT_EQ(program, 42);
    EXPECT_EQ(std::memcmp(back, bank, sizeof bank), 0);
    // The checksum is not recomputed, so this image fails on that as well as on the version.
    image.bytes[8] = 2; // a later version
    back = nullptr;
    EXPECT_FALSE(decodeState(image, back, program));
    // A refused image must leave the caller's pointer as it was.
    EXPECT_EQ(back, nullptr);
}

TEST(ClapUnits, AutomationQueueIsFifoAndRefusesWhenFull)
{
    auto queue = std::make_unique<AutomationQueue>();
    // With no gesture open nothing is held back, so values can fill every slot.
    for (uint32_t i = 0; i < AutomationQueue::kCapacity; ++i)
        ASSERT_TRUE(queue->push({AutomationRecord::Kind::value, static_cast<int32_t>(i % 71), 0.0f}));
    EXPECT_FALSE(queue->push({AutomationRecord::Kind::end, 0, 0.0f}));
    uint32_t n = 0;
    // Record n was pushed with index n % 71, so counting along while draining checks the order
    // too.
    queue->drain([&](const AutomationRecord& r) { EXPECT_EQ(r.index, static_cast<int32_t>(n++ % 71)); });
    EXPECT_EQ(n, AutomationQueue::kCapacity);
    EXPECT_TRUE(queue->empty());
    EXPECT_TRUE(queue->push({AutomationRecord::Kind::begin, 3, 0.0f}));
}

TEST(ClapUnits, AutomationQueueKeepsRoomForTheEndsOfOpenGestures)
{
    using Kind = AutomationRecord::Kind;
    auto queue = std::make_unique<AutomationQueue>();
    ASSERT_TRUE(queue->push({Kind::begin, 1, 0.0f}));
    ASSERT_TRUE(queue->push({Kind::begin, 2, 0.0f}));
    uint32_t values = 0;
    // Each open gesture holds one slot for its end, so values are refused while two slots are
    // still free.
    while (queue->push({Kind::value, 1, 0.5f}))
        ++values;
    EXPECT_EQ(values, AutomationQueue::kCapacity - 4); // two begins, room for two ends
    EXPECT_FALSE(queue->push({Kind::begin, 3, 0.0f})); // no room for its end as well
    EXPECT_FALSE(queue->push({Kind::end, 3, 0.0f}));   // so its end goes too
    // The two ends take the slots held for them, and they need not come in the order of their
    // begins.
    EXPECT_TRUE(queue->push({Kind::end, 2, 0.0f}));
    EXPECT_TRUE(queue->push({Kind::end, 1, 0.0f}));
    std::vector<Kind> kinds;
    queue->drain([&](const AutomationRecord& r) {
        if (r.kind != Kind::value)
            kinds.push_back(r.kind);
    });
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::begin, Kind::begin, Kind::end, Kind::end}));
}

} // namespace
} // namespace tessarel::clap
