// The processing operations: one block of audio through the gate engine.
#include "plugin/tessarel.h"

namespace tessarel {

namespace {

constexpr int32_t kTimeFilter = kVstPpqPosValid | kVstTempoValid; // 0x600

engine::HostTime hostTimeOf(const VstTimeInfo* info)
{
    engine::HostTime time;
    if (info != nullptr) {
        time.valid = true;
        time.tempo = info->tempo;
        time.ppqPos = info->ppqPos;
    }
    return time;
}

// Audio thread. `info` is the host's answer to this block's time request.
template <typename Sample>
void processBlock(engine::GateEngine& gateEngine, const VstTimeInfo* info, float sampleRate, Sample** inputs,
                  Sample** outputs, int32_t frames)
{
    gateEngine.process<Sample>(hostTimeOf(info), static_cast<double>(sampleRate), inputs, outputs, frames);
}

} // namespace

// Host thread that switches processing on.
void Tessarel::resume()
{
    engine.resume(static_cast<double>(getSampleRate()));
    wantEvents(1);
}

// Audio thread; the host may pass the same buffers as input and output.
void Tessarel::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    processBlock(engine, getTimeInfo(kTimeFilter), getSampleRate(), inputs, outputs, sampleFrames);
}

void Tessarel::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames)
{
    processBlock(engine, getTimeInfo(kTimeFilter), getSampleRate(), inputs, outputs, sampleFrames);
}

} // namespace tessarel
