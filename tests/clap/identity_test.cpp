// What a host sees when it scans Tessarel.clap: the entry, the factories,
// the descriptor, the ports and the extensions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/clap/clap_test_host.h"

namespace tessarel::testing {
namespace {

TEST(ClapIdentity, EntryAndDescriptor)
{
    ClapTestHost host;
    // A failed load ends the test here with the host's own reason, before the entry and plug-in
    // pointers are dereferenced.
    ASSERT_TRUE(host.loaded()) << host.failure();
    const clap::PluginEntry* entry = host.entry();
    EXPECT_EQ(entry->clapVersion.major, 1u);
    EXPECT_EQ(entry->getFactory("clap.no-such-factory"), nullptr);
    EXPECT_NE(entry->getFactory(clap::kPresetDiscoveryFactoryId), nullptr);

    const clap::PluginDescriptor& d = *host.plugin()->desc;
    EXPECT_STREQ(d.id, "com.velmora-audio.tessarel");
    EXPECT_STREQ(d.name, "Tessarel");
    EXPECT_STREQ(d.vendor, "Velmora Audio");
    EXPECT_STREQ(d.version, "4.0.0");
    std::vector<std::string> features;
    // The feature list carries no length and ends at a null pointer. Comparing the whole vector
    // then checks number and order as well as the words.
    for (const char* const* f = d.features; *f != nullptr; ++f)
        features.push_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "stereo"}));

    const auto* factory = static_cast<const clap::PluginFactory*>(entry->getFactory(clap::kPluginFactoryId));
    // Index 0 is the plug-in itself, so index 1 is the first one past the end.
    EXPECT_EQ(factory->getPluginDescriptor(factory, 1), nullptr);
    EXPECT_EQ(factory->createPlugin(factory, host.host(), "com.velmora-audio.other"), nullptr);
    // The version is changed in a copy, so the record the running plug-in was created with stays
    // as it is. A host from before CLAP 1.0 must get no instance, even with the right id.
    clap::Host oldHost = *host.host();
    oldHost.clapVersion = {0, 9, 0};
    EXPECT_EQ(factory->createPlugin(factory, &oldHost, d.id), nullptr);
}

TEST(ClapIdentity, OneStereoPairInPlaceAndOneMidiInput)
{
    ClapTestHost host;
    const auto* audio = host.extension<clap::PluginAudioPorts>(clap::kExtAudioPorts);
    ASSERT_NE(audio, nullptr);
    for (bool isInput : {true, false}) {
        ASSERT_EQ(audio->count(host.plugin(), isInput), 1u);
        clap::AudioPortInfo info{};
        ASSERT_TRUE(audio->get(host.plugin(), 0, isInput, &info));
        EXPECT_EQ(info.channelCount, 2u);
        EXPECT_STREQ(info.portType, "stereo");
        EXPECT_TRUE(info.flags & clap::kAudioPortIsMain);
        EXPECT_TRUE(info.flags & clap::kAudioPortSupports64Bits);
        // The pair id names a port of the opposite direction, so a port paired with its own id
        // means that input and output go by the same id. That is how a host learns it may pass one
        // buffer for both.
        EXPECT_EQ(info.inPlacePair, info.id);
        EXPECT_FALSE(audio->get(host.plugin(), 1, isInput, &info));
    }
    const auto* notes = host.extension<clap::PluginNotePorts>(clap::kExtNotePorts);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->count(host.plugin(), true), 1u);
    EXPECT_EQ(notes->count(host.plugin(), false), 0u);
    clap::NotePortInfo info{};
    ASSERT_TRUE(notes->get(host.plugin(), 0, true, &info));
    // Supported dialects are a bit mask. Testing for equality, not for a set bit, also rules out
    // that another dialect is announced.
    EXPECT_EQ(info.supportedDialects, clap::kNoteDialectMidi);
    EXPECT_EQ(info.preferredDialect, clap::kNoteDialectMidi);
}

TEST(ClapIdentity, ExtensionsOffered)
{
    ClapTestHost host;
    for (const char* id : {clap::kExtAudioPorts, clap::kExtNotePorts, clap::kExtParams, clap::kExtState,
                           clap::kExtLatency, clap::kExtRender, clap::kExtGui, clap::kExtTimerSupport,
                           clap::kExtPresetLoad, clap::kExtPresetLoadCompat})
        EXPECT_NE(host.plugin()->getExtension(host.plugin(), id), nullptr) << id;
#if defined(_WIN32)
    // File descriptor events exist only on POSIX hosts, so the same id has to be absent on Windows
    // and present elsewhere.
    EXPECT_EQ(host.plugin()->getExtension(host.plugin(), clap::kExtPosixFdSupport), nullptr);
#else
    EXPECT_NE(host.plugin()->getExtension(host.plugin(), clap::kExtPosixFdSupport), nullptr);
#endif
    EXPECT_EQ(host.plugin()->getExtension(host.plugin(), "clap.tail"), nullptr);
    EXPECT_EQ(host.extension<clap::PluginLatency>(clap::kExtLatency)->get(host.plugin()), 0u);
    const auto* render = host.extension<clap::PluginRender>(clap::kExtRender);
    EXPECT_FALSE(render->hasHardRealtimeRequirement(host.plugin()));
    EXPECT_TRUE(render->set(host.plugin(), clap::kRenderOffline));
    EXPECT_TRUE(render->set(host.plugin(), clap::kRenderRealtime));
    // 7 is neither of the two modes set above and has to be refused, not taken as one of them.
    EXPECT_FALSE(render->set(host.plugin(), 7));
}

TEST(ClapIdentity, LifecycleCallsInAnyOrderHostsUse)
{
    // Activate and deactivate repeatedly, reset while active, and destroy
    // while active (the test host deactivates first, as hosts must).
    ClapTestHost host;
    for (int i = 0; i < 3; ++i) {
        // The rates are 44100, 48100 and 52100, so each round has to prepare for a new one.
        ASSERT_TRUE(host.activate(44100.0 + i * 4000.0, 512));
        host.reset();
        host.deactivate();
    }
    // No deactivate follows, which leaves the plug-in active when the host goes out of scope.
    ASSERT_TRUE(host.activate(48000.0, 64));
}

} // namespace
} // namespace tessarel::testing
