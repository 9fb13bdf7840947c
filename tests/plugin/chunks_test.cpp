// Saving and restoring state as chunks: the rules on sizes, what a load
// replaces, and hostile records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_host.h"

using tessarel::testing::TestHost;

namespace {

// Drives the plug-in through the VST2 chunk opcodes, where index 0 means the whole bank and index
// 1 the current program. The fixture's getters copy what the plug-in hands out into vectors, and
// its setters pass bytes together with a separately stated size. The tests save, change or forge
// such bytes, load them, and compare the next save and the live parameters with what they expect.
// A bank is 60 records of 48 bytes, so program n starts at byte 48 * n.
constexpr int kRecord = 48;
constexpr int kBank = 2880;

struct Chunks : ::testing::Test {
    TestHost host;

    std::vector<unsigned char> bank()
    {
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 0, 0, &data);
        // The check is a non-fatal EXPECT because gtest's ASSERT macros need a function that
        // returns void.
        EXPECT_EQ(size, kBank);
        const auto* bytes = static_cast<unsigned char*>(data);
        return {bytes, bytes + size};
    }
    std::vector<unsigned char> program()
    {
        void* data = nullptr;
        const intptr_t size = host.dispatch(effGetChunk, 1, 0, &data);
        EXPECT_EQ(size, kRecord);
        const auto* bytes = static_cast<unsigned char*>(data);
        return {bytes, bytes + size};
    }
    // The size is passed apart from the bytes so that a test can claim a wrong one; the vector
    // must still hold at least as many bytes as an accepted size. It is taken by value because
    // dispatch needs a pointer to non-const data.
    intptr_t setBank(std::vector<unsigned char> bytes, intptr_t size)
    {
        return host.dispatch(effSetChunk, 0, size, bytes.data());
    }
    intptr_t setProgramChunk(std::vector<unsigned char> bytes, intptr_t size)
    {
        return host.dispatch(effSetChunk, 1, size, bytes.data());
    }
};

// A record with the given name bytes (exactly 25, no terminator needed).
std::vector<unsigned char> record(float mix, uint32_t gates, uint8_t flags, const char* name25)
{
    // Bytes that are not written below, 16 to 19 and 21 to 22, stay zero.
    std::vector<unsigned char> r(kRecord, 0);
    std::memcpy(r.data(), &mix, 4);
    const float half = 0.5f;
    std::memcpy(r.data() + 4, &half, 4);
    std::memcpy(r.data() + 8, &half, 4);
    std::memcpy(r.data() + 12, &gates, 4);
    r[20] = flags;
    // Always reads 25 bytes, so a shorter name needs a zero-filled array of 25 behind it. They
    // fill bytes 23 to 47, the end of the record.
    std::memcpy(r.data() + 23, name25, 25);
    return r;
}

} // namespace

TEST_F(Chunks, ProgramChunkIsTheCurrentRecord)
{
    host.setProgram(5);
    const auto p = program();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 23)), "Even Beats-1");
    const auto b = bank();
    EXPECT_TRUE(std::equal(p.begin(), p.end(), b.begin() + 5 * kRecord));
}

TEST_F(Chunks, WrongSizesAndNullDataAreRefusedWithNothingChanged)
{
    host.setProgram(7);
    host.setParameter(0, 0.3f);
    const auto bankBefore = bank();
    // Longer than each positive size in the list, so a wrongly accepted load would read valid
    // memory and show up as 0xEE bytes in the comparison below.
    std::vector<unsigned char> junk(4000, 0xEE);
    for (intptr_t size : {0, 47, 49, 2400, 2879, 2881, kBank}) {
        // 2400 and 2880 are left out here because a bank load accepts both; as program sizes they
        // must still be refused.
        if (size != kBank && size != 2400) {
            EXPECT_EQ(setBank(junk, size), 0) << size;
        }
        if (size != kRecord) {
            EXPECT_EQ(setProgramChunk(junk, size), 0) << size;
        }
    }
    EXPECT_EQ(host.dispatch(effSetChunk, 0, -kBank, junk.data()), 0);
    // Cut to 32 bits this size would be exactly 2880, so it is refused only if the full width is
    // checked.
    EXPECT_EQ(host.dispatch(effSetChunk, 0, (intptr_t{1} << 32) + kBank, junk.data()), 0);
    // The sizes are right in these two calls, so the null pointer alone must cause the refusal.
    EXPECT_EQ(host.dispatch(effSetChunk, 0, kBank, nullptr), 0);
    EXPECT_EQ(host.dispatch(effSetChunk, 1, kRecord, nullptr), 0);
    EXPECT_EQ(bank(), bankBefore);
    EXPECT_EQ(host.program(), 7);
    EXPECT_EQ(host.getParameter(0), 0.3f);
}

