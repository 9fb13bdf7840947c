#include "plugin/lv2/lv2_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/floating_point_guard.h"
#include "plugin/lv2/atom_reading.h"
#include "plugin/lv2/control_values.h"
#include "plugin/lv2/lv2_layout.h"
#include "plugin/lv2/time_position.h"

namespace tessarel::lv2 {

namespace {

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

constexpr uint32_t kMaxMidiBytes = 3; // the effect reads short messages only

} // namespace

Lv2Effect::Lv2Effect(double rate, const LV2_URID_Map& map, const LV2_Worker_Schedule* scheduler)
    : urids(map), worker(scheduler), sampleRate(rate), core(*this)
{
    lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(&map));
    // Until the host connects a control port it reads as the program's value.
    for (int32_t index = 0; index < kNumParams; ++index) {
        unconnected[index] = portValueOfEffect(index, core.getParameter(index));
        appliedControlBits[index] = bitsOf(unconnected[index]);
        controls[index] = &unconnected[index];
    }
}

Lv2Effect::~Lv2Effect()
{
    finishPendingLearnOff();
}

void Lv2Effect::connectPort(uint32_t port, void* data)
{
    switch (port) {
    case kPortInLeft: audioIn[0] = static_cast<const float*>(data); break;
    case kPortInRight: audioIn[1] = static_cast<const float*>(data); break;
    case kPortOutLeft: audioOut[0] = static_cast<float*>(data); break;
    case kPortOutRight: audioOut[1] = static_cast<float*>(data); break;
    case kPortTime: timeIn = static_cast<const LV2_Atom_Sequence*>(data); break;
    case kPortMidiIn: midiIn = static_cast<const LV2_Atom_Sequence*>(data); break;
    case kPortNotify: notifyOut = static_cast<LV2_Atom_Sequence*>(data); break;
    default:
        if (isControlPort(port)) {
            // A port the host disconnects reads as its last value from then on.
            const int32_t index = parameterOfPort(port);
            if (data == nullptr)
                std::memcpy(&unconnected[index], &appliedControlBits[index], sizeof(float));
            const float* value = data != nullptr ? static_cast<const float*>(data) : &unconnected[index];
            if (value != controls[index]) {
                controls[index] = value;
                controlLayoutUnknown = true;
            }
        }
        break;
    }
}

void Lv2Effect::activate()
{
    finishPendingLearnOff();
    core.resume(sampleRate);
}

void Lv2Effect::run(uint32_t frames)
{
    // Block start: the host's control values, then MIDI and the UI's
    // messages in their order (MIDI takes effect at the start of the block it
    // arrives in, as with VST 2.4), then the audio, split at time events.
    // The transport arithmetic runs in the processing mode too (no traps,
    // no denormals), and the host gets its own mode back.
    const engine::ScopedCallMode floatingPointMode;
    applyControlPorts();
    handleMidiInput();
    processTimeline(engine::HeldFloatingPointMode(floatingPointMode), frames);
    writeNotifications(frames);
}

bool Lv2Effect::controlsChanged()
{
    if (controlLayoutUnknown) {
        controlLayoutUnknown = false;
        controlsContiguous = true;
        for (int32_t index = 1; index < kNumParams; ++index)
            controlsContiguous = controlsContiguous && controls[index] == controls[0] + index;
    }
    // Most hosts keep the control values in one array: one comparison of
    // the whole block of values then.
    if (controlsContiguous)
        return std::memcmp(controls[0], appliedControlBits, sizeof appliedControlBits) != 0;
    uint32_t changed = 0;
    for (int32_t index = 0; index < kNumParams; ++index)
        changed |= bitsOf(*controls[index]) ^ appliedControlBits[index];
    return changed != 0;
}

void Lv2Effect::applyControlPorts()
{
    // Every block: first only whether anything changed, so that an unchanged
    // block costs little more than reading the values.
    const bool all = reapplyControls.load(std::memory_order_acquire) &&
                     reapplyControls.exchange(false, std::memory_order_acquire);
    if (!all && !controlsChanged())
        return;
    if (all || !controlsContiguous) {
        for (int32_t index = 0; index < kNumParams; ++index)
            applyPort(index, *controls[index], all);
        return;
    }
    // In one array, eight ports at a time: a group without a change costs
    // one comparison.
    constexpr int32_t kGroup = 8;
    const float* values = controls[0];
    for (int32_t first = 0; first < kNumParams; first += kGroup) {
        const int32_t end = std::min<int32_t>(first + kGroup, kNumParams);
        if (end - first == kGroup && std::memcmp(values + first, appliedControlBits + first, sizeof(float) * kGroup) == 0)
            continue;
        for (int32_t index = first; index < end; ++index)
            applyPort(index, values[index], false);
    }
}

