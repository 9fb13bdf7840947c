// The state (state_format.h): saved and loaded whole, checked before
// anything changes.
#include "plugin/vst3/component.h"
#include "plugin/vst3/state_format.h"

namespace tessarel::vst3 {

tresult Component::getState(IBStream* state)
{
    checkUiThread("getState");
    catchUp(); // a program chosen inside process() is part of the state
    void* bank = nullptr;
    if (state == nullptr || core_.getChunk(&bank, false) != static_cast<int32_t>(kBankChunkSize) || bank == nullptr)
        return kResultFalse;
    return writeState(state, bank, core_.getProgram(), bypass_.load(std::memory_order_relaxed),
                      core_.patternChoice())
               ? kResultOk
               : kResultFalse;
}

tresult Component::setState(IBStream* state)
{
    checkUiThread("setState");
    LoadedState loaded;
    if (state == nullptr || !readState(state, loaded))
        return kResultFalse;
    requestedProgram_.store(-1, std::memory_order_relaxed); // the state's program counts
    char before[kNumPrograms][kNameSize] = {};
    for (int32_t p = 0; p < kNumPrograms; ++p)
        core_.getProgramNameIndexed(p, before[p]);
    // Select the program first, so that the bank's re-application is the
    // one that counts; a bank the effect refuses leaves it as it was.
    const int32_t previous = core_.getProgram();
    core_.setProgram(loaded.program);
    if (core_.setChunk(loaded.bank, static_cast<int32_t>(kBankChunkSize), false) == 0) {
        core_.setProgram(previous);
        return kResultFalse;
    }
    bypass_.store(loaded.bypass, std::memory_order_relaxed);
    core_.setPatternChoice(loaded.choice);
    reportProgramNames(before);
    restart(kParamValuesChanged);
    reportPendingNames();
    return kResultOk;
}

tresult Component::setComponentState(IBStream* state)
{
    return setState(state);
}

} // namespace tessarel::vst3
