// The controller's side: parameter descriptions, values and texts, the
// editor and its edits, the MIDI mapping to the proxies, and what the host
// is told of changes.
//
// Effect parameters and Bypass reach the sound through process() while the
// component is active; the controller's setParamNormalized then only tells
// the component what the host shows (applying it too would let a late call
// undo a newer point). While inactive it sets the value itself.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/tessarel_editor.h"
#include "params/parameter_table.h"
#include "plugin/core/display_text_reader.h"
#include "plugin/core/plain_values.h"
#include "plugin/vst3/component.h"
#include "plugin/vst3/editor_view.h"
#include "plugin/vst3/text_copy.h"

namespace tessarel::vst3 {

namespace {

constexpr std::size_t kString128 = 128;

// NaN reads as 0; the rest is clamped to 0..1.
double clampedUnit(double v)
{
    return !(v > 0.0) ? 0.0 : (v > 1.0 ? 1.0 : v);
}

float effectValueOf(double normalised)
{
    return static_cast<float>(clampedUnit(normalised));
}

bool isOn(double normalised)
{
    return normalised > 0.5;
}

// A whole number 0..limit written in decimal, blanks around it allowed.
bool parseWholeNumber(const char* text, long limit, long& number)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    while (*end == ' ')
        ++end;
    if (*end != '\0' || n < 0 || n > limit)
        return false;
    number = n;
    return true;
}

} // namespace

tresult Component::getParameterInfo(int32_t paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= kParameterCount)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = idAt(paramIndex);
    info.unitId = kRootUnitId;
    char text[64] = {};
    switch (kindOf(info.id)) {
    case ParamKind::effect: {
        const int32_t index = paramIndex;
        const ParamRange range = paramRange(index);
        core_.getParameterName(index, text);
        copyText(info.title, kString128, text);
        copyText(info.shortTitle, kString128, text);
        char label[kParameterTextSize] = {};
        core_.getParameterLabel(index, label);
        copyText(info.units, kString128, label);
        info.stepCount = range.stepped ? static_cast<int32_t>(range.max) : 0;
        info.defaultNormalizedValue = defaults_[index];
        info.flags = ParameterInfo::kCanAutomate;
        if (parameterInfo(index).choiceNames != nullptr)
            info.flags |= ParameterInfo::kIsList;
        break;
    }
    case ParamKind::bypass:
        copyText(info.title, kString128, "Bypass");
        copyText(info.shortTitle, kString128, "Bypass");
        info.stepCount = 1;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
        break;
    case ParamKind::programChange:
        copyText(info.title, kString128, "Program");
        copyText(info.shortTitle, kString128, "Program");
        info.stepCount = kProgramSteps;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
        break;
    case ParamKind::proxy:
        std::snprintf(text, sizeof text, "MIDI CC %u", static_cast<unsigned>(info.id - kFirstProxyId));
        copyText(info.title, kString128, text);
        copyText(info.shortTitle, kString128, text);
        info.stepCount = 127;
        info.flags = ParameterInfo::kIsHidden;
        break;
    case ParamKind::unknown:
        return kInvalidArgument;
    }
    return kResultOk;
}

tresult Component::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string)
{
    if (string == nullptr)
        return kInvalidArgument;
    char text[64] = {};
    switch (kindOf(id)) {
    case ParamKind::effect: {
        // The text of the value the effect would hold (a switch set to 0.5
        // is off).
        const auto index = static_cast<int32_t>(id);
        const float stored = *normalisedOf(index, plainValueOf(index, effectValueOf(valueNormalized)));
        parameterDisplayText(index, stored, text);
        break;
    }
    case ParamKind::bypass:
        copyText(text, sizeof text, isOn(valueNormalized) ? "On" : "Off");
        break;
    case ParamKind::programChange:
        core_.getProgramNameIndexed(programOfValue(valueNormalized), text);
        break;
    case ParamKind::proxy:
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(controllerValueOf(valueNormalized)));
        break;
    case ParamKind::unknown:
        return kInvalidArgument;
    }
    copyText(string, kString128, text);
    return kResultOk;
}

