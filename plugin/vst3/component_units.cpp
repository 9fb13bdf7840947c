// The root unit and its program list "Factory": the 60 programs.
#include <cstring>

#include "plugin/vst3/component.h"
#include "plugin/vst3/text_copy.h"

namespace tessarel::vst3 {

// Presents the program bank to the host as one unit holding one program list. The two records are
// tied by kFactoryListId, so the id given here, the one in the list record and the one
// getProgramName accepts must agree. Names are read from core_ at each query, and
// reportProgramNames compares them with an earlier snapshot to tell the host which entries
// changed.
tresult Component::getUnitInfo(int32_t unitIndex, UnitInfo& info)
{
    if (unitIndex != 0)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyText(info.name, 128, "Root");
    info.programListId = kFactoryListId;
    return kResultOk;
}

tresult Component::getProgramListInfo(int32_t listIndex, ProgramListInfo& info)
{
    if (listIndex != 0)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = kFactoryListId;
    copyText(info.name, 128, "Factory");
    info.programCount = kNumPrograms;
    return kResultOk;
}

tresult Component::getProgramName(ProgramListID listId, int32_t programIndex, String128 name)
{
    char text[kNameSize] = {};
    // No range check on programIndex happens here: a false answer from core_ becomes
    // kInvalidArgument, and name stays unwritten.
    if (listId != kFactoryListId || name == nullptr || !core_.getProgramNameIndexed(programIndex, text))
        return kInvalidArgument;
    copyText(name, 128, text);
    return kResultOk;
}

tresult Component::getProgramInfo(ProgramListID, int32_t, FIDString, String128)
{
    return kResultFalse;
}

tresult Component::hasProgramPitchNames(ProgramListID, int32_t)
{
    return kResultFalse;
}

tresult Component::getProgramPitchName(ProgramListID, int32_t, int16_t, String128)
{
    return kResultFalse;
}

tresult Component::selectUnit(UnitID unitId)
{
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult Component::getUnitByBus(MediaType, BusDirection, int32_t, int32_t, UnitID& unitId)
{
    unitId = kRootUnitId;
    return kResultOk;
}

tresult Component::setUnitProgramData(int32_t, int32_t, IBStream*)
{
    return kNotImplemented;
}

// The caller fills before with all kNumPrograms names ahead of the change, as setState does before
// it touches the program or bank.
void Component::reportProgramNames(const char (*before)[kNameSize])
{
    if (unitHandler_ == nullptr || !onUiThread())
        return;
    for (int32_t p = 0; p < kNumPrograms; ++p) {
        char now[kNameSize] = {};
        core_.getProgramNameIndexed(p, now);
        // The comparison ends at the terminator or at kNameSize. If only entry 5 differs, the host
        // gets one notification, with index 5.
        if (std::strncmp(now, before[p], kNameSize) != 0)
            unitHandler_->notifyProgramListChange(kFactoryListId, p);
    }
}

} // namespace tessarel::vst3
