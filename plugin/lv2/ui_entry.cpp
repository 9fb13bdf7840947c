// The UI binary's only exported symbol, lv2ui_descriptor.
#include <cstring>
#include <new>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/editor_ui.h"
#include "plugin/lv2/features.h"
#include "plugin/lv2/lv2_layout.h"

namespace tessarel::lv2 {

namespace {

// The host's ui:scaleFactor, or 0 (no hint) when it gives none or an
// unusable one.
float scaleFactorOf(const LV2_Options_Option* options, const LV2_URID_Map& map)
{
    if (options == nullptr)
        return 0.0f;
    // The option keys and types are the host's numbers, so both URIs are mapped first and the loop
    // compares integers.
    const LV2_URID key = map.map(map.handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map.map(map.handle, LV2_ATOM__Float);
    // The array carries no length: it ends at the entry whose key is 0 and whose value is null, so
    // both must be tested before an entry is used.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        if (o->key == key && o->type == floatType && o->size == sizeof(float) && o->value != nullptr) {
            const float scale = *static_cast<const float*>(o->value);
            // Written as a range that must hold, so that NaN, which fails both comparisons, gives
            // 0 as well: 2.0 is passed on, 0.25 and 9.0 become 0.
            return scale >= 0.5f && scale <= 8.0f ? scale : 0.0f;
        }
    }
    return 0.0f;
}

EditorUi* uiOf(LV2UI_Handle handle)
{
    return static_cast<EditorUi*>(handle);
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) noexcept
{
    if (pluginUri == nullptr || std::strcmp(pluginUri, kPluginUri) != 0 || write == nullptr || widget == nullptr)
        return nullptr;
    UiHost host;
    host.write = write;
    host.controller = controller;
    host.map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    host.parent = const_cast<void*>(featureData(features, LV2_UI__parent));
    // The map is needed just below to read the options, and the editor needs a window to sit in,
    // so without either there is no instance. The resize and touch features are optional and may
    // stay null in `host`.
    if (host.map == nullptr || host.map->map == nullptr || host.parent == nullptr)
        return nullptr;
    host.resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
    host.touch = static_cast<const LV2UI_Touch*>(featureData(features, LV2_UI__touch));
    host.scaleFactor =
        scaleFactorOf(static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options)), *host.map);

    // No exception reaches the host: whatever making or opening the editor
    // throws answers no instance.
    EditorUi* ui = nullptr;
    try {
        // nothrow covers only the allocation. If the constructor throws, its memory is released by
        // the language and `ui` is still null, so the delete in the handler does nothing; if
        // open() throws, `ui` is set and the handler deletes it.
        ui = new (std::nothrow) EditorUi(host);
        if (ui == nullptr)
            return nullptr;
        if (!ui->open()) {
            delete ui;
            return nullptr;
        }
    } catch (...) {
        delete ui;
        return nullptr;
    }
    *widget = ui->widget();
    // From here the host holds the only pointer to the editor, and gives it back to cleanup().
    return ui;
}

void cleanup(LV2UI_Handle handle) noexcept
{
    delete uiOf(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept
{
    uiOf(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) noexcept
{
    return uiOf(handle)->idle();
}

// Static, because the host keeps the pointer that extensionData returns.
const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) noexcept
{
    if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdleInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace

} // namespace tessarel::lv2

// Hosts ask for index 0, 1, 2 and so on until they get null, so the null for index 1 ends the
// listing.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) noexcept
{
    return index == 0 ? &tessarel::lv2::kDescriptor : nullptr;
}
