#pragma once
// Effect base classes over the VST 2.4 binary interface: AudioEffect holds the
// AEffect record, the host callback and the basic state; AudioEffectX adds the
// 2.x operations. Subclasses override the virtual operations; every operation
// not overridden keeps the default answer given here.
#include <atomic>
#include <cstdint>

#include "plugin/vst/aeff_editor.h"
#include "plugin/vst/aeffect.h"

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect(); // deletes the editor, if any

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }

    // Dispatcher: host's user-interface thread (effProcessEvents: audio thread).
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate.store(rate, std::memory_order_relaxed); }
    virtual void setBlockSize(int32_t size) { blockSize.store(size, std::memory_order_relaxed); }
    float getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    int32_t getBlockSize() const { return blockSize.load(std::memory_order_relaxed); }

    // Audio thread.
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {}
    virtual void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) {}

    // Any thread.
    virtual void setParameter(int32_t index, float value) {}
    virtual float getParameter(int32_t index) { return 0.0f; }
    // Changes the parameter, then tells the host (audioMasterAutomate) with the
    // caller's value.
    virtual void setParameterAutomated(int32_t index, float value);

    virtual int32_t getProgram() { return curProgram.load(std::memory_order_relaxed); }
    virtual void setProgram(int32_t program) {}
    virtual void setProgramName(char* name) {}
    virtual void getProgramName(char* name) {}
    virtual void getParameterLabel(int32_t index, char* label) {}
    virtual void getParameterDisplay(int32_t index, char* text) {}
    virtual void getParameterName(int32_t index, char* text) {}
    virtual int32_t getChunk(void** data, bool isPreset) { return 0; }
    virtual int32_t setChunk(void* data, int32_t byteSize, bool isPreset) { return 0; }

    // Editor registration (the editor's constructor calls setEditor).
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    // Gesture notifications from the editor, passed to the host.
    virtual bool beginEdit(int32_t index);
    virtual bool endEdit(int32_t index);
    // Asks the host to resize the editor's window (audioMasterSizeWindow);
    // true when it did. User-interface thread.
    bool sizeWindow(int32_t width, int32_t height);

    virtual int32_t getMasterVersion();

    // Identity set-up, used by constructors.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t n) { cEffect.numInputs = n; }
    void setNumOutputs(int32_t n) { cEffect.numOutputs = n; }
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    void noSoundInStop(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

protected:
    void setFlag(int32_t flag, bool state);
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    std::atomic<float> sampleRate{44100.0f};
    std::atomic<int32_t> blockSize{1024};
    int32_t numPrograms;
    int32_t numParams;
    std::atomic<int32_t> curProgram{0};
    AEffect cEffect{};
};

class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;

    virtual bool getProgramNameIndexed(int32_t category, int32_t index, char* text) { return false; }
    virtual bool getInputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual bool getOutputProperties(int32_t index, VstPinProperties* properties) { return false; }
    virtual int32_t processEvents(VstEvents* events) { return 0; }
    virtual bool getEffectName(char* name) { return false; }
    virtual bool getVendorString(char* text) { return false; }
    virtual bool getProductString(char* text) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) { return 0; }
    virtual int32_t canDo(char* text) { return 0; }
    virtual int32_t getPlugCategory() { return kPlugCategUnknown; }
    virtual int32_t getVstVersion() { return 2400; }
    virtual int32_t getGetTailSize() { return 0; }

    // Host callbacks.
    // The host's time information with at least the fields named in filter
    // valid, or null when the host gives none. Audio thread, once per block.
    VstTimeInfo* getTimeInfo(int32_t filter);
    // Asks the host to deliver MIDI events to processEvents.
    bool wantEvents(int32_t filter = 1);
    // Asks the host to read the program and parameter displays again.
    bool updateDisplay();
};
