#pragma once
// The parameters a VST3 host sees, in this order:
//   ids 0..70        the effect's parameters, id = VST 2.4 index (hosts
//                    that replace VST 2.4 instances keep their automation)
//   id 0x10000       Bypass (the host's bypass button)
//   id 0x10001       Program (the program-change parameter, list "Factory")
//   ids 0x20000+n    MIDI CC n (n = 0..127), hidden proxies the host maps
//                    controllers to (IMidiMapping); never saved
// The extra ids lie far above any VST 2.4 index this effect could ever
// have and below the ids hosts keep for themselves (top bit set).
#include <cstdint>

#include "params/gate_program.h"
#include "params/parameter_ids.h"
#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

constexpr ParamID kBypassId = 0x10000;
constexpr ParamID kProgramChangeId = 0x10001;
constexpr ParamID kFirstProxyId = 0x20000;
constexpr int32_t kProxyCount = 128;

constexpr int32_t kBypassIndex = kNumParams;
constexpr int32_t kProgramChangeIndex = kNumParams + 1;
constexpr int32_t kFirstProxyIndex = kNumParams + 2;
constexpr int32_t kParameterCount = kFirstProxyIndex + kProxyCount;

// The program list of the root unit.
constexpr ProgramListID kFactoryListId = 1;
constexpr int32_t kProgramSteps = kNumPrograms - 1;

enum class ParamKind { effect, bypass, programChange, proxy, unknown };

constexpr ParamKind kindOf(ParamID id)
{
    if (id < static_cast<ParamID>(kNumParams))
        return ParamKind::effect;
    if (id == kBypassId)
        return ParamKind::bypass;
    if (id == kProgramChangeId)
        return ParamKind::programChange;
    if (id >= kFirstProxyId && id < kFirstProxyId + kProxyCount)
        return ParamKind::proxy;
    return ParamKind::unknown;
}

// The id of the parameter at `index` of the host's list (0..kParameterCount-1).
constexpr ParamID idAt(int32_t index)
{
    if (index < kNumParams)
        return static_cast<ParamID>(index);
    if (index == kBypassIndex)
        return kBypassId;
    if (index == kProgramChangeIndex)
        return kProgramChangeId;
    return kFirstProxyId + static_cast<ParamID>(index - kFirstProxyIndex);
}

constexpr ParamID proxyIdOf(int controller)
{
    return kFirstProxyId + static_cast<ParamID>(controller);
}

// A normalised program-change value's program, and back.
int32_t programOfValue(double normalised);
double valueOfProgram(int32_t program);

// A proxy's normalised value as a controller value 0..127.
uint8_t controllerValueOf(double normalised);

} // namespace tessarel::vst3
