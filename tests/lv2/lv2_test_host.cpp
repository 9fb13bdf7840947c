/*
 * Plays the host for the plugin through lilv. One World loads the bundle and its presets, and one
 * UridMap gives out ids; all instances share both, so atoms built anywhere in the tests carry ids
 * the plugin knows. An Instance owns the control values and the event buffers its ports point at.
 * The add functions queue events, run() packs them into sequences, runs the plugin, copies what it
 * sent back and then does the jobs it scheduled. Presets and saved states reach the controls by
 * port symbol.
 */
#include "tests/lv2/lv2_test_host.h"

#include <cstring>

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>

#include "plugin/lv2/lv2_layout.h"
#include "params/parameter_table.h"

namespace tessarel::lv2test {

using namespace tessarel::lv2;

std::string bundlePath()
{
    // The slash at the end is needed: lilv takes a bundle as a directory URI and resolves the
    // files in it against that.
    return TESSAREL_LV2_BUNDLE_PATH "/";
}

UridMap::UridMap()
{
    // Both features hand this address to the plugin, so the map must stay where it is while an
    // instance lives.
    mapFeature.handle = this;
    mapFeature.map = [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); };
    unmapFeatureData.handle = this;
    unmapFeatureData.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID id) {
        return static_cast<UridMap*>(handle)->unmap(id);
    };
}

LV2_URID UridMap::map(const char* uri)
{
    // One lock covers the search and the insertion, so two threads asking for the same new URI get
    // one id.
    std::lock_guard<std::mutex> lock(mutex);
    auto found = ids.find(uri);
    if (found != ids.end())
        return found->second;
    uris.emplace_back(uri);
    // Ids start at 1, because 0 means "no id" in LV2. The first URI is stored at index 0 and gets
    // id 1; unmap() takes the 1 off again.
    const auto id = static_cast<LV2_URID>(uris.size());
    ids.emplace(uri, id);
    return id;
}

const char* UridMap::unmap(LV2_URID id)
{
    std::lock_guard<std::mutex> lock(mutex);
    return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
}

UridMap& urids()
{
    static UridMap map;
    return map;
}

World::World() : world(lilv_world_new())
{
    LilvNode* bundle = lilv_new_file_uri(world, nullptr, bundlePath().c_str());
    lilv_world_load_bundle(world, bundle);
    lilv_node_free(bundle);
    LilvNode* pluginUri = lilv_new_uri(world, kPluginUri);
    // Null when the bundle does not describe the plugin. The world owns the result, so it is not
    // freed here.
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), pluginUri);
    lilv_node_free(pluginUri);
    if (plugin_ != nullptr) {
        // Presets live in the bundle's own files; lilv reads them on request.
        LilvNode* presetClass = uri(LV2_PRESETS__Preset);
        LilvNodes* presetNodes = lilv_plugin_get_related(plugin_, presetClass);
        // Without this step the presets would be known by URI only, and presets() would find no
        // labels.
        LILV_FOREACH (nodes, i, presetNodes)
            lilv_world_load_resource(world, lilv_nodes_get(presetNodes, i));
        lilv_nodes_free(presetNodes);
        lilv_node_free(presetClass);
    }
}

World::~World()
{
    lilv_world_free(world);
}

// The caller owns the node and must free it before the world goes.
LilvNode* World::uri(const char* text) const
{
    return lilv_new_uri(world, text);
}

std::vector<std::pair<std::string, std::string>> World::presets() const
{
    std::vector<std::pair<std::string, std::string>> result;
    LilvNode* presetClass = uri(LV2_PRESETS__Preset);
    LilvNode* label = uri(LILV_NS_RDFS "label");
    LilvNodes* presetNodes = lilv_plugin_get_related(plugin_, presetClass);
    LILV_FOREACH (nodes, i, presetNodes) {
        const LilvNode* preset = lilv_nodes_get(presetNodes, i);
        LilvNodes* labels = lilv_world_find_nodes(world, preset, label, nullptr);
        // A label counts only if there is exactly one; with none or several the text stays empty.
        // It is copied into the string before the nodes it comes from are freed.
        std::string text = labels != nullptr && lilv_nodes_size(labels) == 1
                               ? lilv_node_as_string(lilv_nodes_get_first(labels))
                               : "";
        lilv_nodes_free(labels);
        result.emplace_back(lilv_node_as_uri(preset), text);
    }
    lilv_nodes_free(presetNodes);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return result;
}

