// The DSP binary's only exported symbol, lv2_descriptor, and the C entry
// points hosts call.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "plugin/lv2/lv2_effect.h"
#include "plugin/lv2/features.h"
#include "plugin/lv2/lv2_layout.h"

namespace tessarel::lv2 {

namespace {

Lv2Effect* effectOf(LV2_Handle instance)
{
    return static_cast<Lv2Effect*>(instance);
}

// Numbers of this module's own for the URIs the effect uses, for a host
// that offers no urid:map although the description asks for it (ecasound
// 2.9.3 instantiates with no features at all). Such a host can neither send
// nor read atoms, so these numbers never meet its own: its instance runs as
// under a stopped 120 BPM host. Called only while instantiating.
LV2_URID mapPrivately(LV2_URID_Map_Handle, const char* uri) noexcept
{
    static std::mutex mutex;
    static std::vector<std::string> uris;
    if (uri == nullptr)
        return 0;
    try {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = std::find(uris.begin(), uris.end(), uri);
        if (found == uris.end()) {
            uris.emplace_back(uri);
            return static_cast<LV2_URID>(uris.size());
        }
        return static_cast<LV2_URID>(found - uris.begin() + 1);
    } catch (...) {
        return 0; // out of memory: the URI is not mapped
    }
}
const LV2_URID_Map kPrivateMap{nullptr, mapPrivately};

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) noexcept
{
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    if (map == nullptr)
        map = &kPrivateMap;
    if (map->map == nullptr || !(sampleRate > 0.0) || sampleRate > 1.0e7)
        return nullptr;
    const auto* worker = static_cast<const LV2_Worker_Schedule*>(featureData(features, LV2_WORKER__schedule));
    if (worker != nullptr && worker->schedule_work == nullptr)
        worker = nullptr;
    // The effect reads the per-user file as it is made: whatever that throws
    // ends here, as no instance, never in the host.
    try {
        return new (std::nothrow) Lv2Effect(sampleRate, *map, worker);
    } catch (...) {
        return nullptr;
    }
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) noexcept
{
    effectOf(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance) noexcept
{
    effectOf(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames) noexcept
{
    effectOf(instance)->run(frames);
}

void deactivate(LV2_Handle) noexcept {}

void cleanup(LV2_Handle instance) noexcept
{
    delete effectOf(instance);
}

LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) noexcept
{
    if (store == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    return effectOf(instance)->save(store, handle);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const*) noexcept
{
    if (retrieve == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    return effectOf(instance)->restore(retrieve, handle);
}

LV2_Worker_Status work(LV2_Handle instance, LV2_Worker_Respond_Function, LV2_Worker_Respond_Handle, uint32_t size,
                       const void* data) noexcept
{
    return effectOf(instance)->work(size, data);
}

LV2_Worker_Status workResponse(LV2_Handle, uint32_t, const void*) noexcept
{
    return LV2_WORKER_SUCCESS;
}

// Static, because hosts keep the pointers that extensionData hands out.
const LV2_State_Interface kStateInterface = {save, restore};
const LV2_Worker_Interface kWorkerInterface = {work, workResponse, nullptr};

const void* extensionData(const char* uri) noexcept
{
    if (uri == nullptr)
        return nullptr;
    if (std::strcmp(uri, LV2_STATE__interface) == 0)
        return &kStateInterface;
    if (std::strcmp(uri, LV2_WORKER__interface) == 0)
        return &kWorkerInterface;
    return nullptr;
}

// The entries are positional and must keep the order of LV2_Descriptor. The URI is the constant
// the Turtle writer uses, since hosts match the two.
const LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

} // namespace

} // namespace tessarel::lv2

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) noexcept
{
    return index == 0 ? &tessarel::lv2::kDescriptor : nullptr;
}