TEST_F(Chunks, BankRoundTripRestoresEveryProgramAndKeepsTheIndex)
{
    host.setProgram(12);
    host.setParameter(2, 0.8f);
    const auto saved = bank();

    TestHost other;
    // A different index from the saving instance's 12, so an index carried over by the load would
    // be noticed.
    other.setProgram(40);
    EXPECT_EQ(other.dispatch(effSetChunk, 0, kBank, const_cast<unsigned char*>(saved.data())), kBank);
    EXPECT_EQ(other.program(), 40) << "loading a bank keeps the current program index";
    other.setProgram(12);
    EXPECT_EQ(other.getParameter(2), 0.8f);
    void* data = nullptr;
    other.dispatch(effGetChunk, 0, 0, &data);
    // Saving again must give the same bytes, which also shows that selecting programs 40 and 12
    // altered no record.
    EXPECT_EQ(std::memcmp(data, saved.data(), kBank), 0);
}

// A session being opened: the host restores a bank and a program and must
// hear nothing back it would take for a change (automation, gestures, a
// display update), with or without the editor open.
TEST_F(Chunks, RestoreReportsNoChangeToTheHost)
{
    TestHost source;
    source.setProgram(9);
    source.setParameter(2, 0.71f);  // Swing
    source.setParameter(5, 0.0f);   // Link: stereo
    void* data = nullptr;
    const intptr_t size = source.dispatch(effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, kBank);
    const std::vector<unsigned char> saved(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    void* program = nullptr;
    const intptr_t programSize = source.dispatch(effGetChunk, 1, 0, &program);
    ASSERT_EQ(programSize, kRecord);
    const std::vector<unsigned char> record(static_cast<unsigned char*>(program),
                                            static_cast<unsigned char*>(program) + programSize);
    // Drops the calls made while the plug-in started, so the list holds only those caused by the
    // restore.
    host.clearCalls();
    ASSERT_EQ(setBank(saved, kBank), kBank);
    host.setProgram(9);
    ASSERT_EQ(setProgramChunk(record, kRecord), kRecord);
    // Gives the editor its idle turn before the calls are read, so a report put off until then is
    // caught too.
    host.dispatch(effEditIdle);
    for (const auto& call : host.calls()) {
        EXPECT_NE(call.opcode, audioMasterAutomate) << "parameter " << call.index;
        EXPECT_NE(call.opcode, audioMasterBeginEdit);
        EXPECT_NE(call.opcode, audioMasterEndEdit);
        EXPECT_NE(call.opcode, audioMasterUpdateDisplay);
    }
    // Proves that the restore took effect; otherwise the silence could mean that nothing was
    // loaded.
    EXPECT_EQ(host.getParameter(2), 0.71f);
}

TEST_F(Chunks, ShortBankReplacesTheFirstFiftyPrograms)
{
    const auto before = bank();
    std::vector<unsigned char> shortBank;
    for (int i = 0; i < 50; ++i) {
        // Zero-filled, because record() copies all 25 bytes and not just the text.
        char name[25] = {};
        std::snprintf(name, sizeof name, "Loaded %d", i);
        // Flags 0x43 are bit 6 for linked, shape 0 in bits 4 and 5, and 3 in the low bits, which
        // is rate index 6.
        const auto r = record(0.25f, 0x0F0F0F0Fu, 0x43, name);
        shortBank.insert(shortBank.end(), r.begin(), r.end());
    }
    EXPECT_EQ(setBank(shortBank, 2400), kBank) << "answers the full bank size";
    const auto after = bank();
    EXPECT_TRUE(std::equal(shortBank.begin(), shortBank.end(), after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + 2400, before.end(), after.begin() + 2400));
    EXPECT_EQ(host.getParameter(0), 0.25f) << "the current program is re-applied";
}

TEST_F(Chunks, RecordsOutOfRangeComeIntoRangeWhenCurrent)
{
    // Rate bits 7 and triplet bit 1 (index 15), shape 3, mix 7.0, NaN adjust.
    auto r = record(7.0f, 0xFFFFFFFFu, 0x3F, "Hostile\0xxxxxxxxxxxxxxxxx");
    const float nan = __builtin_nanf("");
    // Replaces the 0.5 that record() put at byte 8.
    std::memcpy(r.data() + 8, &nan, 4);
    ASSERT_EQ(setProgramChunk(r, kRecord), kRecord);
    EXPECT_EQ(host.parameterDisplay(1), "1/128");
    // Rate index 15 is limited to 12, and the parameter is the index times the float nearest to
    // 1/12.
    EXPECT_EQ(host.getParameter(1), 12.0f * 0.083333336f);
    EXPECT_EQ(host.parameterDisplay(3), "TRAPEZ");
    EXPECT_EQ(host.getParameter(0), 1.0f);
    EXPECT_EQ(host.getParameter(4), 0.0f);
    // Saved again to show that the stored record is corrected, not just the values in use.
    const auto p = program();
    EXPECT_EQ(p[20] & 0x0F, 0x06) << "rate index 12 stored as 6 and no triplet bit";
    EXPECT_EQ((p[20] >> 4) & 3, 2);

    // A hostile bank: every other record becomes valid as soon as it is current.
    std::vector<unsigned char> hostile(kBank, 0xFF);
    // Only the size decides whether a bank is accepted: each float in these records is a NaN and
    // no name has a terminator.
    ASSERT_EQ(setBank(hostile, kBank), kBank);
    for (int i = 0; i < 60; ++i) {
        host.setProgram(i);
        // 71 parameters: 7 general ones, 32 gates and 32 ties.
        for (int index = 0; index < 71; ++index) {
            const float v = host.getParameter(index);
            // A NaN fails both comparisons, so this catches it as well.
            EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "program " << i << " parameter " << index;
        }
        EXPECT_LE(host.programName().size(), 24u);
    }
}

TEST_F(Chunks, UnterminatedNamesNeverReadOrWritePastTwentyFourCharacters)
{
    auto r = record(1.0f, 0, 0x03, "ABCDEFGHIJKLMNOPQRSTUVWXY"); // 25 letters, no terminator
    ASSERT_EQ(setProgramChunk(r, kRecord), kRecord);
    char text[64];
    // The fill makes stray writes visible: 24 letters and the terminator end at text[24], so
    // text[25] must keep its 'q'.
    std::memset(text, 'q', sizeof text);
    host.dispatch(effGetProgramName, 0, 0, text);
    EXPECT_STREQ(text, "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(text[25], 'q') << "25 bytes at most are written";
    std::memset(text, 'q', sizeof text);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 0, 0, text), 1);
    EXPECT_STREQ(text, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

TEST_F(Chunks, ProgramNamesAreCutToTwentyFourCharacters)
{
    host.setProgram(2);
    std::string longName(300, 'n');
    longName.replace(0, 5, "Long ");
    host.dispatch(effSetProgramName, 0, 0, longName.data());
    EXPECT_EQ(host.programName(), longName.substr(0, 24));
    char empty[] = "";
    host.dispatch(effSetProgramName, 0, 0, empty);
    EXPECT_EQ(host.programName(), "");
    char name[] = "My Gate";
    host.dispatch(effSetProgramName, 0, 0, name);
    // Leaving the program and coming back shows that the name was stored with program 2.
    host.setProgram(3);
    host.setProgram(2);
    EXPECT_EQ(host.programName(), "My Gate");
    const auto p = program();
    // The terminator must follow the 7 letters directly; a leftover of the long name would show an
    // 'n' here.
    EXPECT_EQ(p[23 + 7], 0);
}