tresult Component::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized)
{
    char text[kString128];
    if (!asciiOf(string, text, sizeof text))
        return kInvalidArgument;
    long number = 0;
    switch (kindOf(id)) {
    case ParamKind::effect: {
        float value = 0.0f;
        if (!parseParameterValue(static_cast<int32_t>(id), text, value))
            return kResultFalse;
        valueNormalized = value;
        return kResultOk;
    }
    case ParamKind::bypass:
        if (std::strcmp(text, "On") == 0 || std::strcmp(text, "1") == 0)
            valueNormalized = 1.0;
        else if (std::strcmp(text, "Off") == 0 || std::strcmp(text, "0") == 0)
            valueNormalized = 0.0;
        else
            return kResultFalse;
        return kResultOk;
    case ParamKind::programChange:
        for (int32_t p = 0; p < kNumPrograms; ++p) {
            char name[kNameSize] = {};
            if (core_.getProgramNameIndexed(p, name) && std::strcmp(name, text) == 0) {
                valueNormalized = valueOfProgram(p);
                return kResultOk;
            }
        }
        return kResultFalse;
    case ParamKind::proxy:
        if (!parseWholeNumber(text, 127, number))
            return kResultFalse;
        valueNormalized = static_cast<double>(number) / 127.0;
        return kResultOk;
    case ParamKind::unknown:
        break;
    }
    return kInvalidArgument;
}

ParamValue Component::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    switch (kindOf(id)) {
    case ParamKind::effect:
        return plainValueOf(static_cast<int32_t>(id), effectValueOf(valueNormalized));
    case ParamKind::bypass:
        return isOn(valueNormalized) ? 1.0 : 0.0;
    case ParamKind::programChange:
        return programOfValue(valueNormalized);
    case ParamKind::proxy:
        return controllerValueOf(valueNormalized);
    case ParamKind::unknown:
        break;
    }
    return 0.0;
}

ParamValue Component::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    if (std::isnan(plainValue))
        return 0.0;
    switch (kindOf(id)) {
    case ParamKind::effect:
        return *normalisedOf(static_cast<int32_t>(id), plainValue);
    case ParamKind::bypass:
        return plainValue > 0.5 ? 1.0 : 0.0;
    case ParamKind::programChange:
        return valueOfProgram(programOfValue(plainValue / kProgramSteps));
    case ParamKind::proxy:
        return static_cast<double>(controllerValueOf(plainValue / 127.0)) / 127.0;
    case ParamKind::unknown:
        break;
    }
    return 0.0;
}

ParamValue Component::getParamNormalized(ParamID id)
{
    catchUp();
    switch (kindOf(id)) {
    case ParamKind::effect:
        return core_.getParameter(static_cast<int32_t>(id));
    case ParamKind::bypass:
        return bypass_.load(std::memory_order_relaxed) ? 1.0 : 0.0;
    case ParamKind::programChange:
        return valueOfProgram(core_.getProgram());
    case ParamKind::proxy:
        return proxyValues_[id - kFirstProxyId].load(std::memory_order_relaxed);
    case ParamKind::unknown:
        break;
    }
    return 0.0;
}

tresult Component::setParamNormalized(ParamID id, ParamValue value)
{
    if (std::isnan(value))
        return kInvalidArgument;
    if (kindOf(id) != ParamKind::programChange)
        catchUp();
    switch (kindOf(id)) {
    case ParamKind::effect:
        if (!active_)
            core_.setParameter(static_cast<int32_t>(id), effectValueOf(value));
        reportPendingNames();
        return kResultOk;
    case ParamKind::bypass:
        if (!active_)
            bypass_.store(isOn(value), std::memory_order_relaxed);
        return kResultOk;
    case ParamKind::programChange: {
        checkUiThread("setParamNormalized (program)");
        // Program n exactly as VST 2.4's setProgram(n); the host's own
        // choice replaces one a point in process() asked for.
        requestedProgram_.store(-1, std::memory_order_relaxed);
        // Hosts hold locks around this call that their restartComponent
        // takes again (Ardour 7 waits forever): the host learns of the new
        // values and titles once this call has returned.
        inProgramChange_ = true;
        core_.setProgram(programOfValue(value));
        inProgramChange_ = false;
        restartsOwed_ |= kParamValuesChanged;
        return kResultOk;
    }
    case ParamKind::proxy:
        return kResultOk; // the host's own record of its controller
    case ParamKind::unknown:
        break;
    }
    return kInvalidArgument;
}