// Gives the first preset with this label, or an empty string. The list is read from the world
// again on each call.
std::string World::presetOf(const std::string& label) const
{
    for (const auto& [uri, presetLabel] : presets())
        if (presetLabel == label)
            return uri;
    return {};
}

World& world()
{
    static World instance;
    return instance;
}

Instance::Instance(double sampleRate, bool withWorker)
    : rate(sampleRate), timeBuffer(kSequenceBytes), midiBuffer(kSequenceBytes), notifyBuffer(kSequenceBytes)
{
    // The feature list holds pointers to members and the schedule holds this, so an Instance must
    // not move once it is built.
    mapFeature = {LV2_URID__map, urids().feature()};
    unmapFeature = {LV2_URID__unmap, urids().unmapFeature()};
    schedule = {this, scheduleWork};
    workerFeature = {LV2_WORKER__schedule, &schedule};
    features = {&mapFeature, &unmapFeature};
    if (withWorker)
        features.push_back(&workerFeature);
    // LV2 has no count for features; the plugin reads up to this null.
    features.push_back(nullptr);

    const LilvPlugin* plugin = world().plugin();
    // Both early returns leave instance null, and the destructor then has nothing to free.
    if (plugin == nullptr)
        return;
    instance = lilv_plugin_instantiate(plugin, rate, features.data());
    if (instance == nullptr)
        return;
    worker = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));

    // Defaults as the description gives them.
    for (int32_t index = 0; index < kNumParams; ++index) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, portOfParameter(index));
        LilvNode* def = nullptr;
        lilv_port_get_range(plugin, port, &def, nullptr, nullptr);
        controls[index] = def != nullptr ? lilv_node_as_float(def) : 0.0f;
        lilv_node_free(def);
        // The port stays connected to this float, so a value written to it later is read at the
        // next run without connecting again.
        lilv_instance_connect_port(instance, portOfParameter(index), &controls[index]);
    }
    // Connected once and for all: these three buffers must not be resized, or the plugin would
    // keep old addresses.
    lilv_instance_connect_port(instance, kPortTime, timeBuffer.data());
    lilv_instance_connect_port(instance, kPortMidiIn, midiBuffer.data());
    lilv_instance_connect_port(instance, kPortNotify, notifyBuffer.data());
    activate();
}

