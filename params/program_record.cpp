#include <cstring>

#include "params/factory_presets.h"
#include "params/gate_program.h"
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
        std::strncpy(p.name, f.name, kMaxNameLength);
        bank.programs[i] = p;
    }
}

} // namespace tessarel
