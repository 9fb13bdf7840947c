/*
 * Bridges the host's C calls to a C++ effect object and the object's requests back to the host.
 * The constructor fills the AEffect record with static thunks and a pointer to the object; each
 * call the host makes through the record recovers that object and runs one of its virtual methods.
 * Opcodes enter AudioEffectX::dispatcher first when the object derives from it, and those it does
 * not handle fall to AudioEffect::dispatcher. In the other direction the wrappers go through
 * callHost, which passes the same record so that the host can tell which instance is asking.
 */
#include "plugin/vst/audio_effect.h"

#include <climits>

namespace {

// The cast is valid because the constructor stored an AudioEffect pointer in object. Storing a
// subclass pointer there instead could give a wrong address when the subclass has several bases.
AudioEffect* effectOf(AEffect* e)
{
    return e != nullptr ? static_cast<AudioEffect*>(e->object) : nullptr;
}

// No exception crosses into the host, whose code may have no unwind
// information for it: a call that fails that way answers 0 (nothing done).
intptr_t VSTCALLBACK dispatchThunk(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt) noexcept
{
    AudioEffect* effect = effectOf(e);
    if (effect == nullptr)
        return 0;
    try {
        // Closing is handled here and never reaches dispatcher, since no member function should
        // still be running on the object when it is deleted. close() comes first, while the
        // subclass part still exists and its override can run. If close() throws, the delete is
        // skipped and the host gets 0.
        if (opcode == effClose) {
            // The host must not use the record again; nothing of the object
            // may be touched after the delete.
            effect->close();
            delete effect;
            return 1;
        }
        return effect->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void VSTCALLBACK processThunk(AEffect*, float**, float**, int32_t) noexcept
{
    // The old accumulating entry point is not offered.
}

// An exception ends the block early: the output buffers keep whatever was written up to then, and
// the host is not told, as the call has no result.
void VSTCALLBACK processReplacingThunk(AEffect* e, float** inputs, float** outputs, int32_t frames) noexcept
{
    try {
        if (AudioEffect* effect = effectOf(e))
            effect->processReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

void VSTCALLBACK processDoubleReplacingThunk(AEffect* e, double** inputs, double** outputs, int32_t frames) noexcept
{
    try {
        if (AudioEffect* effect = effectOf(e))
            effect->processDoubleReplacing(inputs, outputs, frames);
    } catch (...) {
    }
}

void VSTCALLBACK setParameterThunk(AEffect* e, int32_t index, float value) noexcept
{
    try {
        if (AudioEffect* effect = effectOf(e))
            effect->setParameter(index, value);
    } catch (...) {
    }
}

float VSTCALLBACK getParameterThunk(AEffect* e, int32_t index) noexcept
{
    try {
        AudioEffect* effect = effectOf(e);
        return effect != nullptr ? effect->getParameter(index) : 0.0f;
    } catch (...) {
        return 0.0f;
    }
}

} // namespace

// The program and parameter counts are held twice: the host reads those in cEffect, while
// dispatcher checks program numbers against the member. Both must stay equal. The id, channel
// counts and flags set here are defaults that a subclass replaces through the setters.
AudioEffect::AudioEffect(audioMasterCallback host, int32_t programs, int32_t params)
    : audioMaster(host), numPrograms(programs), numParams(params)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchThunk;
    cEffect.process = processThunk;
    cEffect.setParameter = setParameterThunk;
    cEffect.getParameter = getParameterThunk;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode("NoEf");
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingThunk;
    // Filled in for all effects, but the flags announce only single precision until a subclass
    // calls canDoubleReplacing.
    cEffect.processDoubleReplacing = processDoubleReplacingThunk;
}

// Runs after the subclass's own members are destroyed, so an editor's destructor must not call
// back into the subclass.
AudioEffect::~AudioEffect()
{
    delete editor;
    editor = nullptr;
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

// Hands ownership to the effect, whose destructor deletes the editor. Passing null also withdraws
// the editor flag, so the host sees an effect without a window.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

// Without a host callback the answer is 0, which the wrappers turn into false, a null time pointer
// or, for the version, 1.
intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

int32_t AudioEffect::getMasterVersion()
{
    const intptr_t version = callHost(audioMasterVersion);
    return version != 0 ? static_cast<int32_t>(version) : 1;
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffect::sizeWindow(int32_t width, int32_t height)
{
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffect::beginEdit(int32_t index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffect::endEdit(int32_t index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effSetProgram:
        // The range is tested before narrowing to 32 bits. With 16 programs, 0 to 15 pass and 16
        // is ignored; on a 64-bit host 4294967296 is ignored too, where narrowing first would have
        // turned it into program 0.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<int32_t>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr != nullptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr != nullptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr != nullptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    // Any nonzero value switches on. Tessarel's resume() reads the stored sample rate and calls
    // the host back through wantEvents, so a rate must be set before this to count, and the host
    // is re-entered during the call.
    case effMainsChanged:
        if (value != 0)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        if (editor == nullptr || ptr == nullptr)
            return 0;
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effIdentify:
        return fourCharCode("NvEf");
    case effGetChunk:
        if (ptr == nullptr)
            return 0;
        // A nonzero index asks for a single preset rather than the whole bank.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        // A size that does not fit 32 bits is no chunk size this effect takes.
        if (value < 0 || value > INT32_MAX)
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        return 0;
    }
}

// The host returns the address as an integer, so 0 becomes null and callers must check for it. The
// filter is only a request: blockTime still tests the flags before it reads the time signature.
VstTimeInfo* AudioEffectX::getTimeInfo(int32_t filter)
{
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::wantEvents(int32_t filter)
{
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay, 0, 0) != 0;
}

intptr_t AudioEffectX::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effProcessEvents:
        return ptr != nullptr ? processEvents(static_cast<VstEvents*>(ptr)) : 1;
    case effCanBeAutomated:
        return 1;
    case effGetProgramNameIndexed:
        if (ptr == nullptr)
            return 0;
        // The roles are crossed here: value carries the category and index the program.
        return getProgramNameIndexed(static_cast<int32_t>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effCopyProgram:
        return 0;
    case effGetInputProperties:
        if (ptr == nullptr)
            return 0;
        return getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        if (ptr == nullptr)
            return 0;
        return getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effGetEffectName:
        return ptr != nullptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString:
        return ptr != nullptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString:
        return ptr != nullptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        // By the VST convention -1 means "cannot" and 0 "don't know", so a missing question gets a
        // firm no.
        if (ptr == nullptr)
            return -1;
        return canDo(static_cast<char*>(ptr));
    case effGetTailSize:
        return getGetTailSize();
    case effGetVstVersion:
        return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp: {
        if (editor == nullptr)
            return 0;
        // The modifiers arrive as a float; anything but a small whole number is none.
        const unsigned char modifiers = opt >= 0.0f && opt < 256.0f ? static_cast<unsigned char>(opt) : 0;
        // The range test on opt comes before its cast because converting an out-of-range float is
        // undefined: 2.0 gives 2, while 300.0, -1.0 and NaN give 0. index carries the character
        // and value the virtual key, cut to its low 8 bits.
        VstKeyCode key{index, static_cast<unsigned char>(value), modifiers};
        const bool handled = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return handled ? 1 : 0;
    }
    case effSetEditKnobMode:
        return editor != nullptr && editor->setKnobMode(static_cast<int32_t>(value)) ? 1 : 0;
    case effGetCurrentMidiProgram:
        return -1;
    case effSetTotalSampleToProcess:
        return value;
    default:
        // The qualified name calls the base version directly; a plain dispatcher call would be
        // virtual and recurse without end.
        return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}
