#pragma once
// Placeholder until the engine lands: the clock and gain stage state.
#include <cstdint>

#include "engine/gate_params.h"

namespace tessarel::engine {

struct HostTime {
    bool valid = false;
    double tempo = 0.0;
    double ppqPos = 0.0;
};

class GateEngine {
public:
    void resume(double sampleRate) {}
};

} // namespace tessarel::engine
