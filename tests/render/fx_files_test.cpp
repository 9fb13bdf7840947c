// .fxp and .fxb files: round trips through the built plug-in, and the
// damaged or foreign files that must be refused without changing anything.
#include <gtest/gtest.h>

#include <memory>

#include "tests/render/render_support.h"
#include "tools/render/fx_files.h"
#include "tools/render/plugin_host.h"
#include "tools/render/render_error.h"
#include "tools/render/settings.h"

namespace tessarel::render::testing {
namespace {

// Each test gets its own fixture object, so its files go into a ScratchFolder no other test writes
// to.
class FxFiles : public ::testing::Test {
protected:
    std::unique_ptr<PluginInstance> fresh()
    {
        // Separate instances let a test save from one and load into another that never saw the
        // edits, so matching state must have come through the file.
        return std::make_unique<PluginInstance>(std::make_shared<PluginLibrary>(pluginPath()));
    }
    // An edited program 7 that differs from every factory program.
    void edit(PluginInstance& p)
    {
        // The program is selected first because parameter and name changes go to the current
        // program.
        p.setProgram(7);
        p.setParameter(0, 0.3f);  // Mix
        p.setParameter(9, 0.0f);  // Gate 3
        p.setParameter(1, 0.25f); // Rate 1/4T
        p.setProgramName("Edited Seven");
    }
    Bytes bytesOf(const std::string& name) { return readWholeFile(scratch.path(name), "file"); }
    void writeBytes(const std::string& name, const Bytes& b) { writeWholeFile(scratch.path(name), b, "--save-preset"); }

    ScratchFolder scratch;
};

TEST_F(FxFiles, ProgramRoundTrip)
{
    auto a = fresh();
    edit(*a);
    saveProgramFile(*a, scratch.path("p.fxp"));
    const Bytes file = bytesOf("p.fxp");
    // The chunk size sits at offset 56, after the 28-byte header and the 28-byte name, so the
    // chunk starts at 60 and the file is 108 bytes long.
    ASSERT_EQ(file.size(), 60u + 48u); // header, name, size, the 48-byte record
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
    // Offset 8 holds the kind, here a program stored as an opaque chunk, and offset 16 the
    // plug-in's id.
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FPCh");
    EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "Tsrl");

