// What a host reads about the effect right after loading it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/test_host.h"

using tessarel::testing::HostCall;
using tessarel::testing::TestHost;

namespace {

// Asks for one text and expects the answer 1. The buffer starts as zeros, so an opcode that writes
// nothing gives an empty string instead of stray bytes.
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
    // The editor flag is masked out, so the test holds whether or not the effect offers an editor.
    // All other flag bits must match exactly.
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
    // The effect must be refused because of the host's answer, so this confirms that the host was
    // really asked for its version.
    ASSERT_FALSE(host.callsOf(audioMasterVersion).empty());
}

TEST(Identity, CanDoAnswersOnlyExactCapabilities)
{
    TestHost host;
    struct Case {
        const char* text;
        intptr_t answer;
    };
    // The whole text must match. Different case, a trailing space, a shortened name and the empty
    // string all get -1, and so do well-formed capabilities that the effect does not have.
    const Case cases[] = {
        {"receiveVstTimeInfo", 1}, {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1},
        {"plugAsChannelInsert", 1}, {"2in2out", 1},         {"2In2out", -1},
        {"2in2out ", -1},           {"2in2ou", -1},         {"", -1},
        {"receivevsttimeinfo", -1}, {"sendVstEvents", -1},  {"bypass", -1},
    };
    for (const Case& c : cases) {
        // Copied into a writable buffer because the dispatcher takes a non-const pointer.
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, text), c.answer) << '"' << c.text << '"';
    }
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, nullptr), -1);
}

TEST(Identity, PinPropertiesForBothChannelsOnly)
{
    TestHost host;
    struct Case {
        int32_t opcode;
        int32_t index;
        const char* label;
        const char* shortLabel;
    };
    const Case cases[] = {
        {effGetInputProperties, 0, "Left input", "L in"},
        {effGetInputProperties, 1, "Right input", "R in"},
        {effGetOutputProperties, 0, "Left output", "L out"},
        {effGetOutputProperties, 1, "Right output", "R out"},
    };
    for (const Case& c : cases) {
        VstPinProperties pin;
        // A known pattern in every byte makes a field the effect did not write recognizable
        // afterwards.
        std::memset(&pin, 0x5A, sizeof pin);
        ASSERT_EQ(host.dispatch(c.opcode, c.index, 0, &pin), 1);
        EXPECT_STREQ(pin.label, c.label);
        EXPECT_STREQ(pin.shortLabel, c.shortLabel);
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(pin.arrangementType, 0x5A5A5A5A) << "only label, flags and short label are written";
    }
    for (int32_t opcode : {effGetInputProperties, effGetOutputProperties}) {
        // 2 is the first index past the two channels. A refused request must answer 0 and leave
        // all bytes of the structure alone.
        for (int32_t index : {2, -1, 1000}) {
            VstPinProperties pin, before;
            std::memset(&pin, 0x33, sizeof pin);
            before = pin;
            EXPECT_EQ(host.dispatch(opcode, index, 0, &pin), 0);
            EXPECT_EQ(std::memcmp(&pin, &before, sizeof pin), 0);
        }
        EXPECT_EQ(host.dispatch(opcode, 0, 0, nullptr), 0);
    }
}

TEST(Identity, VendorSpecificWheelMessageAndForwarding)
{
    TestHost host;
    const int32_t stCA = 0x73744341;
    const intptr_t whee = 0x57686565;
    // Drops the calls made while loading, so the checks below see only what these messages cause.
    host.clearCalls();
    EXPECT_EQ(host.dispatch(effVendorSpecific, stCA, whee, nullptr, 1.0f), 0);
    EXPECT_TRUE(host.callsOf(audioMasterVendorSpecific).empty()) << "the wheel message stays inside";

    int token = 0;
    void* seenPtr = nullptr;
    // Plays the host's side of a forwarded message. Returning false leaves other opcodes to the
    // test host's usual handling. The pointer is captured here so that it can be compared with the
    // one sent.
    host.hook = [&](const tessarel::testing::HostCall& call, void* ptr, intptr_t* answer) {
        if (call.opcode != audioMasterVendorSpecific)
            return false;
        seenPtr = ptr;
        *answer = 77;
        return true;
    };
    // The index is the same as in the wheel message and only the value differs, so both together
    // decide whether a message stays inside. The host's answer of 77 must come back to the caller
    // unchanged.
    EXPECT_EQ(host.dispatch(effVendorSpecific, stCA, 1234, &token, 0.25f), 77);
    const auto forwarded = host.callsOf(audioMasterVendorSpecific);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].index, stCA);
    EXPECT_EQ(forwarded[0].value, 1234);
    EXPECT_EQ(forwarded[0].opt, 0.25f);
    EXPECT_EQ(seenPtr, &token);
}

TEST(Identity, DispatcherDefaultAnswers)
{
    TestHost host;
    EXPECT_EQ(host.dispatch(effGetCurrentMidiProgram), -1);
    // The sample count is echoed back as the answer.
    EXPECT_EQ(host.dispatch(effSetTotalSampleToProcess, 0, 4096), 4096);
    EXPECT_EQ(host.dispatch(effCopyProgram, 1), 0);
    // The answer is 1 for every index tried, including 71 and -5, which name no parameter.
    for (int32_t index : {0, 70, 71, -5})
        EXPECT_EQ(host.dispatch(effCanBeAutomated, index), 1);
    // None of these opcodes gets an answer other than 0, and each must cope with a null pointer.
    for (int32_t opcode : {9, 16, 17, 18, 20, 21, 28, 31, 32, 36, 37, 38, 53, 77, 78, 79, 80, 1000, -1})
        EXPECT_EQ(host.dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
    EXPECT_EQ(host.dispatch(effOpen), 0);
    EXPECT_EQ(host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f), 0);
    EXPECT_EQ(host.dispatch(effSetBlockSize, 0, 256), 0);
}

TEST(Identity, ResumeAsksForMidiEveryTime)
{
    TestHost host;
    host.clearCalls();
    EXPECT_EQ(host.dispatch(effMainsChanged, 0, 1), 0);
    EXPECT_EQ(host.dispatch(effMainsChanged, 0, 0), 0);
    EXPECT_EQ(host.dispatch(effMainsChanged, 0, 1), 0);
    const auto calls = host.callsOf(audioMasterWantMidi);
    // Two resumes with a suspend between them give two requests: the suspend sends none, and the
    // second resume does not rely on the first.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].value, 1);
}

TEST(Identity, TextRequestsWithNullBuffersAreIgnored)
{
    TestHost host;
    for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay, effGetProgramName,
                           effSetProgramName, effGetEffectName, effGetVendorString, effGetProductString,
                           effGetProgramNameIndexed, effGetChunk, effEditGetRect})
        EXPECT_EQ(host.dispatch(opcode, 0, 0, nullptr), 0) << "opcode " << opcode;
    // 2880 is a valid bank size, so only the null pointer can cause the refusal.
    EXPECT_EQ(host.dispatch(effSetChunk, 0, 2880, nullptr), 0);
    // Unlike the others, the event opcode answers 1 even without an event list.
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, nullptr), 1);
}
