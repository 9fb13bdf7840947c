// The 71 parameters: how each one writes the working copy, and how the
// current program's record and the engine's inputs follow it; the names,
// labels and display texts the host shows.
//
// Parameters may be written from several threads at once (automation on the
// audio thread, the editor on the user-interface thread). Each change first
// lands in the working copy (bits with one atomic read-modify-write), then
// the record and the engine copy the working copy's field, and each copier
// checks afterwards that the field (and the current program) did not move
// meanwhile, copying again if it did. Whichever copy is stored last was
// checked against the field's final value, so once all calls have returned
// record, working copy and engine agree. No call waits for another.
#include <cstring>

#include "params/field_access.h"
#include "params/parameter_table.h"
#include "params/program_flags.h"
#include "plugin/core/effect_core.h"

namespace tessarel {

namespace {

constexpr auto kOrdered = std::memory_order_seq_cst;

float clampNormalised(float value)
{
    if (value > 1.0f)
        return 1.0f;
    if (!(value >= 0.0f))
        return 0.0f; // also not-a-number
    return value;
}

uint32_t stepBit(int32_t index)
{
    return 1u << static_cast<unsigned>(stepOf(index));
}

// Replaces the bits of `mask` in the flag byte with `bits`, in one atomic step.
void replaceFlagBits(std::atomic<uint8_t>& flags, unsigned mask, unsigned bits)
{
    uint8_t old = flags.load(kOrdered);
    uint8_t next;
    do {
        next = static_cast<uint8_t>((old & ~mask) | (bits & mask));
    } while (!flags.compare_exchange_weak(old, next, kOrdered));
}

// Stores `read()` through `store` until the source holds still.
template <class Read, class Store>
void followUntilSteady(Read read, Store store)
{
    for (;;) {
        const auto value = read();
        store(value);
        if (read() == value)
            return;
    }
}

} // namespace

GateProgram& EffectCore::currentRecord()
{
    return bank.programs[currentProgram.load(kOrdered)];
}

const GateProgram& EffectCore::currentRecord() const
{
    return bank.programs[currentProgram.load(kOrdered)];
}

void EffectCore::setParameter(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    const float v = clampNormalised(value);
    const bool on = v > 0.5f;

    switch (parameterInfo(index).kind) {
    case ParameterKind::fraction:
        (index == kParamMix ? working.mix : index == kParamSwing ? working.swing : working.adjust).store(v, kOrdered);
        break;
    case ParameterKind::rateSelector:
        replaceFlagBits(working.flags, kFlagRateMask, encodeRateBits(choiceIndexOf(index, v)));
        break;
    case ParameterKind::shapeSelector:
        replaceFlagBits(working.flags, kFlagShapeMask, encodeShapeBits(choiceIndexOf(index, v)));
        break;
    case ParameterKind::modeSwitch: {
        const unsigned bit = index == kParamLink ? kFlagLink : kFlagStretch;
        replaceFlagBits(working.flags, bit, on ? bit : 0u);
        break;
    }
    case ParameterKind::gateBit:
    case ParameterKind::tieBit: {
        std::atomic<uint32_t>& word = parameterInfo(index).kind == ParameterKind::gateBit ? working.gates : working.ties;
        if (on)
            word.fetch_or(stepBit(index), kOrdered);
        else
            word.fetch_and(~stepBit(index), kOrdered);
        break;
    }
    }

    mirrorToRecord(index);
    mirrorToEngine(index);
    if (index == kParamLink)
        host.parameterNamesChanged();

    if (ParameterObserver* o = observer.load(std::memory_order_acquire))
        o->parameterChanged(index, v);
}

// The bits of the flag byte or the step word that one parameter owns.
unsigned EffectCore::recordBitsOf(int32_t index)
{
    switch (parameterInfo(index).kind) {
    case ParameterKind::rateSelector:
        return kFlagRateMask;
    case ParameterKind::shapeSelector:
        return kFlagShapeMask;
    case ParameterKind::modeSwitch:
        return index == kParamLink ? kFlagLink : kFlagStretch;
    case ParameterKind::gateBit:
    case ParameterKind::tieBit:
        return stepBit(index);
    default:
        return ~0u;
    }
}

void EffectCore::mirrorToRecord(int32_t index)
{
    // Only the parameter's own bits move: while a program is applied, the
    // working copy's other bits may still be the previous program's. The
    // record is chosen anew on every pass, so a program change meanwhile
    // sends the value to the program now current.
    const unsigned mask = recordBitsOf(index);
    auto follow = [this, mask](auto& source, auto field) {
        using Value = decltype(source.load());
        for (;;) {
            const int32_t program = currentProgram.load(kOrdered);
            const auto bits = static_cast<Value>(source.load(kOrdered) & mask);
            std::atomic_ref<Value> target(bank.programs[program].*field);
            Value old = target.load(kOrdered);
            while (!target.compare_exchange_weak(old, static_cast<Value>((old & ~mask) | bits), kOrdered)) {
            }
            if (static_cast<Value>(source.load(kOrdered) & mask) == bits && currentProgram.load(kOrdered) == program)
                return;
        }
    };
    auto followWhole = [this](auto& source, auto field) {
        using Value = decltype(source.load());
        for (;;) {
            const int32_t program = currentProgram.load(kOrdered);
            const Value value = source.load(kOrdered);
            std::atomic_ref<Value>(bank.programs[program].*field).store(value, kOrdered);
            if (source.load(kOrdered) == value && currentProgram.load(kOrdered) == program)
                return;
        }
    };
    switch (parameterInfo(index).kind) {
    case ParameterKind::fraction:
        if (index == kParamMix)
            followWhole(working.mix, &GateProgram::mix);
        else if (index == kParamSwing)
            followWhole(working.swing, &GateProgram::swing);
        else
            followWhole(working.adjust, &GateProgram::adjust);
        break;
    case ParameterKind::gateBit:
        follow(working.gates, &GateProgram::gates);
        break;
    case ParameterKind::tieBit:
        follow(working.ties, &GateProgram::ties);
        break;
    default:
        follow(working.flags, &GateProgram::flags);
        break;
    }
}

void EffectCore::mirrorToEngine(int32_t index)
{
    const auto load = [](const auto& source) { return [&source] { return source.load(kOrdered); }; };
    switch (parameterInfo(index).kind) {
    case ParameterKind::fraction:
        if (index == kParamMix)
            followUntilSteady(load(working.mix), [this](float v) { engine.setMix(v); });
        else if (index == kParamSwing)
            followUntilSteady(load(working.swing), [this](float v) { engine.setSwingSplit(swingSplitOf(v)); });
        else
            followUntilSteady(load(working.adjust), [this](float v) { engine.setAdjust(v); });
        break;
    case ParameterKind::gateBit:
        followUntilSteady(load(working.gates), [this](uint32_t w) { engine.setGates(w); });
        break;
    case ParameterKind::tieBit:
        followUntilSteady(load(working.ties), [this](uint32_t w) { engine.setTies(w); });
        break;
    default:
        followUntilSteady(load(working.flags), [this](uint8_t byte) {
            const ProgramFlags f = decodeFlags(byte);
            engine.setRate(f.rate);
            engine.setShape(f.shape);
            engine.setLinked(f.linked);
            engine.setStretchTies(f.stretchTies);
        });
        break;
    }
}

float EffectCore::getParameter(int32_t index) const
{
    if (!isParameterIndex(index))
        return 0.0f;
    // Field by field: another thread may be writing the record.
    const GateProgram& r = currentRecord();
    GateProgram fields{};
    fields.mix = loadField(r.mix);
    fields.swing = loadField(r.swing);
    fields.adjust = loadField(r.adjust);
    fields.gates = loadField(r.gates);
    fields.ties = loadField(r.ties);
    fields.flags = loadField(r.flags);
    return parameterValueOf(fields, index);
}

void EffectCore::setParameterAutomated(int32_t index, float value)
{
    setParameter(index, value);
    host.parameterAutomated(index, value);
}

void EffectCore::getParameterName(int32_t index, char* text) const
{
    parameterNameText(index, (working.flags.load(std::memory_order_relaxed) & kFlagLink) != 0, text);
}

void EffectCore::getParameterLabel(int32_t index, char* label) const
{
    if (isParameterIndex(index) && parameterInfo(index).label[0] != '\0')
        std::memcpy(label, parameterInfo(index).label, std::strlen(parameterInfo(index).label) + 1);
}

void EffectCore::getParameterDisplay(int32_t index, char* text) const
{
    parameterDisplayText(index, getParameter(index), text);
}

} // namespace tessarel
