// MIDI learn: control changes drive their bound parameters, learning binds
// the next controller moved to the armed parameter, and the bindings are
// kept in the per-user file.
#include <cstring>

#include "params/user_file.h"
#include "plugin/tessarel.h"

namespace tessarel {

namespace {

constexpr unsigned char kControlChange = 0xB0;
// 1/127 in single precision: 127 maps to exactly 1.0.
constexpr float kControllerScale = 0.007874016f;

bool isBound(int8_t entry)
{
    return entry >= kBoundBase && entry < kBoundBase + kNumParams;
}

} // namespace

int32_t Tessarel::processEvents(VstEvents* events)
{
    if (events == nullptr)
        return 1;
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const auto status = static_cast<unsigned char>(midi->midiData[0]);
        if ((status & 0xF0) != kControlChange)
            continue; // any channel
        const int controller = static_cast<unsigned char>(midi->midiData[1]) & 0x7F;
        const int value = static_cast<unsigned char>(midi->midiData[2]) & 0x7F;
        std::atomic<int8_t>& entry = midiLearnMap.entries[controller];

        // The exchange takes the armed target exactly once, also when the
        // editor arms a new one at the same moment.
        if (learnMode.load(std::memory_order_relaxed) == 1 && learnTarget.load(std::memory_order_relaxed) >= 0) {
            const int32_t target = learnTarget.exchange(-1, std::memory_order_relaxed);
            if (target >= 0 && target < kNumParams)
                entry.store(static_cast<int8_t>(kBoundBase + target), std::memory_order_relaxed);
        }

        const int8_t bound = entry.load(std::memory_order_relaxed);
        if (isBound(bound))
            setParameterAutomated(bound - kBoundBase, static_cast<float>(value) * kControllerScale);
    }
    return 1;
}

void Tessarel::setLearnMode(float buttonValue)
{
    const int32_t mode = buttonValue > 0.5f ? 1 : 0;
    learnMode.store(mode, std::memory_order_relaxed);
    if (mode == 0)
        transferUserFile(1);
}

int32_t Tessarel::transferUserFile(int32_t direction)
{
    UserFileImage image;
    unsigned char* const mapBytes = image.bytes + kPreservedBlockSize;
    if (direction == 0) {
        std::size_t length = 0;
        if (!readUserFile(image, length))
            return 0;
        // What a short file does not reach keeps its present value.
        const std::size_t blockBytes = length < kPreservedBlockSize ? length : kPreservedBlockSize;
        std::memcpy(preservedBlock, image.bytes, blockBytes);
        for (std::size_t c = 0; c + kPreservedBlockSize < length; ++c)
            midiLearnMap.entries[c].store(static_cast<int8_t>(mapBytes[c]), std::memory_order_relaxed);
        return 1;
    }
    if (direction == 1) {
        // One snapshot of the map, entry by entry: the audio thread may bind
        // a controller meanwhile, which then stays in this instance's map and
        // goes into the next write.
        std::memcpy(image.bytes, preservedBlock, kPreservedBlockSize);
        for (int c = 0; c < kNumControllers; ++c)
            mapBytes[c] = static_cast<unsigned char>(midiLearnMap.entries[c].load(std::memory_order_relaxed));
        return writeUserFile(image) ? 1 : 0;
    }
    return 0;
}

} // namespace tessarel
