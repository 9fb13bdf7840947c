// The factory programs in a host's preset browser (the preset discovery
// factory) and loaded from it (preset-load), against VST 2.4 setProgram.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clap/sessions.h"

namespace tessarel::testing {
namespace {

// An indexer that records what the provider declares and lists.
struct Indexer {
    clap::PresetDiscoveryIndexer record{};
    std::vector<clap::PresetDiscoveryLocation> locations;
    // The copied location record still holds the provider's pointer, so the path is copied into a
    // string of its own during the call.
    std::vector<std::string> locationPaths;
    struct Preset {
        std::string name, key;
        std::vector<std::string> pluginIds;
        uint32_t flags = 0;
    };
    std::vector<Preset> presets;
    clap::PresetDiscoveryMetadataReceiver receiver{};

    // Fills both callback tables. The lambdas capture nothing, since they must convert to plain
    // function pointers, and find their way back through the data pointer set to this. An Indexer
    // must therefore stay where it was built: a copy's callbacks would write into the first
    // object.
    Indexer()
    {
        record.clapVersion = clap::kVersion;
        record.name = "test indexer";
        record.indexerData = this;
        record.declareFiletype = [](const clap::PresetDiscoveryIndexer*, const clap::PresetDiscoveryFiletype*) {
            return true;
        };
        record.declareLocation = [](const clap::PresetDiscoveryIndexer* i, const clap::PresetDiscoveryLocation* l) {
            auto& self = *static_cast<Indexer*>(i->indexerData);
            self.locations.push_back(*l);
            // A std::string cannot be made from a null pointer, so a missing path is recorded as a
            // word the test can compare.
            self.locationPaths.push_back(l->location != nullptr ? l->location : "(null)");
            return true;
        };
        record.declareSoundpack = [](const clap::PresetDiscoveryIndexer*, const clap::PresetDiscoverySoundpack*) {
            return true;
        };
        record.getExtension = [](const clap::PresetDiscoveryIndexer*, const char*) -> const void* { return nullptr; };
        receiver.receiverData = this;
        // Errors are not recorded; a preset lost to one shows up in the number of presets.
        receiver.onError = [](const clap::PresetDiscoveryMetadataReceiver*, int32_t, const char*) {};
        // Opens a new entry, which the plug-in id and flags that follow are written to through
        // presets.back(). Those calls need a preset begun before them, as the list would otherwise
        // be empty. Returning true asks the provider to go on.
        receiver.beginPreset = [](const clap::PresetDiscoveryMetadataReceiver* r, const char* name, const char* key) {
            static_cast<Indexer*>(r->receiverData)->presets.push_back({name, key, {}, 0});
            return true;
        };
        receiver.addPluginId = [](const clap::PresetDiscoveryMetadataReceiver* r, const clap::UniversalPluginId* id) {
            static_cast<Indexer*>(r->receiverData)->presets.back().pluginIds.push_back(std::string(id->abi) + ":" + id->id);
        };
        receiver.setSoundpackId = [](const clap::PresetDiscoveryMetadataReceiver*, const char*) {};
        receiver.setFlags = [](const clap::PresetDiscoveryMetadataReceiver* r, uint32_t flags) {
            static_cast<Indexer*>(r->receiverData)->presets.back().flags = flags;
        };
        receiver.addCreator = [](const clap::PresetDiscoveryMetadataReceiver*, const char*) {};
        receiver.setDescription = [](const clap::PresetDiscoveryMetadataReceiver*, const char*) {};
        receiver.setTimestamps = [](const clap::PresetDiscoveryMetadataReceiver*, clap::Timestamp, clap::Timestamp) {};
        receiver.addFeature = [](const clap::PresetDiscoveryMetadataReceiver*, const char*) {};
        receiver.addExtraInfo = [](const clap::PresetDiscoveryMetadataReceiver*, const char*, const char*) {};
    }
};

TEST(ClapPresets, DiscoveryListsTheFactoryProgramsInOrder)
{
    ClapTestHost clap;
    TestHost vst;
    // The factory is asked for under its current and its compatibility id, and both must list the
    // same presets. Each pass has a new Indexer, so the counts start from zero.
    for (const char* id : {clap::kPresetDiscoveryFactoryId, clap::kPresetDiscoveryFactoryIdCompat}) {
        const auto* factory = static_cast<const clap::PresetDiscoveryFactory*>(clap.entry()->getFactory(id));
        ASSERT_NE(factory, nullptr) << id;
        ASSERT_EQ(factory->count(factory), 1u);
        const clap::PresetDiscoveryProviderDescriptor* d = factory->getDescriptor(factory, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(factory->getDescriptor(factory, 1), nullptr);
        Indexer indexer;
        EXPECT_EQ(factory->create(factory, &indexer.record, "no.such.provider"), nullptr);
        const clap::PresetDiscoveryProvider* provider = factory->create(factory, &indexer.record, d->id);
        ASSERT_NE(provider, nullptr);
        // The provider declares its location during init, so the checks of the location come after
        // it and the metadata is asked for last.
        ASSERT_TRUE(provider->init(provider));
        ASSERT_EQ(indexer.locations.size(), 1u);
        EXPECT_EQ(indexer.locations[0].kind, clap::kPresetLocationPlugin);
        EXPECT_EQ(indexer.locationPaths[0], "(null)");
        EXPECT_TRUE(indexer.locations[0].flags & clap::kPresetIsFactoryContent);
        // Presets inside the plug-in have no path, hence the null location. The receiver is called
        // during this call, so the list is complete when it returns.
        ASSERT_TRUE(provider->getMetadata(provider, clap::kPresetLocationPlugin, nullptr, &indexer.receiver));
        ASSERT_EQ(indexer.presets.size(), 60u);
        for (int n = 0; n < 60; ++n) {
            char name[32] = {};
            vst.dispatch(effGetProgramNameIndexed, n, 0, name);
            EXPECT_EQ(indexer.presets[n].name, name);
            // The load key is the program number in decimal, "0" to "59", the same form the
            // loading test below passes to fromLocation.
            EXPECT_EQ(indexer.presets[n].key, std::to_string(n));
            EXPECT_EQ(indexer.presets[n].pluginIds, std::vector<std::string>{"clap:com.velmora-audio.tessarel"});
        }
        // The one location declared is the plug-in itself, so a file is refused.
        EXPECT_FALSE(provider->getMetadata(provider, clap::kPresetLocationFile, "/tmp/x", &indexer.receiver));
        // Destroyed while the indexer it was created with still exists; the Indexer goes at the
        // end of this pass.
        provider->destroy(provider);
    }
}

TEST(ClapPresets, LoadingIsVstSetProgramEditsIncluded)
{
    ClapTestHost clap;
    TestHost vst;
    const auto* presets = clap.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    // An edit of program 3, then away and back: the edit is kept, in both.
    ASSERT_TRUE(presets->fromLocation(clap.plugin(), clap::kPresetLocationPlugin, nullptr, "3"));
    vst.setProgram(3);
    EventList events;
    // The edit goes into program 3 on both sides. If loading restored the factory values, the last
    // key below would bring back the old Mix on one side and 0.4 on the other.
    events.paramValue(0, kParamMix, 0.4);
    clap.flush(&events);
    vst.setParameter(kParamMix, 0.4f);
    for (const char* key : {"59", "0", "3"}) {
        ASSERT_TRUE(presets->fromLocation(clap.plugin(), clap::kPresetLocationPlugin, nullptr, key));
        vst.setProgram(std::stoi(key));
        for (uint32_t id = 0; id < 71; ++id)
            EXPECT_EQ(vstValueOf(id, clap.value(id)), vst.getParameter(static_cast<int32_t>(id))) << key << " " << id;
    }
    // The first entry is the load before the edit, so four loads are reported, in order.
    EXPECT_EQ(clap.presetsLoaded, (std::vector<std::string>{"3", "59", "0", "3"}));
    ASSERT_FALSE(clap.rescans.empty());
    // A load changes many values at once, and this flag tells the host to read them again.
    EXPECT_TRUE(clap.rescans.back() & clap::kParamRescanValues);
    EXPECT_GT(clap.dirtyMarks, 0);
}

TEST(ClapPresets, UnknownPresetsAreRefusedAndChangeNothing)
{
    ClapTestHost clap;
    const auto* presets = clap.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    ASSERT_TRUE(presets->fromLocation(clap.plugin(), clap::kPresetLocationPlugin, nullptr, "12"));
    const double rate = clap.value(kParamRate);
    // "60" is one past the last program. " 5" and "5x" would pass a lenient number parser, which
    // skips leading blanks and stops at the first letter, and the long number does not fit in 64
    // bits.
    for (const char* key : {"60", "-1", "", "abc", "5x", " 5", "99999999999999999999"})
        EXPECT_FALSE(presets->fromLocation(clap.plugin(), clap::kPresetLocationPlugin, nullptr, key)) << key;
    EXPECT_FALSE(presets->fromLocation(clap.plugin(), clap::kPresetLocationPlugin, nullptr, nullptr));
    // The key "4" is valid by itself, so it is the file location that gets this refused.
    EXPECT_FALSE(presets->fromLocation(clap.plugin(), clap::kPresetLocationFile, "/tmp/preset", "4"));
    EXPECT_EQ(clap.value(kParamRate), rate);
    // Seven keys in the loop, the null key and the file location make nine, so each refusal is
    // reported to the host once.
    EXPECT_EQ(clap.presetErrors.size(), 9u);
}

} // namespace
} // namespace tessarel::testing
