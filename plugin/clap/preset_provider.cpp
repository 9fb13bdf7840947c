/*
 * Answers a host's preset discovery from the factory program bank. The host takes the one constant
 * factory, has it create a provider for its indexer, and calls the provider's init, which declares
 * a single location inside the plug-in. The metadata request for that location then walks the bank
 * and hands each program to the host's receiver until the receiver stops it. A provider's own
 * state is just the indexer pointer, reached through the record's providerData.
 */
#include "plugin/clap/preset_provider.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "params/gate_program.h"
#include "plugin/clap/clap_identity.h"
#include "plugin/core/product_identity.h"

namespace tessarel::clap {

namespace {

inline constexpr char kProviderId[] = "com.velmora-audio.tessarel.factory-presets";

const clap::PresetDiscoveryProviderDescriptor kProviderDescriptor{clap::kVersion, kProviderId,
                                                                 "Tessarel factory presets", kVendorName};

// The record and its indexer share one allocation, so the record pointer the host holds is dead
// once providerDestroy() has deleted the object.
struct Provider {
    clap::PresetDiscoveryProvider record;
    const clap::PresetDiscoveryIndexer* indexer;
};

Provider& self(const clap::PresetDiscoveryProvider* provider)
{
    return *static_cast<Provider*>(provider->providerData);
}

bool providerInit(const clap::PresetDiscoveryProvider* provider) noexcept
{
    const clap::PresetDiscoveryIndexer* indexer = self(provider).indexer;
    if (indexer->declareLocation == nullptr)
        return false;
    const clap::PresetDiscoveryLocation location{clap::kPresetIsFactoryContent, "Tessarel factory presets",
                                                 clap::kPresetLocationPlugin, nullptr};
    return indexer->declareLocation(indexer, &location);
}

void providerDestroy(const clap::PresetDiscoveryProvider* provider) noexcept
{
    delete &self(provider);
}

bool providerMetadata(const clap::PresetDiscoveryProvider*, uint32_t kind, const char*,
                      const clap::PresetDiscoveryMetadataReceiver* receiver) noexcept
{
    if (kind != clap::kPresetLocationPlugin || receiver == nullptr || receiver->beginPreset == nullptr)
        return false;
    const ProgramBank& factory = factoryBank();
    const clap::UniversalPluginId plugin{"clap", kPluginId};
    for (int32_t n = 0; n < kNumPrograms; ++n) {
        // The name is copied by length, without looking for a terminator; the zeroed buffer
        // supplies it, which needs kNameSize to be larger than kMaxNameLength.
        char name[kNameSize] = {};
        std::memcpy(name, factory.programs[n].name, kMaxNameLength);
        // Keys count from zero: the first program gets "0" and the last of the 60 gets "59", well
        // within eight bytes.
        char key[8];
        std::snprintf(key, sizeof key, "%d", static_cast<int>(n));
        if (!receiver->beginPreset(receiver, name, key))
            return true; // the receiver wants no more
        // The calls from here on describe the preset just begun, so they must follow
        // beginPreset().
        if (receiver->addPluginId != nullptr)
            receiver->addPluginId(receiver, &plugin);
        if (receiver->setFlags != nullptr)
            receiver->setFlags(receiver, clap::kPresetIsFactoryContent);
        if (receiver->addCreator != nullptr)
            receiver->addCreator(receiver, kVendorName);
    }
    return true;
}

const void* providerExtension(const clap::PresetDiscoveryProvider*, const char*) noexcept { return nullptr; }

uint32_t factoryCount(const clap::PresetDiscoveryFactory*) noexcept { return 1; }

const clap::PresetDiscoveryProviderDescriptor* factoryDescriptor(const clap::PresetDiscoveryFactory*,
                                                                 uint32_t index) noexcept
{
    return index == 0 ? &kProviderDescriptor : nullptr;
}

const clap::PresetDiscoveryProvider* factoryCreate(const clap::PresetDiscoveryFactory*,
                                                   const clap::PresetDiscoveryIndexer* indexer,
                                                   const char* providerId) noexcept
{
    if (indexer == nullptr || providerId == nullptr || std::strcmp(providerId, kProviderId) != 0)
        return nullptr;
    // The function is noexcept, so a throwing new would end the process; a failed allocation gives
    // the host null instead.
    auto* provider = new (std::nothrow) Provider{};
    if (provider == nullptr)
        return nullptr;
    provider->indexer = indexer;
    // The record stores its own object's address for self() to find, so a Provider must not be
    // copied or moved from here on.
    provider->record = {&kProviderDescriptor, provider, providerInit, providerDestroy, providerMetadata,
                        providerExtension};
    return &provider->record;
}

const clap::PresetDiscoveryFactory kFactory{factoryCount, factoryDescriptor, factoryCreate};

} // namespace

const clap::PresetDiscoveryFactory& presetDiscoveryFactory()
{
    return kFactory;
}

} // namespace tessarel::clap
