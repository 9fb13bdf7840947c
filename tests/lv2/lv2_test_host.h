#pragma once
// A small LV2 host for tests, on lilv: it loads the built bundle alone (no
// system plug-ins), instantiates the plug-in with urid:map (and, when asked,
// a worker), connects every port and runs it with time, MIDI and UI
// messages placed at chosen frames, as a host does.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "params/parameter_ids.h"

namespace tessarel::lv2test {

// The bundle this build made (a folder path ending in '/').
std::string bundlePath();

// URID map shared by everything in the process.
class UridMap {
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID id);
    LV2_URID_Map* feature() { return &mapFeature; }
    LV2_URID_Unmap* unmapFeature() { return &unmapFeatureData; }

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeatureData;
};
UridMap& urids();

// The world with only our bundle loaded.
class World {
public:
    World();
    ~World();
    LilvWorld* get() const { return world; }
    const LilvPlugin* plugin() const { return plugin_; }
    LilvNode* uri(const char* text) const; // caller frees
    // The presets of the plug-in, by label.
    std::vector<std::pair<std::string, std::string>> presets() const; // (uri, label)
    // The URI of the preset with this label, or "".
    std::string presetOf(const std::string& label) const;

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin_ = nullptr;
};
World& world();

struct Event {
    int64_t frame;
    std::vector<uint8_t> atom; // a whole atom: header and body
};

class Instance {
public:
    static constexpr uint32_t kMaxBlock = 8192;
    static constexpr uint32_t kSequenceBytes = 16384;

    // withWorker: offer work:schedule (jobs run after each run()).
    explicit Instance(double sampleRate = 44100.0, bool withWorker = true);
    ~Instance();
    bool ok() const { return instance != nullptr; }
    LilvInstance* lilv() const { return instance; }

    float& control(int32_t index) { return controlValues[index * controlStride]; }
    // Moves the control values apart in memory (each port its own place, as
    // some hosts keep them), so that the plug-in cannot read them as one array.
    void spreadControls();
    // Sets the ports from a preset (lilv_state_restore, as hosts do).
    bool loadPreset(const std::string& presetUri);

    // Events for the next run only.
    void addTime(int64_t frame, double beat, double bpm, double speed);
    void addAtom(uint32_t port, int64_t frame, const std::vector<uint8_t>& atom);
    void addMidi(int64_t frame, std::vector<uint8_t> bytes);

    // Runs one block: inputs are read from `in` at `offset`, outputs written
    // to `out` there (in place when inPlace).
    void run(const float* const in[2], float* const out[2], uint32_t frames, bool inPlace = false);
    // Messages the plug-in wrote to its notify port in the last run.
    const std::vector<Event>& notifications() const { return notified; }

    // The state interface, directly.
    const LV2_State_Interface* stateInterface() const;
    // lilv's state of this instance (caller frees with lilv_state_free).
    LilvState* saveState();
    // lilv order: the state, then the ports.
    void restoreStateThenPorts(const LilvState* state);
    // The reverse order.
    void restorePortsThenState(const LilvState* state);

    void activate();

private:
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data);
    static void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type);
    static const void* portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type);
    void buildSequence(std::vector<uint8_t>& buffer, std::vector<Event>& events);

    double rate;
    LilvInstance* instance = nullptr;
    LV2_Worker_Schedule schedule{};
    LV2_Feature mapFeature{};
    LV2_Feature unmapFeature{};
    LV2_Feature workerFeature{};
    std::vector<const LV2_Feature*> features;
    std::vector<std::vector<uint8_t>> jobs;
    const LV2_Worker_Interface* worker = nullptr;

    float controls[kNumParams] = {};
    float spread[kNumParams * 3] = {};
    float* controlValues = controls;
    int32_t controlStride = 1;
    std::vector<uint8_t> timeBuffer, midiBuffer, notifyBuffer;
    std::vector<Event> timeEvents, midiEvents;
    std::vector<Event> notified;
    bool active = false;
};

// An atom:Object message of the plug-in's UI protocol, with int and float
// properties (keys are URIs).
std::vector<uint8_t> objectAtom(const char* type, const std::vector<std::pair<const char*, int32_t>>& ints,
                                const std::vector<std::pair<const char*, float>>& floats = {});

} // namespace tessarel::lv2test