void Lv2Effect::applyPort(int32_t index, float value, bool always)
{
    const uint32_t bits = bitsOf(value);
    if (bits != appliedControlBits[index]) {
        if (openUis > 0)
            notePortChange(index, value);
    } else if (!always) {
        return;
    }
    appliedControlBits[index] = bits;
    core.setParameter(index, effectValueOfPort(index, value));
}

void Lv2Effect::handleMidiInput()
{
    forEachEvent(midiIn, urids, [this](int64_t, const LV2_Atom& event) {
        if (event.type == urids.midiEvent) {
            if (event.size > 0)
                core.midiMessage(reinterpret_cast<const uint8_t*>(&event + 1),
                                 static_cast<int32_t>(std::min(event.size, kMaxMidiBytes)));
        } else if (const uint32_t type = objectType(event, urids); type != 0) {
            handleMessage(event, type);
        }
    });
}

void Lv2Effect::handleMessage(const LV2_Atom& object, uint32_t type)
{
    double index = -2.0;
    const bool hasIndex = numberValue(objectProperty(object, urids.index), urids, index);
    if (type == urids.learnTarget) {
        if (hasIndex && index >= -1.0 && index < static_cast<double>(kNumParams))
            core.setLearnTarget(static_cast<int32_t>(index));
    } else if (type == urids.quietChange) {
        double value = 0.0;
        if (hasIndex && index >= 0.0 && index < static_cast<double>(kNumParams) &&
            numberValue(objectProperty(object, urids.value), urids, value))
            core.setParameter(static_cast<int32_t>(index), static_cast<float>(value));
    } else if (type == urids.learnMode) {
        const LV2_Atom* value = objectProperty(object, urids.value);
        double on = 0.0;
        if (value != nullptr && value->type == urids.atomBool && value->size >= sizeof(int32_t))
            on = *reinterpret_cast<const int32_t*>(value + 1) != 0 ? 1.0 : 0.0;
        else if (!numberValue(value, urids, on))
            return;
        switchLearnMode(on != 0.0);
    } else if (type == urids.uiOpened) {
        // A UI listens from now on: it hears the step at once. (The host
        // tells a new UI the port values itself.)
        openUis = std::min(openUis + 1, kMostOpenUis);
        stepSent = 0;
        programNameWanted.store(true, std::memory_order_relaxed);
        patternChoiceWanted.store(true, std::memory_order_relaxed);
    } else if (type == urids.uiClosed) {
        openUis = std::max(openUis - 1, 0);
        if (openUis == 0) {
            std::fill(std::begin(portChangePending), std::end(portChangePending), false);
            portChangeCount = 0;
        }
    } else if (type == urids.patternChoice) {
        double quantise = -1.0;
        if (hasIndex && index >= 0.0 && index < kNumNoteModes &&
            numberValue(objectProperty(object, urids.value), urids, quantise) && quantise >= 0.0 &&
            quantise < kNumQuantiseModes)
            core.setPatternChoice({static_cast<NoteMode>(static_cast<int>(index)),
                                   static_cast<Quantise>(static_cast<int>(quantise))});
        patternChoiceWanted.store(true, std::memory_order_relaxed); // what the effect has now
    }
}

void Lv2Effect::switchLearnMode(bool on)
{
    // Switching learn mode off writes the per-user file: never on the audio
    // thread. Both directions go through the worker, so they keep their order.
    const Job job = on ? Job::learnOn : Job::learnOff;
    if (worker != nullptr && worker->schedule_work(worker->handle, sizeof job, &job) == LV2_WORKER_SUCCESS)
        return;
    if (on) {
        learnOffPending.store(false, std::memory_order_relaxed);
        core.setLearnMode(true);
    } else {
        learnOffPending.store(true, std::memory_order_relaxed);
    }
}

void Lv2Effect::finishPendingLearnOff()
{
    if (learnOffPending.exchange(false, std::memory_order_relaxed))
        core.setLearnMode(false);
}

LV2_Worker_Status Lv2Effect::work(uint32_t size, const void* data)
{
    if (size != sizeof(Job) || data == nullptr)
        return LV2_WORKER_ERR_UNKNOWN;
    const Job job = *static_cast<const Job*>(data);
    core.setLearnMode(job == Job::learnOn);
    return LV2_WORKER_SUCCESS;
}

