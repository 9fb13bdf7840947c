// The 60 factory programs, byte for byte, as a host receives them in chunks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/expected_presets.h"
#include "tests/support/test_host.h"

using tessarel::testing::TestHost;

namespace {

using tessarel::testing::ExpectedPreset;
using tessarel::testing::kPresets;

// Shifting takes the lowest byte first, whatever the byte order of the machine: 1.0f has the bits
// 0x3F800000 and is stored as 00 00 80 3F.
void putLE32(unsigned char* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// memcpy reads the bits without breaking the aliasing rules. Comparing bits is stricter than
// comparing floats: 0.0f and -0.0f are equal as numbers but not here.
uint32_t floatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The 48-byte record an expected preset must be stored as.
void expectedRecord(const ExpectedPreset& p, unsigned char out[48])
{
    // Clearing first settles the bytes that no field below writes, 21, 22 and 47, so stray data
    // there fails the comparison too.
    std::memset(out, 0, 48);
    putLE32(out + 0, floatBits(1.0f));
    putLE32(out + 4, floatBits(p.swing));
    putLE32(out + 8, floatBits(p.adjust));
    putLE32(out + 12, p.gates);
    putLE32(out + 16, p.ties);
    out[20] = p.flags;
    // The name fills bytes 23 to 46. strncpy pads a short name with zeros, and a name of 24
    // characters still ends at byte 47, which stays zero.
    std::strncpy(reinterpret_cast<char*>(out + 23), p.name, 24);
}

std::string hexOf(const unsigned char* bytes, int n)
{
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        s += b;
    }
    return s;
}

} // namespace

TEST(FactoryPresets, BankChunkHoldsEveryPresetByteForByte)
{
    TestHost host;
    void* data = nullptr;
    // Index 0 asks for the whole bank, 60 records of 48 bytes; index 1, used in the next test,
    // asks for the current program alone.
    ASSERT_EQ(host.dispatch(effGetChunk, 0, 0, &data), 2880);
    const auto* bank = static_cast<const unsigned char*>(data);
    for (int i = 0; i < 60; ++i) {
        unsigned char expected[48];
        expectedRecord(kPresets[i], expected);
        EXPECT_EQ(hexOf(bank + 48 * i, 48), hexOf(expected, 48)) << "program " << i << " " << kPresets[i].name;
    }
}

TEST(FactoryPresets, EachProgramSelectsItsRecordNameAndDisplayTexts)
{
    TestHost host;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(kPresets[i].name);
        host.setProgram(i);
        EXPECT_EQ(host.program(), i);
        EXPECT_EQ(host.programName(), kPresets[i].name);

        void* data = nullptr;
        ASSERT_EQ(host.dispatch(effGetChunk, 1, 0, &data), 48);
        unsigned char expected[48];
        expectedRecord(kPresets[i], expected);
        EXPECT_EQ(hexOf(static_cast<unsigned char*>(data), 48), hexOf(expected, 48));

        EXPECT_EQ(host.parameterDisplay(1), kPresets[i].rate);
        EXPECT_EQ(host.parameterDisplay(3), kPresets[i].shape);
        EXPECT_EQ(host.parameterDisplay(5), kPresets[i].link);
        EXPECT_EQ(host.parameterDisplay(6), kPresets[i].tiedMode);
        EXPECT_EQ(host.getParameter(0), 1.0f);
        EXPECT_EQ(host.getParameter(2), kPresets[i].swing);
        EXPECT_EQ(host.getParameter(4), kPresets[i].adjust);
        for (int s = 0; s < 32; ++s) {
            // Bit s of each mask belongs to step s, so gates cover parameters 7 to 38 and ties 39
            // to 70.
            EXPECT_EQ(host.getParameter(7 + s), (kPresets[i].gates >> s) & 1u ? 1.0f : 0.0f);
            EXPECT_EQ(host.getParameter(39 + s), (kPresets[i].ties >> s) & 1u ? 1.0f : 0.0f);
        }
    }
}

TEST(FactoryPresets, IndexedNamesAndTheirLimits)
{
    TestHost host;
    char text[64];
    for (int i = 0; i < 60; ++i) {
        // Refilling the buffer keeps the previous name from passing for this one.
        std::memset(text, 'x', sizeof text);
        ASSERT_EQ(host.dispatch(effGetProgramNameIndexed, i, 0, text), 1);
        EXPECT_STREQ(text, kPresets[i].name);
    }
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 60, 0, text), 0);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, -1, 0, text), 0);
    EXPECT_EQ(text[0], 'x') << "nothing is written for an index out of range";
}
