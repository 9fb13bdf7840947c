#pragma once
// Parameter indices of the 71 automatable parameters.
#include <cstdint>

namespace tessarel {

enum ParameterIndex : int32_t {
    kParamMix = 0,
    kParamRate = 1,
    kParamSwing = 2,
    kParamShape = 3,
    kParamAdjust = 4,
    kParamLink = 5,
    kParamTiedMode = 6,
    kParamFirstGate = 7,  // gate bits 0..31: 7..38
    kParamFirstTie = 39,  // tie bits 0..31: 39..70
    kNumParams = 71,
};

constexpr bool isParameterIndex(int32_t index)
{
    return index >= 0 && index < kNumParams;
}

} // namespace tessarel