void Lv2Effect::processTimeline(const engine::HeldFloatingPointMode& mode, uint32_t frames)
{
    // The time of the piece that starts at `done`, taken as soon as it is
    // known: the next anchor's values go on to the engine without a detour.
    uint32_t done = 0;
    engine::HostTime pieceTime = transport.now(sampleRate);
    const Piece piece{mode, frames, core.patternChoice().notes != NoteMode::off};
    forEachEvent(timeIn, urids, [&](int64_t at, const LV2_Atom& event) {
        if (objectType(event, urids) != urids.timePosition)
            return;
        // Events out of order or past the block count at the nearest frame inside it.
        const uint32_t frame = at <= static_cast<int64_t>(done) ? done
                               : at >= static_cast<int64_t>(frames) ? frames
                                                                    : static_cast<uint32_t>(at);
        if (frame > done) {
            processPiece(piece, pieceTime, done, frame - done);
            done = frame;
        }
        const TimePosition position = timeReader.read(event, urids);
        if (!std::isnan(position.speed))
            lastSpeed = position.speed;
        // The signature a DAW sends every block is looked at when it differs
        // from the last one given.
        const bool newSignature =
            !(position.beatsPerBar == lastBeatsPerBar && position.beatUnit == lastBeatUnit);
        if (newSignature && position.beatsPerBar >= 1.0 && position.beatUnit >= 1.0 &&
            position.beatsPerBar == std::floor(position.beatsPerBar) && position.beatsPerBar <= 1024.0 &&
            position.beatUnit == std::floor(position.beatUnit) && position.beatUnit <= 1024.0) {
            core.setTimeSignature({static_cast<int32_t>(position.beatsPerBar), static_cast<int32_t>(position.beatUnit)});
            lastBeatsPerBar = position.beatsPerBar;
            lastBeatUnit = position.beatUnit;
        }
        transport.anchor(position.quarters, position.beatsPerMinute, lastSpeed, sampleRate);
        pieceTime = transport.now(sampleRate);
    });
    if (frames > done)
        processPiece(piece, pieceTime, done, frames - done);
}

void Lv2Effect::queuePatternEvents(uint32_t start, uint32_t frames, uint32_t blockFrames)
{
    // Each MIDI event belongs to the piece that holds its frame (below 0:
    // the first frame, at or past the end: the last).
    const uint32_t end = start + frames;
    forEachEvent(midiIn, urids, [&](int64_t at, const LV2_Atom& event) {
        if (event.type != urids.midiEvent || event.size == 0)
            return;
        const int64_t last = static_cast<int64_t>(blockFrames) - 1;
        const auto frame = static_cast<uint32_t>(at < 0 ? 0 : at > last ? last : at);
        if (frame >= start && frame < end)
            core.queuePatternEvent(static_cast<int32_t>(frame - start), reinterpret_cast<const uint8_t*>(&event + 1),
                                   static_cast<int32_t>(std::min(event.size, kMaxMidiBytes)));
    });
}

void Lv2Effect::processPiece(const Piece& piece, const engine::HostTime& time, uint32_t start, uint32_t frames)
{
    if (piece.patternEvents)
        queuePatternEvents(start, frames, piece.blockFrames);
    // Ports as the host connected them: the core answers a missing one
    // (see docs/effect-core.md).
    const auto from = [start](auto* port) { return port != nullptr ? port + start : nullptr; };
    const float* in[2] = {from(audioIn[0]), from(audioIn[1])};
    float* out[2] = {from(audioOut[0]), from(audioOut[1])};
    core.process(piece.mode, time, sampleRate, in, out, static_cast<int32_t>(frames));
    transport.advance(static_cast<int32_t>(frames));
}

void Lv2Effect::programSelectedByMidi(int32_t)
{
    for (int32_t index = 0; index < kNumParams; ++index)
        parameterAutomated(index, core.getParameter(index));
    programNameWanted.store(true, std::memory_order_relaxed);
}

void Lv2Effect::parameterAutomated(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    learnedValue[index] = value;
    if (!learnedPending[index]) {
        learnedPending[index] = true;
        ++learnedCount;
    }
}

void Lv2Effect::notePortChange(int32_t index, float portValue)
{
    portChangeValue[index] = portValue;
    if (!portChangePending[index]) {
        portChangePending[index] = true;
        ++portChangeCount;
    }
}

