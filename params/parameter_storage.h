#pragma once
// Where each parameter lives in a program record: the field and the bits of
// it that the parameter owns, and how its choices are coded in those bits.
// Reading, writing and mirroring a parameter go through this table alone,
// so a new parameter of an existing kind is one more row.
#include <cstdint>

#include "params/gate_program.h"
#include "params/parameter_ids.h"
#include "params/program_flags.h"

namespace tessarel {

// The record fields that hold parameters (the float fields first).
enum class RecordField : uint8_t { mix, swing, adjust, gates, ties, flags };

constexpr bool isFloatField(RecordField field)
{
    return field == RecordField::mix || field == RecordField::swing || field == RecordField::adjust;
}

// How a choice is coded in a parameter's bits.
enum class ChoiceCoding : uint8_t {
    none,  // a fraction: the float field is the value
    rate,  // bits 0-2 rate/2, bit 3 triplet
    shape, // bits 4-5
    onOff, // the parameter's one bit
};

struct ParameterStorage {
    RecordField field;
    uint32_t mask;       // the bits of the field it owns (0 for a float field)
    ChoiceCoding coding;
    float choiceStep;    // the normalised value of choice 1 (0 for fractions)
};

namespace detail {

struct StorageTable {
    ParameterStorage rows[kNumParams];

    constexpr StorageTable() : rows{}
    {
        rows[kParamMix] = {RecordField::mix, 0, ChoiceCoding::none, 0.0f};
        rows[kParamRate] = {RecordField::flags, kFlagRateMask, ChoiceCoding::rate, 0.083333336f};
        rows[kParamSwing] = {RecordField::swing, 0, ChoiceCoding::none, 0.0f};
        rows[kParamShape] = {RecordField::flags, kFlagShapeMask, ChoiceCoding::shape, 0.5f};
        rows[kParamAdjust] = {RecordField::adjust, 0, ChoiceCoding::none, 0.0f};
        rows[kParamLink] = {RecordField::flags, kFlagLink, ChoiceCoding::onOff, 1.0f};
        rows[kParamTiedMode] = {RecordField::flags, kFlagStretch, ChoiceCoding::onOff, 1.0f};
        for (int32_t step = 0; step < 32; ++step) {
            rows[kParamFirstGate + step] = {RecordField::gates, 1u << step, ChoiceCoding::onOff, 1.0f};
            rows[kParamFirstTie + step] = {RecordField::ties, 1u << step, ChoiceCoding::onOff, 1.0f};
        }
    }
};

inline constexpr StorageTable kStorageTable{};

// The bits of `field` that the rows own together, each bit by one row only
// (~0u when two rows claim a bit).
constexpr uint32_t ownedBits(RecordField field)
{
    uint32_t owned = 0;
    for (const ParameterStorage& row : kStorageTable.rows) {
        if (row.field != field)
            continue;
        if ((owned & row.mask) != 0)
            return ~0u;
        owned |= row.mask;
    }
    return owned;
}

constexpr int rowsOf(RecordField field)
{
    int n = 0;
    for (const ParameterStorage& row : kStorageTable.rows)
        n += row.field == field ? 1 : 0;
    return n;
}

} // namespace detail

// The row of a parameter index (0..70).
constexpr const ParameterStorage& parameterStorage(int32_t index)
{
    return detail::kStorageTable.rows[index];
}

// Every bit has one owner, and every float field one parameter.
static_assert(detail::ownedBits(RecordField::flags) == 0xFFu, "the flag byte is shared out whole");
static_assert(detail::ownedBits(RecordField::gates) == 0xFFFFFFFFu, "one gate parameter per step");
static_assert(detail::ownedBits(RecordField::ties) == 0xFFFFFFFFu, "one tie parameter per step");
static_assert(detail::rowsOf(RecordField::mix) == 1 && detail::rowsOf(RecordField::swing) == 1 &&
              detail::rowsOf(RecordField::adjust) == 1);
static_assert(detail::rowsOf(RecordField::flags) + detail::rowsOf(RecordField::gates) +
                  detail::rowsOf(RecordField::ties) + 3 == kNumParams);

// The bits that stand for `choice` in a parameter's field.
constexpr uint32_t bitsOfChoice(const ParameterStorage& row, int32_t choice)
{
    switch (row.coding) {
    case ChoiceCoding::rate:
        return encodeRateBits(choice);
    case ChoiceCoding::shape:
        return encodeShapeBits(choice);
    case ChoiceCoding::onOff:
        return choice != 0 ? row.mask : 0u;
    case ChoiceCoding::none:
        break;
    }
    return 0;
}

// The choice that a field's value holds (a foreign flag byte may name
// rates 13 to 15 and shape 3: they are answered as stored).
constexpr int32_t choiceOfBits(const ParameterStorage& row, uint32_t fieldValue)
{
    switch (row.coding) {
    case ChoiceCoding::rate:
        return decodeFlags(static_cast<uint8_t>(fieldValue)).rate;
    case ChoiceCoding::shape:
        return decodeFlags(static_cast<uint8_t>(fieldValue)).shape;
    case ChoiceCoding::onOff:
        return (fieldValue & row.mask) != 0 ? 1 : 0;
    case ChoiceCoding::none:
        break;
    }
    return 0;
}

static_assert(choiceOfBits(parameterStorage(kParamRate), bitsOfChoice(parameterStorage(kParamRate), 7)) == 7);
static_assert(choiceOfBits(parameterStorage(kParamShape), bitsOfChoice(parameterStorage(kParamShape), 2)) == 2);
static_assert(bitsOfChoice(parameterStorage(kParamFirstTie + 3), 1) == 8u);

// A record's float field, or its integer field widened.
constexpr float floatField(const GateProgram& program, RecordField field)
{
    return field == RecordField::mix ? program.mix : field == RecordField::swing ? program.swing : program.adjust;
}

constexpr uint32_t bitField(const GateProgram& program, RecordField field)
{
    return field == RecordField::gates ? program.gates : field == RecordField::ties ? program.ties : program.flags;
}

} // namespace tessarel
