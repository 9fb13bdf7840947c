/*
 * Sets up a fixed transport state, loads the plug-in and acts as its host until it is closed.
 * Callbacks arrive in answer(), which logs each one before the hook or the built-in replies deal
 * with it. A plug-in may call back while it is still being created, so timeInfo and versionAnswer
 * are set before plugin_ is.
 */
#include "tests/support/test_host.h"

namespace tessarel::testing {

std::string TestHost::defaultPluginPath()
{
    return TESSAREL_PLUGIN_PATH;
}

TestHost::TestHost(const std::string& path) : TestHost(2400, path) {}

TestHost::TestHost(intptr_t version, const std::string& path) : versionAnswer(version)
{
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
    // The base is private, so the conversion has to happen here; inside make_unique it would be
    // inaccessible.
    vsthost::HostCallbacks& callbacks = *this;
    plugin_ = std::make_unique<vsthost::Effect>(std::make_shared<vsthost::Library>(path), callbacks);
}

TestHost::~TestHost()
{
    if (loaded())
        dispatch(effMainsChanged, 0, 0);
    plugin_.reset(); // effClose while this host still answers
}

void TestHost::resume(float sampleRate, int32_t blockSize)
{
    timeInfo.sampleRate = sampleRate;
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
}

std::vector<HostCall> TestHost::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<HostCall> TestHost::callsOf(int32_t opcode) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCall> out;
    for (const HostCall& c : calls_) {
        if (c.opcode == opcode)
            out.push_back(c);
    }
    return out;
}

void TestHost::clearCalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

intptr_t TestHost::answer(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    const HostCall call{opcode, index, value, opt};
    {
        // Released before the hook runs: the mutex is not recursive, so a hook that reads calls()
        // would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }
    intptr_t result = 0;
    // A hook that returns true without writing an answer gives 0; after false, whatever it wrote
    // is dropped.
    if (hook && hook(call, ptr, &result))
        return result;
    switch (opcode) {
    case audioMasterVersion:
        return versionAnswer;
    case audioMasterGetTime:
        return answerTime ? reinterpret_cast<intptr_t>(&timeInfo) : 0;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(timeInfo.sampleRate);
    case audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}

} // namespace tessarel::testing