void Lv2Effect::writeNotifications(uint32_t frames)
{
    if (notifyOut == nullptr) {
        std::fill(std::begin(learnedPending), std::end(learnedPending), false);
        learnedCount = 0;
        std::fill(std::begin(portChangePending), std::end(portChangePending), false);
        portChangeCount = 0;
        return;
    }
    // The host set the port's size to the space it offers.
    const uint32_t capacity = notifyOut->atom.size;
    if (capacity < sizeof(LV2_Atom_Sequence))
        return; // no room even for an empty sequence: the host's buffer is unusable
    // The step without the block count, while a UI listens: a change of
    // step, or a tenth of a second of audio, sends it again.
    uint32_t step = 0;
    bool stepDue = false;
    if (openUis > 0) {
        step = core.gateEngine().playingStep().word & 0xFFu;
        framesSinceStepSent += static_cast<double>(frames);
        stepDue = step != 0 && (step != stepSent || framesSinceStepSent >= 0.1 * sampleRate);
    }
    if (!stepDue && learnedCount == 0 && portChangeCount == 0 &&
        !programNameWanted.load(std::memory_order_relaxed) && !patternChoiceWanted.load(std::memory_order_relaxed)) {
        // Nothing to tell (most blocks): the empty sequence the forge writes.
        notifyOut->atom = {sizeof(LV2_Atom_Sequence_Body), urids.atomSequence};
        notifyOut->body = {0, 0};
        return;
    }
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notifyOut), capacity);
    LV2_Atom_Forge_Frame sequence;
    if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0) {
        return; // no room even for an empty sequence: the host's buffer is unusable
    }
    // What does not fit now goes out with the next block.
    auto message = [this](uint32_t type, auto&& body) {
        LV2_Atom_Forge_Frame object;
        if (lv2_atom_forge_frame_time(&forge, 0) == 0 || lv2_atom_forge_object(&forge, &object, 0, type) == 0)
            return false;
        const bool written = body();
        lv2_atom_forge_pop(&forge, &object);
        return written;
    };
    for (int32_t index = 0; index < kNumParams && learnedCount > 0; ++index) {
        if (!learnedPending[index])
            continue;
        const bool written = message(urids.learnedChange, [&] {
            return lv2_atom_forge_key(&forge, urids.index) != 0 && lv2_atom_forge_int(&forge, index) != 0 &&
                   lv2_atom_forge_key(&forge, urids.value) != 0 &&
                   lv2_atom_forge_float(&forge, learnedValue[index]) != 0;
        });
        if (!written)
            break;
        learnedPending[index] = false;
        --learnedCount;
    }
    // Port values that changed, whoever wrote them: a host that sets ports
    // (a preset from its menu) without telling the UI leaves the UI
    // following them anyway. The UI knows its own writes coming back.
    for (int32_t index = 0; index < kNumParams && portChangeCount > 0; ++index) {
        if (!portChangePending[index])
            continue;
        const bool written = message(urids.portChange, [&] {
            return lv2_atom_forge_key(&forge, urids.index) != 0 && lv2_atom_forge_int(&forge, index) != 0 &&
                   lv2_atom_forge_key(&forge, urids.value) != 0 &&
                   lv2_atom_forge_float(&forge, portChangeValue[index]) != 0;
        });
        if (!written)
            break;
        portChangePending[index] = false;
        --portChangeCount;
    }
    if (programNameWanted.load(std::memory_order_relaxed)) {
        char name[kNameSize] = {};
        core.getProgramName(name);
        const bool written = message(urids.programName, [&] {
            return lv2_atom_forge_key(&forge, urids.name) != 0 &&
                   lv2_atom_forge_string(&forge, name, static_cast<uint32_t>(std::strlen(name))) != 0;
        });
        if (written)
            programNameWanted.store(false, std::memory_order_relaxed);
    }
    if (patternChoiceWanted.load(std::memory_order_relaxed)) {
        const PatternChoice choice = core.patternChoice();
        const bool written = message(urids.patternChoice, [&] {
            return lv2_atom_forge_key(&forge, urids.index) != 0 &&
                   lv2_atom_forge_int(&forge, static_cast<int32_t>(choice.notes)) != 0 &&
                   lv2_atom_forge_key(&forge, urids.value) != 0 &&
                   lv2_atom_forge_int(&forge, static_cast<int32_t>(choice.quantise)) != 0;
        });
        if (written)
            patternChoiceWanted.store(false, std::memory_order_relaxed);
    }
    if (stepDue) {
        const bool written = message(urids.playingStep, [&] {
            return lv2_atom_forge_key(&forge, urids.value) != 0 &&
                   lv2_atom_forge_int(&forge, static_cast<int32_t>(step)) != 0;
        });
        if (written) {
            stepSent = step;
            framesSinceStepSent = 0.0;
        }
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

LV2_State_Status Lv2Effect::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    finishPendingLearnOff();
    void* bank = nullptr;
    const int32_t size = core.getChunk(&bank, false);
    if (bank == nullptr || size <= 0)
        return LV2_STATE_ERR_UNKNOWN;
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    LV2_State_Status status = store(handle, urids.bank, bank, static_cast<size_t>(size), urids.atomChunk, flags);
    if (status != LV2_STATE_SUCCESS)
        return status;
    const int32_t program = core.getProgram();
    status = store(handle, urids.program, &program, sizeof program, urids.atomInt, flags);
    const PatternChoice choice = core.patternChoice();
    if (status != LV2_STATE_SUCCESS || choice == PatternChoice{})
        return status; // the default is saved as before the choice existed
    const int32_t notes = static_cast<int32_t>(choice.notes);
    const int32_t quantise = static_cast<int32_t>(choice.quantise);
    status = store(handle, urids.midiNotes, &notes, sizeof notes, urids.atomInt, flags);
    if (status != LV2_STATE_SUCCESS)
        return status;
    return store(handle, urids.quantise, &quantise, sizeof quantise, urids.atomInt, flags);
}

