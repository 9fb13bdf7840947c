// The VST 2.4 host layer under the test host and tessarel-render: which
// files it takes for plug-ins, how it names the faults, and where the
// plug-in's callbacks go.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_host.h"
#include "tools/vsthost/effect.h"
#include "tools/vsthost/library.h"

namespace tessarel::vsthost {
namespace {

struct Call {
    AEffect* effect;
    int32_t opcode;
};

// Answers its version, a vendor version of its own and nothing else.
constexpr intptr_t kVendorVersion = 4321;
// The vendor version marks an answer as this host's own, since 0 is also what a callback gets when
// no host is asked.
class RecordingHost : public HostCallbacks {
public:
    explicit RecordingHost(intptr_t version = 2400) : version_(version) {}
    intptr_t answer(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) override
    {
        // Logged before the answer is chosen, so calls answered with 0 count too.
        calls.push_back({effect, opcode});
        if (opcode == audioMasterVersion)
            return version_;
        return opcode == audioMasterGetVendorVersion ? kVendorVersion : 0;
    }
    std::vector<Call> calls;

private:
    intptr_t version_;
};

// Loads the file and creates an effect in one try block, so a fault found at either stage is
// caught. The host is declared before the effect and so outlives it.
LoadError::Kind kindOfFault(const std::string& path)
{
    try {
        auto library = std::make_shared<const Library>(path);
        RecordingHost host;
        Effect effect(library, host);
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        return e.kind();
    }
    // This is what fails the test when nothing was thrown; the value returned below could match
    // the expected kind.
    ADD_FAILURE() << path << " was taken for a plug-in";
    return LoadError::Kind::NotLoadable;
}

TEST(VstHostLibrary, EachFaultIsNamedWithThePath)
{
    const std::string text = ::testing::TempDir() + "not-a-library.so";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // anything tries to load it.
    std::ofstream(text) << "text\n";
    EXPECT_EQ(kindOfFault("/no/such/plugin.so"), LoadError::Kind::NotLoadable);
    EXPECT_EQ(kindOfFault(text), LoadError::Kind::NotLoadable);
    // A real shared library, only without an entry point.
    EXPECT_EQ(kindOfFault(FIXTURE_NO_ENTRY_PATH), LoadError::Kind::NoEntryPoint);
    EXPECT_EQ(kindOfFault(FIXTURE_NO_DISPATCHER_PATH), LoadError::Kind::NotAnEffect);
}

TEST(VstHostLibrary, ABareFileNameIsAFileInTheCurrentFolder)
{
    // The system's libraries are not searched...
    EXPECT_EQ(kindOfFault("libm.so.6"), LoadError::Kind::NotLoadable);
    // ...the current folder is.
    const std::string path = FIXTURE_MAIN_ONLY_PATH;
    const std::string folder = path.substr(0, path.rfind('/'));
    // With a null buffer getcwd allocates the result itself, hence the free below.
    char* before = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // For a path /b/x.so the folder is /b and the name passed here is x.so, without any slash. The
    // library is a temporary, gone again before the folder is changed back.
    EXPECT_NO_THROW(Library(path.substr(path.rfind('/') + 1)));
    ASSERT_EQ(chdir(before), 0);
    std::free(before);
}

TEST(VstHostEffect, CallbacksReachTheirHostFromTheEntryPointToEffClose)
{
    // Declared outside the inner block because the effect's destruction sends effClose, during
    // which the plug-in calls this host once more.
    RecordingHost host;
    AEffect* created = nullptr;
    {
        Effect effect(std::make_shared<const Library>(FIXTURE_MAIN_ONLY_PATH), host);
        created = effect.effect();
        ASSERT_NE(created, nullptr) << "an entry point exported only as `main` is used";
        // In the entry point, before the effect is known; then in effOpen.
        ASSERT_EQ(host.calls.size(), 2u);
        EXPECT_EQ(host.calls[0].effect, nullptr);
        EXPECT_EQ(host.calls[0].opcode, audioMasterVersion);
        EXPECT_EQ(host.calls[1].effect, created);
        EXPECT_EQ(host.calls[1].opcode, audioMasterCurrentId);
        EXPECT_EQ(Effect::callback(created, audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f), kVendorVersion);

        intptr_t answer = 0;
        // The fixture copies exactly four bytes, so the end of the text has to come from the
        // buffer it was given.
        EXPECT_EQ(effect.text(effGetParamName, 0, 0, &answer), "Gain") << "an unterminated text ends in the buffer";
        EXPECT_EQ(answer, 1);
        // The fixture answers 7 only for index 0 with value -1, so the 7 shows that both arguments
        // arrived. It writes no text, hence the empty string.
        EXPECT_EQ(effect.text(effGetProgramNameIndexed, 0, -1, &answer), "");
        EXPECT_EQ(answer, 7);
        // Leaves the log empty, so the single call counted after the block can only come from
        // closing.
        host.calls.clear();
    }
    ASSERT_EQ(host.calls.size(), 1u) << "effClose is sent and its callback answered";
    EXPECT_EQ(host.calls[0].effect, created);
    EXPECT_EQ(host.calls[0].opcode, audioMasterUpdateDisplay);
    // Once closed, the effect's host is no longer asked.
    EXPECT_EQ(Effect::callback(created, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    // The fixture is deleted by now, and the pointer serves only to identify it. The 2400 above
    // could also have come from the host; 0 instead of 4321, with the log still at one call, shows
    // that it was not asked.
    EXPECT_EQ(Effect::callback(created, audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST(VstHostEffect, APluginThatDeclinesTheHostIsNoEffectAndIsNotClosed)
{
    // The fixture's entry point asks for the version and returns null when the answer is 0.
    RecordingHost host(/*version=*/0);
    {
        Effect effect(std::make_shared<const Library>(FIXTURE_MAIN_ONLY_PATH), host);
        EXPECT_EQ(effect.effect(), nullptr);
    }
    // That one call is the version request. effOpen or effClose would each have made the fixture
    // call back again.
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST(VstHostEffect, TwoEffectsOfOneLibraryKeepTheirHostsAndTradeChunks)
{
    auto library = std::make_shared<const Library>(TESSAREL_PLUGIN_PATH);
    RecordingHost hostA, hostB;
    Effect a(library, hostA), b(library, hostB);
    ASSERT_NE(a.effect(), nullptr);
    ASSERT_NE(b.effect(), nullptr);
    // Drops what both plug-ins asked while being created, so the counts below start from zero.
    hostA.calls.clear();
    hostB.calls.clear();
    EXPECT_EQ(Effect::callback(b.effect(), audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f), kVendorVersion);
    EXPECT_TRUE(hostA.calls.empty());
    ASSERT_EQ(hostB.calls.size(), 1u);
    EXPECT_EQ(hostB.calls[0].effect, b.effect());

    // A's bank, with an edited parameter, becomes B's.
    a.effect()->setParameter(a.effect(), 2, 0.25f);
    const std::vector<unsigned char> bank = a.chunk(false);
    ASSERT_FALSE(bank.empty());
    // The banks have to differ first, or their equality after setChunk would prove nothing.
    EXPECT_NE(b.chunk(false), bank);
    EXPECT_TRUE(b.setChunk(false, bank));
    EXPECT_EQ(b.effect()->getParameter(b.effect(), 2), a.effect()->getParameter(a.effect(), 2));
    EXPECT_EQ(b.chunk(false), bank);
    EXPECT_FALSE(b.setChunk(true, {1, 2, 3})) << "a three-byte program is refused";
}

// The exception leaves TestHost's constructor, so its destructor does not run. Catching
// std::runtime_error shows that a test needs no knowledge of LoadError to report the path.
TEST(VstHostTestHost, ALibraryThatIsNoPluginIsAnErrorThatSaysSo)
{
    try {
        tessarel::testing::TestHost host("/no/such/plugin.so");
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/no/such/plugin.so"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tessarel::vsthost
