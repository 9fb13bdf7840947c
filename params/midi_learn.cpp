// Placeholder until MIDI learn lands.
#include "plugin/tessarel.h"

namespace tessarel {

int32_t Tessarel::processEvents(VstEvents* events)
{
    return 1;
}

void Tessarel::setLearnMode(float buttonValue)
{
    learnMode.store(buttonValue > 0.5f ? 1 : 0, std::memory_order_relaxed);
}

int32_t Tessarel::transferUserFile(int32_t direction)
{
    return 0;
}

} // namespace tessarel