namespace {

// An optional Int property from 0 to `count` - 1; false for one of another
// type or size, or out of range.
bool readChoiceProperty(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, LV2_URID key,
                        LV2_URID atomInt, int32_t count, int32_t& value)
{
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, key, &size, &type, &flags);
    if (data == nullptr)
        return true; // absent: the default stays
    if (type != atomInt || size != sizeof(int32_t))
        return false;
    int32_t read = 0;
    std::memcpy(&read, data, sizeof read);
    if (read < 0 || read >= count)
        return false;
    value = read;
    return true;
}

} // namespace

LV2_State_Status Lv2Effect::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    finishPendingLearnOff();
    size_t bankSize = 0;
    uint32_t bankType = 0;
    uint32_t flags = 0;
    const void* bank = retrieve(handle, urids.bank, &bankSize, &bankType, &flags);
    if (bank == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (bankType != urids.atomChunk)
        return LV2_STATE_ERR_BAD_TYPE;

    // Everything is checked before anything changes, so that a refused state
    // leaves the instance as it was. A state without a program index keeps
    // the current program.
    int32_t program = core.getProgram();
    size_t programSize = 0;
    uint32_t programType = 0;
    if (const void* data = retrieve(handle, urids.program, &programSize, &programType, &flags)) {
        if (programType != urids.atomInt || programSize != sizeof(int32_t))
            return LV2_STATE_ERR_BAD_TYPE;
        std::memcpy(&program, data, sizeof program);
        if (program < 0 || program >= kNumPrograms)
            return LV2_STATE_ERR_UNKNOWN;
    }
    // A state without the choice (saved before it existed, or with the
    // default) loads with the default.
    PatternChoice defaults;
    int32_t notes = static_cast<int32_t>(defaults.notes);
    int32_t quantise = static_cast<int32_t>(defaults.quantise);
    if (!readChoiceProperty(retrieve, handle, urids.midiNotes, urids.atomInt, kNumNoteModes, notes) ||
        !readChoiceProperty(retrieve, handle, urids.quantise, urids.atomInt, kNumQuantiseModes, quantise))
        return LV2_STATE_ERR_BAD_TYPE;
    if (bankSize > static_cast<size_t>(INT32_MAX) || core.setChunk(bank, static_cast<int32_t>(bankSize), false) == 0)
        return LV2_STATE_ERR_UNKNOWN;
    core.setProgram(program);
    core.setPatternChoice({static_cast<NoteMode>(notes), static_cast<Quantise>(quantise)});
    // The host's port values win over the restored program, whichever of the
    // two it restores first: the next run applies every port again.
    reapplyControls.store(true, std::memory_order_release);
    programNameWanted.store(true, std::memory_order_relaxed);
    patternChoiceWanted.store(true, std::memory_order_relaxed);
    return LV2_STATE_SUCCESS;
}

} // namespace tessarel::lv2
