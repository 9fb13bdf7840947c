// Placeholder until the engine lands: the effect passes audio through.
#include <cstring>

#include "plugin/tessarel.h"

namespace tessarel {

void Tessarel::resume()
{
    engine.resume(static_cast<double>(getSampleRate()));
    wantEvents(1);
}

void Tessarel::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    for (int c = 0; c < 2 && sampleFrames > 0; ++c)
        std::memmove(outputs[c], inputs[c], sizeof(float) * static_cast<std::size_t>(sampleFrames));
}

void Tessarel::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames)
{
    for (int c = 0; c < 2 && sampleFrames > 0; ++c)
        std::memmove(outputs[c], inputs[c], sizeof(double) * static_cast<std::size_t>(sampleFrames));
}

} // namespace tessarel
