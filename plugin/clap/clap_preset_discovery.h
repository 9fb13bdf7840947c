/*
 * Lays out, as plain C records, the tables of function pointers through which a host and the
 * plug-in exchange preset listings. The host picks a provider from the factory's descriptors and
 * creates it with an indexer. The provider declares its locations to that indexer during init, and
 * later answers getMetadata by reporting presets to a receiver. Each callback gets its own record
 * back as first argument, so the data pointer in it can lead to the implementing object without
 * globals. The asserted sizes hold only with 8-byte pointers.
 */
#pragma once
// The CLAP 1.x preset discovery factory: how a host's indexer learns where a
// plug-in's presets are and what they are called. Written from the published
// ABI facts and pinned like clap_abi.h.
#include "plugin/clap/clap_abi.h"

namespace tessarel::clap {

inline constexpr char kPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
// The draft name of the same factory, for hosts that ask by the older id.
inline constexpr char kPresetDiscoveryFactoryIdCompat[] = "clap.preset-discovery-factory/draft-2";

enum PresetLocationKind : uint32_t {
    kPresetLocationFile = 0,
    kPresetLocationPlugin = 1, // presets inside the plug-in itself; the location is null
};

// Single bits, to be joined with OR: factory content that is also a demo is 1 | 4 = 5.
enum PresetFlags : uint32_t {
    kPresetIsFactoryContent = 1u << 0,
    kPresetIsUserContent = 1u << 1,
    kPresetIsDemoContent = 1u << 2,
    kPresetIsFavorite = 1u << 3,
};

using Timestamp = uint64_t; // seconds since 1970; 0: unknown

struct UniversalPluginId {
    const char* abi; // "clap"
    const char* id;
};
static_assert(sizeof(UniversalPluginId) == 16);

// Eleven 8-byte pointers make the 88 bytes asserted below. Members are found by position, so
// reordering two of them would make a host call the wrong function.
struct PresetDiscoveryMetadataReceiver {
    void* receiverData;
    void (*onError)(const PresetDiscoveryMetadataReceiver* receiver, int32_t osError, const char* message);
    // Starts a preset; the calls below describe it until the next beginPreset. For plug-in
    // presets, loadKey has to be what ClapTessarel::loadPreset parses: decimal digits only, below
    // kNumPrograms, so "12" can load while "12a" is refused.
    bool (*beginPreset)(const PresetDiscoveryMetadataReceiver* receiver, const char* name, const char* loadKey);
    void (*addPluginId)(const PresetDiscoveryMetadataReceiver* receiver, const UniversalPluginId* pluginId);
    void (*setSoundpackId)(const PresetDiscoveryMetadataReceiver* receiver, const char* soundpackId);
    void (*setFlags)(const PresetDiscoveryMetadataReceiver* receiver, uint32_t flags);
    void (*addCreator)(const PresetDiscoveryMetadataReceiver* receiver, const char* creator);
    void (*setDescription)(const PresetDiscoveryMetadataReceiver* receiver, const char* description);
    void (*setTimestamps)(const PresetDiscoveryMetadataReceiver* receiver, Timestamp creation,
                          Timestamp modification);
    void (*addFeature)(const PresetDiscoveryMetadataReceiver* receiver, const char* feature);
    void (*addExtraInfo)(const PresetDiscoveryMetadataReceiver* receiver, const char* key, const char* value);
};
static_assert(sizeof(PresetDiscoveryMetadataReceiver) == 88);
static_assert(offsetof(PresetDiscoveryMetadataReceiver, beginPreset) == 16);
static_assert(offsetof(PresetDiscoveryMetadataReceiver, setFlags) == 40);

struct PresetDiscoveryFiletype {
    const char* name;
    const char* description;
    const char* fileExtension;
};

// Both 32-bit members are followed by 4 bytes of padding, which puts kind at 16 and location at
// 24.
struct PresetDiscoveryLocation {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
};
static_assert(sizeof(PresetDiscoveryLocation) == 32);
static_assert(offsetof(PresetDiscoveryLocation, kind) == 16);
static_assert(offsetof(PresetDiscoveryLocation, location) == 24);

struct PresetDiscoverySoundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepageUrl;
    const char* vendor;
    const char* imagePath;
    Timestamp releaseTimestamp;
};
static_assert(sizeof(PresetDiscoverySoundpack) == 64);

// clapVersion and its padding fill 16 bytes and the four strings 32, hence indexerData at 48.
struct PresetDiscoveryIndexer {
    Version clapVersion;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexerData;
    bool (*declareFiletype)(const PresetDiscoveryIndexer* indexer, const PresetDiscoveryFiletype* filetype);
    bool (*declareLocation)(const PresetDiscoveryIndexer* indexer, const PresetDiscoveryLocation* location);
    bool (*declareSoundpack)(const PresetDiscoveryIndexer* indexer, const PresetDiscoverySoundpack* soundpack);
    const void* (*getExtension)(const PresetDiscoveryIndexer* indexer, const char* extensionId);
};
static_assert(sizeof(PresetDiscoveryIndexer) == 88);
static_assert(offsetof(PresetDiscoveryIndexer, indexerData) == 48);
static_assert(offsetof(PresetDiscoveryIndexer, declareLocation) == 64);

struct PresetDiscoveryProviderDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
};
static_assert(sizeof(PresetDiscoveryProviderDescriptor) == 40);

struct PresetDiscoveryProvider {
    const PresetDiscoveryProviderDescriptor* desc;
    void* providerData;
    // Has to succeed before getMetadata is called.
    bool (*init)(const PresetDiscoveryProvider* provider);
    // Ends the provider; the record must not be used afterwards.
    void (*destroy)(const PresetDiscoveryProvider* provider);
    bool (*getMetadata)(const PresetDiscoveryProvider* provider, uint32_t locationKind, const char* location,
                        const PresetDiscoveryMetadataReceiver* receiver);
    const void* (*getExtension)(const PresetDiscoveryProvider* provider, const char* extensionId);
};
static_assert(sizeof(PresetDiscoveryProvider) == 48);

struct PresetDiscoveryFactory {
    uint32_t (*count)(const PresetDiscoveryFactory* factory);
    const PresetDiscoveryProviderDescriptor* (*getDescriptor)(const PresetDiscoveryFactory* factory,
                                                              uint32_t index);
    // The caller owns the result and releases it through the provider's own destroy; the indexer
    // has to outlive it.
    const PresetDiscoveryProvider* (*create)(const PresetDiscoveryFactory* factory,
                                             const PresetDiscoveryIndexer* indexer, const char* providerId);
};

} // namespace tessarel::clap
