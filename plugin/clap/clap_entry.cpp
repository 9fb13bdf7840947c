// The library's one exported symbol, clap_entry, and the plug-in factory
// behind it.
#include <cstring>
#include <exception>
#include <new>

#include "plugin/clap/clap_identity.h"
#include "plugin/core/product_identity.h"
#include "plugin/clap/clap_tessarel.h"
#include "plugin/clap/preset_provider.h"

namespace tessarel::clap {

namespace {

// The host walks this list until it meets the null pointer, so a new feature goes in front of it.
const char* const kFeatures[] = {"audio-effect", "stereo", nullptr};

// The fields are filled by position and must follow the order of PluginDescriptor. The object is
// static, so the pointer handed out by descriptorAt and stored in each plug-in record stays valid
// while the library is loaded.
const clap::PluginDescriptor kDescriptor{
    clap::kVersion,
    kPluginId,
    kProductName,
    kVendorName,
    "",
    "",
    "",
    kVersionText,
    "Tempo-synchronised stereo trance gate",
    kFeatures,
};

uint32_t pluginCount(const clap::PluginFactory*) noexcept { return 1; }

const clap::PluginDescriptor* descriptorAt(const clap::PluginFactory*, uint32_t index) noexcept
{
    return index == 0 ? &kDescriptor : nullptr;
}

// Every argument is checked before anything is allocated. On success the host owns the instance
// and ends it through the record's destroy, which deletes the ClapTessarel made here.
const clap::Plugin* createPlugin(const clap::PluginFactory*, const clap::Host* host, const char* pluginId) noexcept
{
    if (host == nullptr || pluginId == nullptr || !clap::versionIsCompatible(host->clapVersion) ||
        std::strcmp(pluginId, kPluginId) != 0)
        return nullptr;
    // The function is noexcept, so an exception that got past this block would terminate the
    // host's process.
    try {
        auto* instance = new ClapTessarel(host);
        return instance->plugin();
    } catch (...) {
        return nullptr; // out of memory, or the per-user file's folder failing: no instance
    }
}

const clap::PluginFactory kPluginFactory{pluginCount, descriptorAt, createPlugin};

bool entryInit(const char*) noexcept { return true; }
void entryDeinit() noexcept {}

// Both preset discovery ids lead to the same factory, so a host that knows just one of them still
// finds it.
const void* entryFactory(const char* factoryId) noexcept
{
    if (factoryId == nullptr)
        return nullptr;
    if (std::strcmp(factoryId, clap::kPluginFactoryId) == 0)
        return &kPluginFactory;
    if (std::strcmp(factoryId, clap::kPresetDiscoveryFactoryId) == 0 ||
        std::strcmp(factoryId, clap::kPresetDiscoveryFactoryIdCompat) == 0)
        return &presetDiscoveryFactory();
    return nullptr;
}

} // namespace

const clap::PluginDescriptor& pluginDescriptor()
{
    return kDescriptor;
}

} // namespace tessarel::clap

#if defined(_WIN32)
#define TESSAREL_CLAP_EXPORT // exported by exports.def
#else
#define TESSAREL_CLAP_EXPORT __attribute__((visibility("default")))
#endif

// The extern "C" gives this const object external linkage and an unmangled name; a plain const at
// namespace scope would stay private to this file.
extern "C" TESSAREL_CLAP_EXPORT const clap::PluginEntry clap_entry{
    clap::kVersion,
    tessarel::clap::entryInit,
    tessarel::clap::entryDeinit,
    tessarel::clap::entryFactory,
};
