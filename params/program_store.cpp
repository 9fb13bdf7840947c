// The parameters of the current program: how a change writes the working
// copy, and how the current record and the engine follow it.
//
// Parameters may be written from several threads at once (automation on the
// audio thread, the editor on the user-interface thread). Each change first
// lands in the working copy (bits with one atomic read-modify-write), then
// the record and the engine copy the working copy's field, and each copier
// checks afterwards that the field (and the current program) did not move
// meanwhile, copying again if it did. Whichever copy is stored last was
// checked against the field's final value, so once all calls have returned
// record, working copy and engine agree. No call waits for another.
#include "params/program_store.h"

#include <type_traits>

#include "params/field_access.h"
#include "params/parameter_storage.h"
#include "params/parameter_table.h"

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

// Replaces the bits of `mask` in `word` with `bits`, in one atomic step.
template <class Value>
void replaceBits(std::atomic<Value>& word, uint32_t mask, uint32_t bits)
{
    Value old = word.load(kOrdered);
    Value next;
    do {
        next = static_cast<Value>((old & ~mask) | (bits & mask));
    } while (!word.compare_exchange_weak(old, next, kOrdered));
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

ProgramStore::ProgramStore(engine::GateEngine& gateEngine, ParameterObserver* parameterObserver)
    : engine(gateEngine), observer(parameterObserver), bank(factoryBank())
{
}

GateProgram& ProgramStore::currentRecord()
{
    return bank.programs[currentProgram.load(kOrdered)];
}

const GateProgram& ProgramStore::currentRecord() const
{
    return bank.programs[currentProgram.load(kOrdered)];
}

// The one mapping from a record field to its working-copy value, its record
// member and the engine setters that take it.
template <class Visit>
void ProgramStore::visitField(int32_t index, Visit visit)
{
    switch (parameterStorage(index).field) {
    case RecordField::mix:
        visit(working.mix, &GateProgram::mix, [this](float v) { engine.setMix(v); });
        break;
    case RecordField::swing:
        visit(working.swing, &GateProgram::swing, [this](float v) { engine.setSwingSplit(swingSplitOf(v)); });
        break;
    case RecordField::adjust:
        visit(working.adjust, &GateProgram::adjust, [this](float v) { engine.setAdjust(v); });
        break;
    case RecordField::gates:
        visit(working.gates, &GateProgram::gates, [this](uint32_t w) { engine.setGates(w); });
        break;
    case RecordField::ties:
        visit(working.ties, &GateProgram::ties, [this](uint32_t w) { engine.setTies(w); });
        break;
    case RecordField::flags:
        visit(working.flags, &GateProgram::flags, [this](uint8_t byte) {
            const ProgramFlags f = decodeFlags(byte);
            engine.setRate(f.rate);
            engine.setShape(f.shape);
            engine.setLinked(f.linked);
            engine.setStretchTies(f.stretchTies);
        });
        break;
    }
}

void ProgramStore::setParameter(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    const float v = clampNormalised(value);
    const ParameterStorage& row = parameterStorage(index);

    visitField(index, [&](auto& source, auto member, auto toEngine) {
        using Value = decltype(source.load());
        if constexpr (std::is_same_v<Value, float>) {
            source.store(v, kOrdered);
            // The record: chosen anew on every pass, so that a program
            // change meanwhile sends the value to the program now current.
            for (;;) {
                const int32_t program = currentProgram.load(kOrdered);
                const Value stored = source.load(kOrdered);
                std::atomic_ref<Value>(bank.programs[program].*member).store(stored, kOrdered);
                if (source.load(kOrdered) == stored && currentProgram.load(kOrdered) == program)
                    break;
            }
        } else {
            const uint32_t mask = row.mask;
            replaceBits(source, mask, bitsOfChoice(row, choiceIndexOf(index, v)));
            // Only the parameter's own bits move: while a program is
            // applied, the working copy's other bits may still be the
            // previous program's.
            for (;;) {
                const int32_t program = currentProgram.load(kOrdered);
                const auto bits = static_cast<Value>(source.load(kOrdered) & mask);
                std::atomic_ref<Value> target(bank.programs[program].*member);
                Value old = target.load(kOrdered);
                while (!target.compare_exchange_weak(old, static_cast<Value>((old & ~mask) | bits), kOrdered)) {
                }
                if (static_cast<Value>(source.load(kOrdered) & mask) == bits &&
                    currentProgram.load(kOrdered) == program)
                    break;
            }
        }
        followUntilSteady([&source] { return source.load(kOrdered); }, toEngine);
    });

    if (observer != nullptr)
        observer->parameterChanged(index, v);
}

float ProgramStore::getParameter(int32_t index) const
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

bool ProgramStore::linked() const
{
    return (working.flags.load(std::memory_order_relaxed) & kFlagLink) != 0;
}

} // namespace tessarel