tresult Component::setComponentHandler(IComponentHandler* handler)
{
    checkUiThread("setComponentHandler");
    if (handler == handler_)
        return kResultOk;
    if (handler != nullptr)
        handler->addRef();
    if (unitHandler_ != nullptr)
        unitHandler_->release();
    unitHandler_ = nullptr;
    if (handler_ != nullptr)
        handler_->release();
    handler_ = handler;
    void* unitHandler = nullptr;
    if (handler_ != nullptr && handler_->queryInterface(IUnitHandler::kIid, &unitHandler) == kResultOk)
        unitHandler_ = static_cast<IUnitHandler*>(unitHandler);
    return kResultOk;
}

IPlugView* Component::createView(FIDString name)
{
    checkUiThread("createView");
    if (name == nullptr || std::strcmp(name, kEditorViewName) != 0)
        return nullptr;
    try {
        if (editor_ == nullptr) {
            editor_ = std::make_unique<TessarelEditor>(*this);
            mirror_.store(editor_.get(), std::memory_order_release);
        }
        catchUp();
        return createEditorView(static_cast<IEditController*>(this), *editor_, this);
    } catch (...) {
        return nullptr;
    }
}

// --- IMidiMapping ---------------------------------------------------------------

tresult Component::getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t midiControllerNumber,
                                               ParamID& id)
{
    // Every control change on every channel of the event input; the effect
    // learns controllers by number, whatever the channel. VST3 hosts hand
    // effects controllers only this way (Ardour maps them; Live reportedly
    // sends effects none).
    if (busIndex != 0 || channel < 0 || channel > 15 || midiControllerNumber < 0 ||
        midiControllerNumber >= kProxyCount)
        return kResultFalse;
    id = proxyIdOf(midiControllerNumber);
    return kResultTrue;
}

// --- The editor -----------------------------------------------------------------

float Component::getParameter(int32_t index)
{
    return core_.getParameter(index);
}

void Component::setParameterAutomated(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    core_.setParameter(index, value);
    if (handler_ != nullptr)
        handler_->performEdit(static_cast<ParamID>(index), core_.getParameter(index));
    reportPendingNames();
}

void Component::setParameter(int32_t index, float value)
{
    core_.setParameter(index, value);
}

void Component::beginEdit(int32_t index)
{
    if (isParameterIndex(index) && handler_ != nullptr)
        handler_->beginEdit(static_cast<ParamID>(index));
}

void Component::endEdit(int32_t index)
{
    if (isParameterIndex(index) && handler_ != nullptr)
        handler_->endEdit(static_cast<ParamID>(index));
}

void Component::setLearnTarget(int32_t index)
{
    core_.setLearnTarget(index);
}

void Component::setLearnMode(bool on)
{
    core_.setLearnMode(on);
}

void Component::getProgramName(char* name)
{
    core_.getProgramName(name);
}

void Component::parameterChanged(int32_t index, float value)
{
    if (TessarelEditor* editor = mirror_.load(std::memory_order_acquire))
        editor->setParameter(index, value);
}

// --- What the host is told --------------------------------------------------------

void Component::parameterNamesChanged()
{
    namesPending_.store(true, std::memory_order_release);
    // Told at once on the user-interface thread; a change on the audio
    // thread at the controller's next call from the host.
    if (initialised_ && onUiThread())
        reportPendingNames();
}

void Component::reportPendingNames()
{
    if (!onUiThread() || !namesPending_.exchange(false, std::memory_order_acq_rel))
        return;
    // The effect reports every Link write; the titles change only when
    // Link differs from what the host last read.
    const bool linked = core_.getParameter(kParamLink) > 0.5f;
    if (linked == hostKnowsLinked_)
        return;
    hostKnowsLinked_ = linked;
    restart(kParamTitlesChanged);
}

void Component::restart(int32_t flags)
{
    if (handler_ == nullptr || !onUiThread())
        return;
    if (tellingHost_ || inProgramChange_) {
        restartsOwed_ |= flags; // told at the host's next call
        return;
    }
    tellingHost_ = true;
    handler_->restartComponent(flags);
    tellingHost_ = false;
}

void Component::catchUp()
{
    if (!initialised_ || !onUiThread() || tellingHost_)
        return;
    const int32_t program = requestedProgram_.exchange(-1, std::memory_order_acq_rel);
    if (program >= 0 && program != core_.getProgram()) {
        core_.setProgram(program);
        restartsOwed_ |= kParamValuesChanged;
    }
    reportPendingNames(); // a Link change on the audio thread
    const int32_t owed = restartsOwed_;
    restartsOwed_ = 0;
    if (owed != 0)
        restart(owed);
}

} // namespace tessarel::vst3
