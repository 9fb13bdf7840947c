#pragma once
// One instance of the plug-in as an LV2 host sees it: ports, run(), state
// and the worker, over the format-neutral effect core.
//
// Threads: construction, activate, restore and the destructor in the host's
// instantiation class; run() on the audio thread; save() and work() on other
// threads, possibly while run() runs.
#include <atomic>
#include <cstdint>
#include <limits>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include "params/parameter_ids.h"
#include "plugin/core/effect_core.h"
#include "plugin/core/effect_host.h"
#include "plugin/core/transport_anchor.h"
#include "plugin/lv2/time_position.h"
#include "plugin/lv2/urids.h"

namespace tessarel::lv2 {

class Lv2Effect final : public EffectHost {
public:
    // `worker` may be null: learn mode then switches off (and the per-user
    // file is written) at the next call outside the audio thread.
    Lv2Effect(double sampleRate, const LV2_URID_Map& map, const LV2_Worker_Schedule* worker);
    ~Lv2Effect() override;

    void connectPort(uint32_t port, void* data);
    void activate();
    void run(uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);
    LV2_Worker_Status work(uint32_t size, const void* data);

    // EffectHost: a learned MIDI controller changed a parameter (audio thread).
    void parameterAutomated(int32_t index, float value) override;
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    // A MIDI note selected a program (audio thread): the UI hears of every
    // value, as of learned changes.
    void programSelectedByMidi(int32_t frame) override;

    const EffectCore& effect() const { return core; }

private:
    enum class Job : uint8_t { learnOn, learnOff };

    void applyControlPorts();
    bool controlsChanged();
    void applyPort(int32_t index, float value, bool always);
    void handleMidiInput();
    void handleMessage(const LV2_Atom& object, uint32_t type);
    void switchLearnMode(bool on);
    void finishPendingLearnOff();
    void processTimeline(const engine::HeldFloatingPointMode& mode, uint32_t frames);
    // What every piece of a block shares.
    struct Piece {
        const engine::HeldFloatingPointMode& mode;
        uint32_t blockFrames; // the whole block's, for MIDI events at or past its end
        bool patternEvents;   // the pattern choice gives MIDI events a meaning
    };
    // The frames from `start` at host time `time`.
    void processPiece(const Piece& piece, const engine::HostTime& time, uint32_t start, uint32_t frames);
    void queuePatternEvents(uint32_t start, uint32_t frames, uint32_t blockFrames);
    void writeNotifications(uint32_t frames);
    void notePortChange(int32_t index, float portValue);

    const Urids urids;
    const LV2_Worker_Schedule* const worker;
    const double sampleRate;
    EffectCore core;
    TransportAnchor transport;
    TimePositionReader timeReader;
    double lastSpeed = 0.0; // a Position without time:speed keeps the last one
    // The time signature last given to the effect (NaN: none yet).
    double lastBeatsPerBar = std::numeric_limits<double>::quiet_NaN();
    double lastBeatUnit = std::numeric_limits<double>::quiet_NaN();
    LV2_Atom_Forge forge;

    const float* audioIn[2] = {};
    float* audioOut[2] = {};
    const LV2_Atom_Sequence* timeIn = nullptr;
    const LV2_Atom_Sequence* midiIn = nullptr;
    LV2_Atom_Sequence* notifyOut = nullptr;
    const float* controls[kNumParams] = {};
    float unconnected[kNumParams] = {}; // stands in for a port not connected
    bool controlLayoutUnknown = true;  // a control port was connected elsewhere
    bool controlsContiguous = false;   // the host keeps the values in one array

    // The port values last applied, as bits (NaN compares equal to itself).
    uint32_t appliedControlBits[kNumParams] = {};
    // Set after a state restore: the next run applies every port again, so
    // that ports restored before or after the state give the same sound.
    std::atomic<bool> reapplyControls{true};

    // For the UI (audio thread only): learned changes and the program name.
    float learnedValue[kNumParams] = {};
    bool learnedPending[kNumParams] = {};
    int32_t learnedCount = 0;
    std::atomic<bool> programNameWanted{false};
    std::atomic<bool> patternChoiceWanted{false}; // the UI is to hear the MIDI pattern choice
    float portChangeValue[kNumParams] = {}; // control ports changed since last told
    bool portChangePending[kNumParams] = {};
    int32_t portChangeCount = 0;
    // The UIs that said they opened and not yet that they closed: port
    // changes and the playing step are told only while there is one.
    static constexpr int32_t kMostOpenUis = 1 << 16;
    int32_t openUis = 0;
    // The playing step last sent, and the frames run since.
    uint32_t stepSent = 0;
    double framesSinceStepSent = 0.0;

    // No worker: learn mode off is waiting for a call outside the audio thread.
    std::atomic<bool> learnOffPending{false};
};

} // namespace tessarel::lv2
