// What a host reads about the effect right after loading it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/test_host.h"

using tessarel::testing::HostCall;
using tessarel::testing::TestHost;

namespace {

std::string stringFrom(TestHost& host, int32_t opcode)
{
    char text[128] = {};
    EXPECT_EQ(host.dispatch(opcode, 0, 0, text), 1);
    return text;
}

} // namespace

TEST(Identity, RecordFieldsAfterLoading)
{
    TestHost host;
    ASSERT_TRUE(host.loaded());
    const AEffect* e = host.effect();
    EXPECT_EQ(e->magic, 0x56737450);
    EXPECT_EQ(e->numPrograms, 60);
    EXPECT_EQ(e->numParams, 71);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags & ~effFlagsHasEditor, 0x1230);
    EXPECT_EQ(e->uniqueID, 0x5473726C);
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_NE(e->processDoubleReplacing, nullptr);
}

TEST(Identity, NamesVersionsAndCategory)
{
    TestHost host;
    EXPECT_EQ(stringFrom(host, effGetEffectName), "Tessarel");
    EXPECT_EQ(stringFrom(host, effGetProductString), "Tessarel");
    EXPECT_EQ(stringFrom(host, effGetVendorString), "Velmora Audio");
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 4000);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(host.dispatch(effGetTailSize), 0);
    EXPECT_EQ(host.dispatch(effIdentify), 0x4E764566); // 'NvEf'
}

TEST(Identity, HostThatAnswersNoVersionGetsNoEffect)
{
    TestHost host(/*version=*/0);
    EXPECT_FALSE(host.loaded());
    ASSERT_FALSE(host.callsOf(audioMasterVersion).empty());
}
