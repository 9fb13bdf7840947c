// Construction, identity and capabilities of the effect.
#include "plugin/tessarel.h"

#include <cstring>
#include <new>

#include "editor/tessarel_editor.h"

namespace tessarel::vst2 {

namespace {

// vendorSpecific takes `opt` as a wheel movement only when index and value both match this pair.
constexpr int32_t kWheelIndex = fourCharCode("stCA");
constexpr int32_t kWheelValue = fourCharCode("Whee");
// The host's scale for the editor, in opt (sent by some hosts before the
// editor opens).
constexpr int32_t kScaleIndex = fourCharCode("PreS");
constexpr int32_t kScaleValue = fourCharCode("AeCs");

// Copies at most capacity - 1 characters and ends the text: with a capacity of 8, a name of ten
// letters keeps its first seven. strncpy fills the rest with zeros, so `dst` must have room for
// the whole capacity even when the text is short. A capacity of 0 would wrap around.
void writeText(char* dst, const char* src, std::size_t capacity)
{
    std::strncpy(dst, src, capacity - 1);
    dst[capacity - 1] = '\0';
}

bool writePin(VstPinProperties* properties, int32_t index, const char* const labels[2],
              const char* const shortLabels[2])
{
    // The index also selects from the two-element label arrays, so it is checked before they are
    // read.
    if (index < 0 || index > 1 || properties == nullptr)
        return false;
    writeText(properties->label, labels[index], sizeof properties->label);
    writeText(properties->shortLabel, shortLabels[index], sizeof properties->shortLabel);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

} // namespace

Tessarel::Tessarel(audioMasterCallback host) : AudioEffectX(host, kNumPrograms, kNumParams)
{
    // Has the host save and load through getChunk and setChunk instead of single parameter values.
    programsAreChunks();
    noSoundInStop();
    canDoubleReplacing();
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(kUniqueId);

    // Last: the editor registers itself (the effect then reports one). Without
    // memory for it the effect works on without a window.
    new (std::nothrow) TessarelEditor(editController, this);
    // Works with or without an editor, since EditorLink looks at the `editor` pointer at each
    // change.
    core.setParameterObserver(&editorLink);
}

Tessarel::~Tessarel()
{
    // Delete the editor while the effect is still whole: a host may delete
    // the effect with the window open, and the editor closes it first.
    core.setParameterObserver(nullptr);
    // The observer is taken away first, so a change in the core cannot reach an editor that is
    // being destroyed. The pointer is then cleared so that nothing running later in the
    // destruction finds a dangling one.
    delete editor;
    editor = nullptr;
}

void Tessarel::HostLink::parameterAutomated(int32_t index, float value)
{
    // The index travels in the callback's index argument and the new value in its float argument;
    // value and pointer are unused by this opcode.
    effect.callHost(audioMasterAutomate, index, 0, nullptr, value);
}

// Called by the core for changes it has accepted, whichever way they came in, so the editor's
// controls follow host automation too.
void Tessarel::EditorLink::parameterChanged(int32_t index, float value)
{
    if (effect.editor != nullptr)
        effect.editor->setParameter(index, value);
}

int32_t Tessarel::transferUserFile(int32_t direction)
{
    // Refused here because the conditional below would take every number other than 0 as a write,
    // and so overwrite the user's file.
    if (direction != 0 && direction != 1)
        return 0;
    return core.transferUserFile(direction == 0 ? EffectCore::UserFileTransfer::read
                                                : EffectCore::UserFileTransfer::write)
               ? 1
               : 0;
}

void Tessarel::setParameter(int32_t index, float value)
{
    // The editor is not updated here: the core reports the change to its observer, EditorLink,
    // which moves the control.
    core.setParameter(index, value);
}

float Tessarel::getParameter(int32_t index)
{
    return core.getParameter(index);
}

int32_t Tessarel::getProgram()
{
    return core.getProgram();
}

void Tessarel::setProgram(int32_t program)
{
    core.setProgram(program);
}

void Tessarel::setProgramName(char* name)
{
    core.setProgramName(name);
}

void Tessarel::getProgramName(char* name)
{
    core.getProgramName(name);
}

void Tessarel::getParameterLabel(int32_t index, char* label)
{
    core.getParameterLabel(index, label);
}

void Tessarel::getParameterDisplay(int32_t index, char* text)
{
    core.getParameterDisplay(index, text);
}

void Tessarel::getParameterName(int32_t index, char* text)
{
    core.getParameterName(index, text);
}

int32_t Tessarel::getChunk(void** data, bool isPreset)
{
    return core.getChunk(data, isPreset);
}

int32_t Tessarel::setChunk(void* data, int32_t byteSize, bool isPreset)
{
    return core.setChunk(data, byteSize, isPreset);
}

bool Tessarel::getProgramNameIndexed(int32_t category, int32_t index, char* text)
{
    // The category is ignored, so the same index gives the same name in each category.
    return core.getProgramNameIndexed(index, text);
}

bool Tessarel::getInputProperties(int32_t index, VstPinProperties* properties)
{
    static const char* const labels[2] = {"Left input", "Right input"};
    static const char* const shortLabels[2] = {"L in", "R in"};
    return writePin(properties, index, labels, shortLabels);
}

bool Tessarel::getOutputProperties(int32_t index, VstPinProperties* properties)
{
    static const char* const labels[2] = {"Left output", "Right output"};
    static const char* const shortLabels[2] = {"L out", "R out"};
    return writePin(properties, index, labels, shortLabels);
}

bool Tessarel::getEffectName(char* name)
{
    writeText(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool Tessarel::getVendorString(char* text)
{
    writeText(text, kVendorName, kVstMaxVendorStrLen);
    return true;
}

bool Tessarel::getProductString(char* text)
{
    writeText(text, kEffectName, kVstMaxProductStrLen);
    return true;
}

int32_t Tessarel::getVendorVersion()
{
    return kVendorVersion;
}

int32_t Tessarel::getPlugCategory()
{
    return kPlugCategEffect;
}

// The comparison is exact and case-sensitive. In VST 2.4 an answer of 1 means yes, -1 a definite
// no and 0 "don't know", so a text outside the list is denied outright.
int32_t Tessarel::canDo(char* text)
{
    static const char* const capabilities[] = {"receiveVstTimeInfo", "receiveVstEvents", "receiveVstMidiEvent",
                                               "plugAsChannelInsert", "2in2out"};
    for (const char* capability : capabilities) {
        if (std::strcmp(text, capability) == 0)
            return 1;
    }
    return -1;
}

// Tries the two messages the plug-in understands, wheel and editor scale, and hands everything
// else to the host. A wheel message is answered here even when no editor exists or the editor does
// not use it; the answer is then 0.
intptr_t Tessarel::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    if (index == kWheelIndex && value == kWheelValue)
        return editor != nullptr && editor->onWheel(opt) ? 1 : 0;
    if (index == kScaleIndex && value == kScaleValue) {
        // The cast gives null both for a missing editor and for one of another class, so one test
        // covers both.
        auto* window = dynamic_cast<AEffGUIEditor*>(editor);
        if (window == nullptr)
            return 0;
        window->setHostScale(opt);
        return 1;
    }
    // All four arguments go on unchanged, and the host's answer becomes the result.
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

} // namespace tessarel::vst2