    auto b = fresh();
    // The target sits on program 2 while the saved one was program 7, so a load that jumped to the
    // source's slot would show up below.
    b->setProgram(2);
    loadProgramFile(*b, scratch.path("p.fxp"));
    EXPECT_EQ(b->program(), 2); // a program file replaces the current program
    EXPECT_EQ(b->chunk(true), a->chunk(true));
    EXPECT_EQ(b->programName(), "Edited Seven");
}

TEST_F(FxFiles, BankRoundTripKeepsTheCurrentProgram)
{
    auto a = fresh();
    edit(*a);
    saveBankFile(*a, scratch.path("b.fxb"));
    // The bank chunk is 60 programs of 48 bytes each, 2880 in all.
    EXPECT_EQ(bytesOf("b.fxb").size(), 160u + 2880u);

    auto b = fresh();
    loadBankFile(*b, scratch.path("b.fxb"));
    EXPECT_EQ(b->chunk(false), a->chunk(false));
    // The test never selects program 7 in b itself; the bank load has to bring the selection
    // along.
    EXPECT_EQ(b->program(), 7);
    EXPECT_EQ(b->programName(), "Edited Seven");
}

TEST_F(FxFiles, ParameterListFormsForPluginsWithoutChunks)
{
    // Driven as a plug-in that keeps no chunks: 'FxCk' and 'FxBk' with one
    // float per parameter, applied through setParameter.
    auto a = fresh();
    edit(*a);
    // Clearing the flag in the shared AEffect record is enough to make the save functions write
    // parameter lists. It is set again before the chunks are compared.
    a->effect()->flags &= ~effFlagsProgramChunks;
    saveProgramFile(*a, scratch.path("p.fxp"));
    saveBankFile(*a, scratch.path("b.fxb"));
    const Bytes regular = bytesOf("p.fxp");
    EXPECT_EQ(std::string(regular.begin() + 8, regular.begin() + 12), "FxCk");
    a->effect()->flags |= effFlagsProgramChunks;

    auto b = fresh();
    b->effect()->flags &= ~effFlagsProgramChunks;
    loadBankFile(*b, scratch.path("b.fxb"));
    b->effect()->flags |= effFlagsProgramChunks;
    // Comparing whole bank chunks covers all programs, not just the edited one.
    EXPECT_EQ(b->chunk(false), a->chunk(false));

    // This instance keeps its chunk flag, so a parameter-list file must also load into a plug-in
    // that supports chunks.
    auto c = fresh();
    loadProgramFile(*c, scratch.path("p.fxp"));
    for (int32_t i = 0; i < 71; ++i)
        EXPECT_EQ(c->parameter(i), a->parameter(i)) << i;
}

// Numbers in these files are stored high byte first whatever the machine's own order; 49 becomes
// 0, 0, 0, 49.
Bytes be32(uint32_t v)
{
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// Overwrites four bytes in place and never grows the buffer, so at + 4 must not exceed b.size().
void put32(Bytes& b, size_t at, uint32_t v)
{
    const Bytes w = be32(v);
    std::copy(w.begin(), w.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

TEST_F(FxFiles, DamagedOrForeignFilesAreRefusedAndChangeNothing)
{
    auto a = fresh();
    const int32_t id = a->effect()->uniqueID;
    FxProgram program;
    program.name = "X";
    program.chunk = a->chunk(true);
    // The valid images are built once, and the damaged cases alter copies of them, so each refusal
    // can be traced to one deliberate change.
    const Bytes goodProgram = programFileBytes(program, id, 1, 71);
    FxBank bank;
    bank.chunk = a->chunk(false);
    const Bytes goodBank = bankFileBytes(bank, id, 1, 60);

    // bank selects the loader to call, which need not match the kind of file, and message is a
    // fragment the error text must contain.
    struct Case {
        const char* what;
        bool bank;
        Bytes bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", false, {}, "does not start with 'CcnK'"});
    cases.push_back({"a WAV file", false, Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0}, "does not start with 'CcnK'"});
    Bytes truncated = goodProgram;
    // The size field at offset 4 still promises 100 bytes after the first 8, but only 99 follow.
    truncated.pop_back();
    cases.push_back({"one byte short", false, truncated, "damaged"});
    Bytes longer = goodProgram;
    longer.push_back(0);
    // The size field is corrected from 100 to 101, so it agrees with the file length and only the
    // chunk size of 48 leaves a byte unaccounted for.
    put32(longer, 4, static_cast<uint32_t>(longer.size() - 8));
    cases.push_back({"a stray byte", false, longer, "damaged"});
    Bytes headerOnly(goodProgram.begin(), goodProgram.begin() + 20);
    // 20 bytes less the first 8 gives 12, so the size field is honest and the refusal must come
    // from the missing rest of the header.
    put32(headerOnly, 4, 12);
    cases.push_back({"header cut short", false, headerOnly, "damaged"});
    Bytes chunkTooLong = goodProgram;
    // Claims 49 chunk bytes where 48 are present, while the file's overall size stays right.
    put32(chunkTooLong, 56, 49);
    cases.push_back({"chunk size past the end", false, chunkTooLong, "damaged"});
    Bytes foreign = goodProgram;
    put32(foreign, 16, static_cast<uint32_t>(fourCharCode("Abcd")));
    cases.push_back({"another plug-in's", false, foreign, "'Abcd', not 'Tsrl'"});
    cases.push_back({"a bank as preset", false, goodBank, "load it with --bank"});
    cases.push_back({"a preset as bank", true, goodProgram, "load it with --preset"});
    Bytes unknownKind = goodProgram;
    put32(unknownKind, 8, static_cast<uint32_t>(fourCharCode("Wxyz")));
    cases.push_back({"unknown kind", false, unknownKind, "unknown kind 'Wxyz'"});
    // Well-formed files whose chunk size the plug-in refuses.
    FxProgram shortProgram = program;
    shortProgram.chunk.pop_back();
    cases.push_back({"47-byte program", false, programFileBytes(shortProgram, id, 1, 71), "refused the 47-byte"});
    FxBank oddBank = bank;
    // 2879 and 2881 lie one byte either side of the full 2880-byte bank.
    oddBank.chunk.pop_back();
    cases.push_back({"2879-byte bank", true, bankFileBytes(oddBank, id, 1, 60), "refused the 2879-byte"});
    FxBank bigBank = bank;
    bigBank.chunk.push_back(0);
    cases.push_back({"2881-byte bank", true, bankFileBytes(bigBank, id, 1, 60), "refused the 2881-byte"});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = fresh();
        // Program 4 and a changed parameter give the instance a state of its own, so a partial
        // load or a reset to defaults would differ from the snapshot.
        b->setProgram(4);
        b->setParameter(0, 0.75f);
        const Bytes before = b->chunk(false);
        writeBytes("f", c.bytes);
        try {
            if (c.bank)
                loadBankFile(*b, scratch.path("f"));
            else
                loadProgramFile(*b, scratch.path("f"));
            // Reached only when the load returned normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const RenderError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Error messages must fit on one line.
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
        // The snapshot holds the whole bank; the program number is checked separately.
        EXPECT_EQ(b->chunk(false), before);
        EXPECT_EQ(b->program(), 4);
    }
}

TEST_F(FxFiles, ShortBankOfFiftyProgramsIsAccepted)
{
    auto a = fresh();
    edit(*a);
    FxBank bank;
    bank.chunk = a->chunk(false);
    // 2400 bytes are the first 50 programs of 48 bytes, so the last ten are cut off while the
    // header still says 60. The edited program 7 lies within the part that is kept.
    bank.chunk.resize(2400);
    writeBytes("short.fxb", bankFileBytes(bank, a->effect()->uniqueID, 1, 60));
    auto b = fresh();
    EXPECT_NO_THROW(loadBankFile(*b, scratch.path("short.fxb")));
    b->setProgram(7);
    EXPECT_EQ(b->programName(), "Edited Seven");
}

} // namespace
} // namespace tessarel::render::testing
