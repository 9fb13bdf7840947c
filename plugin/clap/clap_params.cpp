// The params extension: descriptions, values and texts of the 71
// parameters, and the flush of parameter changes outside process().
#include <cstring>

#include "plugin/clap/clap_parameters.h"
#include "plugin/clap/clap_tessarel.h"
#include "params/parameter_table.h"
#include "plugin/core/display_text_reader.h"

namespace tessarel::clap {

namespace {

// Id is unsigned, so one comparison covers the whole range: with 71 parameters, 70 passes and 71
// does not.
bool isParamId(clap::Id id)
{
    return id < static_cast<clap::Id>(kNumParams);
}

} // namespace

// The list position doubles as the parameter id. The name is asked of the core at each call,
// because it can change while the plug-in runs.
bool ClapTessarel::paramInfo(uint32_t paramIndex, clap::ParamInfo& info) const
{
    checkMainThread("params.get_info");
    if (paramIndex >= static_cast<uint32_t>(kNumParams))
        return false;
    const auto index = static_cast<int32_t>(paramIndex);
    char name[kParameterTextSize] = {};
    core_.getParameterName(index, name);
    fillParamInfo(index, name, defaults_[index], info);
    return true;
}

bool ClapTessarel::paramValue(clap::Id id, double& value) const
{
    checkMainThread("params.get_value");
    if (!isParamId(id))
        return false;
    const auto index = static_cast<int32_t>(id);
    // The core holds normalised values; the host is given plain ones.
    value = plainValueOf(index, core_.getParameter(index));
    return true;
}

// Writes the whole text or nothing: a buffer that is too small gives false, never a cut text.
bool ClapTessarel::valueToText(clap::Id id, double value, char* buffer, uint32_t capacity) const
{
    checkMainThread("params.value_to_text");
    if (!isParamId(id) || buffer == nullptr || capacity == 0)
        return false;
    const auto index = static_cast<int32_t>(id);
    // The result is empty for a value that cannot be converted, and it must be tested before it is
    // dereferenced below.
    const auto normalised = normalisedOf(index, value);
    if (!normalised)
        return false;
    // The text of the value the effect would hold (a switch set to 0.5 is off).
    const float stored = *normalisedOf(index, plainValueOf(index, *normalised));
    char text[kParameterTextSize] = {};
    parameterDisplayText(index, stored, text);
    const std::size_t n = std::strlen(text);
    // The extra 1 is the terminating zero: a text of 5 characters needs a capacity of 6.
    if (n + 1 > capacity)
        return false;
    std::memcpy(buffer, text, n + 1);
    return true;
}

// Goes from text to normalised to plain, so the answer is on the scale that paramValue reports. On
// failure the caller's value is left as it was.
bool ClapTessarel::textToValue(clap::Id id, const char* text, double& value) const
{
    checkMainThread("params.text_to_value");
    if (!isParamId(id) || text == nullptr)
        return false;
    const auto index = static_cast<int32_t>(id);
    float normalised = 0.0f;
    if (!parseParameterValue(index, text, normalised))
        return false;
    value = plainValueOf(index, normalised);
    return true;
}

// Does the parameter work of a process call without audio: incoming events are applied first, then
// queued automation goes out. Either list may be null, and then its half is skipped.
void ClapTessarel::flush(const clap::InputEvents* in, const clap::OutputEvents* out)
{
    // The audio thread's call while active, the main thread's otherwise.
    if (active_)
        checkAudioThread("params.flush");
    else
        checkMainThread("params.flush");
    if (in != nullptr && in->size != nullptr && in->get != nullptr) {
        // Events are applied in list order, so of two changes to one parameter the later one is
        // applied last.
        const uint32_t count = in->size(in);
        for (uint32_t i = 0; i < count; ++i) {
            const clap::EventHeader* event = in->get(in, i);
            if (event != nullptr)
                applyParamEvent(*event);
        }
    }
    if (out != nullptr && out->tryPush != nullptr)
        sendQueuedAutomation(out);
}

} // namespace tessarel::clap