Instance::~Instance()
{
    if (instance != nullptr) {
        // LV2 wants deactivate only after activate, and before the instance is freed.
        if (active)
            lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

// Moves the controls to every third float, parameter 4 to spread[12] for example, so a plugin that
// took neighbouring ports for neighbouring floats would read the gaps. The current values come
// along, and pointer and stride change together so that later writes reach the new places.
void Instance::spreadControls()
{
    for (int32_t index = 0; index < kNumParams; ++index) {
        spread[index * 3] = controls[index];
        lilv_instance_connect_port(instance, portOfParameter(index), &spread[index * 3]);
    }
    controlValues = spread;
    controlStride = 3;
}

void Instance::activate()
{
    // A second call becomes a deactivate and activate pair, which restarts the plugin without
    // making a new instance.
    if (active)
        lilv_instance_deactivate(instance);
    lilv_instance_activate(instance);
    active = true;
}

LV2_Worker_Status Instance::scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
{
    auto* self = static_cast<Instance*>(handle);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The plugin calls this from inside run() and its data is good only during the call, so the
    // bytes are copied. run() does the job afterwards.
    self->jobs.emplace_back(bytes, bytes + size);
    return LV2_WORKER_SUCCESS;
}

namespace {

// An atom:Object of `type` whose properties `body` writes with the forge.
template <class Body>
std::vector<uint8_t> forgeObject(LV2_URID type, Body&& body)
{
    // The whole object, headers included, must fit in these 512 bytes.
    uint8_t buffer[512];
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids().feature());
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame object;
    // Whatever is written before the pop adds to this object's size, so the header is right only
    // once body has run.
    lv2_atom_forge_object(&forge, &object, 0, type);
    body(forge);
    lv2_atom_forge_pop(&forge, &object);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    return std::vector<uint8_t>(buffer, buffer + sizeof(LV2_Atom) + atom->size);
}

} // namespace

// The object comes to 88 bytes: 16 of headers and three properties of 24, the floats padded to 8.
// The frame is stored as given, even if negative or past the block.
void Instance::addTime(int64_t frame, double beat, double bpm, double speed)
{
    timeEvents.push_back({frame, forgeObject(urids().map(LV2_TIME__Position), [&](LV2_Atom_Forge& forge) {
                              lv2_atom_forge_key(&forge, urids().map(LV2_TIME__beat));
                              lv2_atom_forge_double(&forge, beat);
                              lv2_atom_forge_key(&forge, urids().map(LV2_TIME__beatsPerMinute));
                              lv2_atom_forge_float(&forge, static_cast<float>(bpm));
                              lv2_atom_forge_key(&forge, urids().map(LV2_TIME__speed));
                              lv2_atom_forge_float(&forge, static_cast<float>(speed));
                          })});
}

// Any port other than kPortTime means the MIDI queue. The bytes are not checked, so tests can send
// malformed atoms.
void Instance::addAtom(uint32_t port, int64_t frame, const std::vector<uint8_t>& atom)
{
    (port == kPortTime ? timeEvents : midiEvents).push_back({frame, atom});
}

void Instance::addMidi(int64_t frame, std::vector<uint8_t> bytes)
{
    // MIDI bytes follow the atom header directly: a note of 3 bytes makes an atom of 11.
    LV2_Atom header{static_cast<uint32_t>(bytes.size()), urids().map(LV2_MIDI__MidiEvent)};
    std::vector<uint8_t> atom(reinterpret_cast<const uint8_t*>(&header),
                              reinterpret_cast<const uint8_t*>(&header) + sizeof header);
    atom.insert(atom.end(), bytes.begin(), bytes.end());
    midiEvents.push_back({frame, atom});
}

void Instance::buildSequence(std::vector<uint8_t>& buffer, std::vector<Event>& events)
{
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
    sequence->atom.type = urids().map(LV2_ATOM__Sequence);
    // An empty sequence is not size 0: it still counts its 8 byte body header.
    sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
    sequence->body.unit = 0;
    for (const Event& event : events) {
        // Events start at multiples of 8. A 3 byte MIDI event at offset 16 takes 8 bytes of time
        // and 11 of atom, so the size becomes 27 and the next event starts at 40.
        uint8_t* end = buffer.data() + sizeof(LV2_Atom) + lv2_atom_pad_size(sequence->atom.size);
        auto* header = reinterpret_cast<LV2_Atom_Event*>(end);
        // Events keep the order they were added in and are not sorted by frame. Those of one run
        // must fit in the buffer together.
        header->time.frames = event.frame;
        std::memcpy(&header->body, event.atom.data(), event.atom.size());
        sequence->atom.size =
            lv2_atom_pad_size(sequence->atom.size) + static_cast<uint32_t>(sizeof(header->time) + event.atom.size());
    }
    // Each event is sent in one run only.
    events.clear();
}

void Instance::run(const float* const in[2], float* const out[2], uint32_t frames, bool inPlace)
{
    buildSequence(timeBuffer, timeEvents);
    buildSequence(midiBuffer, midiEvents);
    auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notifyBuffer.data());
    // Before a run an output port says how much room it has, not counting the header. The plugin
    // replaces this with a sequence, and the type check after the run tells whether it did.
    notify->atom.type = urids().map(LV2_ATOM__Chunk);
    notify->atom.size = static_cast<uint32_t>(notifyBuffer.size() - sizeof(LV2_Atom));

    if (inPlace) {
        for (int c = 0; c < 2; ++c) {
            // The plugin then reads and writes the same memory. The copy is skipped when the
            // caller already passed one buffer for both, as memcpy must not overlap.
            if (out[c] != in[c])
                std::memcpy(out[c], in[c], frames * sizeof(float));
            lilv_instance_connect_port(instance, c == 0 ? kPortInLeft : kPortInRight, out[c]);
        }
    } else {
        lilv_instance_connect_port(instance, kPortInLeft, const_cast<float*>(in[0]));
        lilv_instance_connect_port(instance, kPortInRight, const_cast<float*>(in[1]));
    }
    // Audio ports are connected for each run, since callers pass a new part of their buffers each
    // time.
    lilv_instance_connect_port(instance, kPortOutLeft, out[0]);
    lilv_instance_connect_port(instance, kPortOutRight, out[1]);
    lilv_instance_run(instance, frames);

    // Holds the events of the latest run only, copied because the next run reuses the buffer.
    notified.clear();
    if (notify->atom.type == urids().map(LV2_ATOM__Sequence)) {
        LV2_ATOM_SEQUENCE_FOREACH (notify, event) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&event->body);
            notified.push_back({event->time.frames,
                                std::vector<uint8_t>(bytes, bytes + sizeof(LV2_Atom) + event->body.size)});
        }
    }
    // The worker runs its jobs outside run(), as a host's worker thread would.
    std::vector<std::vector<uint8_t>> pending;
    // Swapped out first, so a job scheduled during this work waits for the next run and the loop
    // does not walk a changing list. The null arguments mean that work() has no way to respond.
    pending.swap(jobs);
    for (const auto& job : pending)
        if (worker != nullptr && worker->work != nullptr)
            worker->work(lilv_instance_get_handle(instance), nullptr, nullptr, static_cast<uint32_t>(job.size()),
                         job.data());
}

