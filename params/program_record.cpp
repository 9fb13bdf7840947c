/*
 * Builds program records and reads parameter values back out of them. The bank starts from default
 * records, then takes each program's values from the preset table.
 */
#include <cstring>

#include "params/factory_presets.h"
#include "params/gate_program.h"
#include "params/parameter_storage.h"
#include "params/program_flags.h"

namespace tessarel {

GateProgram defaultProgram()
{
    GateProgram p{};
    p.mix = 1.0f;
    p.swing = 0.5f;
    p.adjust = 0.5f;
    p.gates = 0xFFFFFFFFu;
    p.ties = 0;
    p.flags = encodeFlags({6, 0, false, false}); // 1/16, GATE, STEREO, FILL
    std::memcpy(p.name, "Init", 5);
    return p;
}

float parameterValueOf(const GateProgram& program, int32_t index)
{
    const ParameterStorage& row = parameterStorage(index);
    if (isFloatField(row.field))
        return floatField(program, row.field);
    // The choice's index times the row's step: with a step of 0.25, choice 3 reads as 0.75.
    return static_cast<float>(choiceOfBits(row, bitField(program, row.field))) * row.choiceStep;
}

const ProgramBank& factoryBank()
{
    // Built on the first call; threads arriving meanwhile wait until it is complete.
    static const ProgramBank bank = [] {
        ProgramBank b{};
        for (GateProgram& p : b.programs)
            p = defaultProgram();
        for (int i = 0; i < kNumPrograms; ++i) {
            const FactoryPreset& f = kFactoryPresets[i];
            GateProgram p{};
            p.mix = 1.0f;
            p.swing = f.swing;
            p.adjust = f.adjust;
            p.gates = f.gates;
            p.ties = f.ties;
            p.flags = f.flags;
            // strncpy adds no terminator once the name reaches kMaxNameLength characters.
            std::strncpy(p.name, f.name, kMaxNameLength);
            b.programs[i] = p;
        }
        return b;
    }();
    return bank;
}

} // namespace tessarel
