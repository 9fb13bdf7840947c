#pragma once
// An offline VST 2.4 host for one plug-in instance, on the shared host layer
// (tools/vsthost: loading, creation, dispatch, texts, chunks). It answers
// the plug-in's callbacks, including a running or standing transport for
// audioMasterGetTime, and drives it only through the dispatcher and the
// AEffect entry points.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/vst/aeffect.h"
#include "tools/vsthost/effect.h"
#include "tools/vsthost/library.h"

namespace tessarel::render {

// The loaded library; shared by every instance created from it.
class PluginLibrary : public vsthost::Library {
public:
    // Throws RenderError when `path` is not a loadable VST 2.4 library.
    explicit PluginLibrary(const std::string& path);
};

// Musical time the host reports for the block about to be processed.
struct Transport {
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double startBeat = 0.0; // song position of the first sample, quarter notes
    bool playing = true;    // false: the same position in every block
};

class PluginInstance : private vsthost::HostCallbacks {
public:
    // Creates the effect; throws RenderError when the entry point answers
    // null or the record is not a VST 2.4 effect.
    explicit PluginInstance(std::shared_ptr<PluginLibrary> library);
    ~PluginInstance(); // switches processing off if on, then effClose
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    AEffect* effect() const { return effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return plugin_->dispatch(opcode, index, value, ptr, opt);
    }

    // Identity and names, read through the dispatcher.
    std::string effectName();
    std::string vendorString();
    std::string productString();
    int32_t vendorVersion();
    int32_t vstVersion();
    int32_t category();
    int32_t tailSize();
    bool pinProperties(bool output, int32_t index, VstPinProperties& pins);
    int32_t numParams() const { return effect_->numParams; }
    int32_t numPrograms() const { return effect_->numPrograms; }

    std::string parameterName(int32_t index);
    std::string parameterLabel(int32_t index);
    std::string parameterDisplay(int32_t index);
    float parameter(int32_t index) { return effect_->getParameter(effect_, index); }
    void setParameter(int32_t index, float value) { effect_->setParameter(effect_, index, value); }

    int32_t program() { return static_cast<int32_t>(dispatch(effGetProgram)); }
    void setProgram(int32_t index);
    std::string programName();
    void setProgramName(const std::string& name);
    // Name of program `index`; switches programs only when the plug-in
    // does not answer effGetProgramNameIndexed.
    std::string programNameIndexed(int32_t index);

    bool hasChunks() const { return (effect_->flags & effFlagsProgramChunks) != 0; }
    // A copy of the bank (program = false) or current-program chunk.
    std::vector<unsigned char> chunk(bool program);
    // Hands a chunk to the plug-in; false when it refuses it.
    bool setChunk(bool program, const std::vector<unsigned char>& data);

    // effSetSampleRate and effSetBlockSize, as a host does right after
    // opening a plug-in (some answer display texts by the sample rate).
    void configure(double sampleRate, int32_t maxBlock);
    // configure, effSetProcessPrecision, effMainsChanged(1), effStartProcess.
    void start(const Transport& transport, int32_t maxBlock, bool doublePrecision);
    // effStopProcess, effMainsChanged(0).
    void stop();

    // One block; `framesDone` is how many frames came before it, from
    // which the transport position of its first sample is computed.
    void process(float** inputs, float** outputs, int32_t frames, int64_t framesDone);
    void process(double** inputs, double** outputs, int32_t frames, int64_t framesDone);

    // What audioMasterGetTime answers for the block starting after
    // `framesDone` frames (exposed for tests).
    VstTimeInfo timeAt(int64_t framesDone) const;
    // How many times the plug-in asked for the time so far.
    int64_t timeRequests() const { return timeRequests_; }

    // The callback every instance gives its plug-in.
    static intptr_t VSTCALLBACK hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                             void* ptr, float opt)
    {
        return vsthost::Effect::callback(effect, opcode, index, value, ptr, opt);
    }

private:
    intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float opt) override;
    void setBlockTime(int64_t framesDone);

    std::unique_ptr<vsthost::Effect> plugin_;
    AEffect* effect_ = nullptr; // plugin_'s, never null once constructed
    Transport transport_;
    int32_t maxBlock_ = 512;
    bool running_ = false;
    bool firstBlock_ = true;
    VstTimeInfo time_{};
    int64_t timeRequests_ = 0;
    std::string directory_;
};

// Text of a four-character code, e.g. 'Tsrl'; non-printable bytes as '?'.
std::string fourCharText(int32_t code);

} // namespace tessarel::render
