#pragma once
// A small VST 2.4 host for tests: loads the built plug-in library with dlopen
// (LoadLibrary on Windows), creates the effect through VSTPluginMain and
// drives it through the dispatcher and entry points, exactly as a host does
// (the loading and dispatching are tools/vsthost's, which tessarel-render
// uses too). It records every callback the plug-in makes and answers
// audioMasterGetTime from `timeInfo`.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/vst/aeffect.h"
#include "tools/vsthost/effect.h"

namespace tessarel::testing {

struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    float opt;
};

class TestHost : private vsthost::HostCallbacks {
public:
    // Loads the plug-in at `path` (default: the one this build made).
    // Throws vsthost::LoadError (a std::runtime_error) when `path` is no
    // VST 2.4 plug-in; loaded() is false when the plug-in declines the host.
    explicit TestHost(const std::string& path = defaultPluginPath());
    // Loads the plug-in with a host that answers `version` to audioMasterVersion.
    explicit TestHost(intptr_t version, const std::string& path = defaultPluginPath());
    ~TestHost(); // effMainsChanged(0), effClose, then unloads the library
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    static std::string defaultPluginPath();

    AEffect* effect() const { return plugin_->effect(); }
    bool loaded() const { return effect() != nullptr; }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f)
    {
        return plugin_->dispatch(opcode, index, value, ptr, opt);
    }

    // effSetSampleRate, effSetBlockSize, effMainsChanged(1).
    void resume(float sampleRate = 44100.0f, int32_t blockSize = 512);

    void setParameter(int32_t index, float value) { effect()->setParameter(effect(), index, value); }
    float getParameter(int32_t index) { return effect()->getParameter(effect(), index); }
    std::string parameterName(int32_t index) { return plugin_->text(effGetParamName, index); }
    std::string parameterLabel(int32_t index) { return plugin_->text(effGetParamLabel, index); }
    std::string parameterDisplay(int32_t index) { return plugin_->text(effGetParamDisplay, index); }
    std::string programName() { return plugin_->text(effGetProgramName); }
    int32_t program() { return static_cast<int32_t>(dispatch(effGetProgram)); }
    void setProgram(int32_t program) { dispatch(effSetProgram, 0, program); }

    // Processes stereo buffers (two channel pointers each).
    void process(float** inputs, float** outputs, int32_t frames)
    {
        effect()->processReplacing(effect(), inputs, outputs, frames);
    }
    void processDouble(double** inputs, double** outputs, int32_t frames)
    {
        effect()->processDoubleReplacing(effect(), inputs, outputs, frames);
    }

    // Host state the plug-in sees.
    VstTimeInfo timeInfo{};
    bool answerTime = true; // false: audioMasterGetTime answers null
    intptr_t versionAnswer = 2400;
    // Optional hook consulted first for every callback; return true to use *answer.
    std::function<bool(const HostCall&, void* ptr, intptr_t* answer)> hook;

    // Calls the plug-in made, in order (thread-safe to read after processing).
    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsOf(int32_t opcode) const;
    void clearCalls();

private:
    intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                    float opt) override;

    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::unique_ptr<vsthost::Effect> plugin_;
};

} // namespace tessarel::testing
