/*
 * Builds program records and reads parameters back out of them. The default and factory records
 * share one layout, with gates and ties as 32-bit masks and the selectors and switches packed in
 * the flag byte. Reading unpacks that byte and returns the normalised value hosts carry.
 */
#include <cstring>

#include "params/factory_presets.h"
#include "params/gate_program.h"
#include "params/parameter_table.h"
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
    // Rate 6 is even, so it packs as 6 / 2 = 3 with the triplet bit clear, giving 0x03.
    p.flags = encodeFlags({6, 0, false, false}); // 1/16, GATE, STEREO, FILL
    std::memcpy(p.name, "Init", 5);
    return p;
}

float parameterValueOf(const GateProgram& program, int32_t index)
{
    const ProgramFlags f = decodeFlags(program.flags);
    switch (parameterInfo(index).kind) {
    case ParameterKind::fraction:
        return index == kParamMix ? program.mix : index == kParamSwing ? program.swing : program.adjust;
    case ParameterKind::rateSelector:
        return static_cast<float>(f.rate) * 0.083333336f;
    case ParameterKind::shapeSelector:
        return static_cast<float>(f.shape) * 0.5f;
    case ParameterKind::modeSwitch:
        return (index == kParamLink ? f.linked : f.stretchTies) ? 1.0f : 0.0f;
    case ParameterKind::gateBit:
        // Step 0 is the lowest bit, so Gate 7 tests bit 6.
        return ((program.gates >> stepOf(index)) & 1u) != 0 ? 1.0f : 0.0f;
    case ParameterKind::tieBit:
        return ((program.ties >> stepOf(index)) & 1u) != 0 ? 1.0f : 0.0f;
    }
    return 0.0f;
}

void loadFactoryPresets(ProgramBank& bank)
{
    for (int i = 0; i < kNumPrograms; ++i) {
        const FactoryPreset& f = kFactoryPresets[i];
        GateProgram p{};
        p.mix = 1.0f;
        p.swing = f.swing;
        p.adjust = f.adjust;
        p.gates = f.gates;
        p.ties = f.ties;
        p.flags = f.flags;
        // A name of kMaxNameLength characters gets no terminator from strncpy; the zeroed record
        // supplies it.
        std::strncpy(p.name, f.name, kMaxNameLength);
        bank.programs[i] = p;
    }
}

} // namespace tessarel