bool Instance::loadPreset(const std::string& presetUri)
{
    LilvNode* node = world().uri(presetUri.c_str());
    LilvState* state = lilv_state_new_from_world(world().get(), urids().feature(), node);
    lilv_node_free(node);
    if (state == nullptr)
        return false;
    // The plugin's own state is restored first, then setPortValue puts the port values into the
    // controls, where the next run reads them. False comes back only when no state is found for
    // the URI.
    lilv_state_restore(state, instance, setPortValue, this, 0, features.data());
    lilv_state_free(state);
    return true;
}

namespace {

// The parameter of a control port symbol, or -1.
int32_t parameterOfSymbol(const char* symbol)
{
    // Symbols of audio and event ports match no parameter and give -1, which the two callbacks
    // below take as "not ours".
    for (int32_t index = 0; index < kNumParams; ++index)
        if (std::strcmp(parameterInfo(index).symbol, symbol) == 0)
            return index;
    return -1;
}

} // namespace

void Instance::setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
{
    auto* self = static_cast<Instance*>(user);
    const int32_t index = parameterOfSymbol(symbol);
    // Anything but a 4 byte float for a known control is dropped, and the control keeps its value.
    // memcpy is used because value need not be aligned.
    if (index >= 0 && size == sizeof(float) && type == urids().map(LV2_ATOM__Float))
        std::memcpy(&self->control(index), value, sizeof(float));
}

const void* Instance::portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    auto* self = static_cast<Instance*>(user);
    const int32_t index = parameterOfSymbol(symbol);
    *size = index >= 0 ? sizeof(float) : 0;
    *type = index >= 0 ? urids().map(LV2_ATOM__Float) : 0;
    // For an unknown symbol, null with size and type 0 tells lilv that there is no value to save.
    return index >= 0 ? &self->control(index) : nullptr;
}

const LV2_State_Interface* Instance::stateInterface() const
{
    return static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}

LilvState* Instance::saveState()
{
    // Control values come from portValue, the rest from the plugin's own save. The caller must
    // free the state with lilv_state_free.
    return lilv_state_new_from_instance(world().plugin(), instance, urids().feature(), nullptr, nullptr, nullptr,
                                        nullptr, portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                        features.data());
}

void Instance::restoreStateThenPorts(const LilvState* state)
{
    // lilv calls the plugin's restore first and sets the ports after it.
    lilv_state_restore(state, instance, setPortValue, this, 0, features.data());
}

void Instance::restorePortsThenState(const LilvState* state)
{
    // The reverse order: port values go out first, then the plugin's restore runs with no setter,
    // so the ports are not set a second time.
    lilv_state_emit_port_values(state, setPortValue, this);
    lilv_state_restore(state, instance, nullptr, nullptr, 0, features.data());
}

std::vector<uint8_t> objectAtom(const char* type, const std::vector<std::pair<const char*, int32_t>>& ints,
                                const std::vector<std::pair<const char*, float>>& floats)
{
    // Properties follow in the order given, ints before floats. With both lists empty the result
    // is a bare object of 16 bytes, as for the learn mode without a value.
    return forgeObject(urids().map(type), [&](LV2_Atom_Forge& forge) {
        for (const auto& [key, value] : ints) {
            lv2_atom_forge_key(&forge, urids().map(key));
            lv2_atom_forge_int(&forge, value);
        }
        for (const auto& [key, value] : floats) {
            lv2_atom_forge_key(&forge, urids().map(key));
            lv2_atom_forge_float(&forge, value);
        }
    });
}

} // namespace tessarel::lv2test
