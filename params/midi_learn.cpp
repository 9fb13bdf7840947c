// MIDI learn: control changes drive their bound parameters, learning binds
// the next controller moved to the armed parameter, and the bindings are
// kept in the per-user file.
#include "params/midi_learn.h"

#include <cstring>

#include "params/parameter_ids.h"
#include "params/user_file.h"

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

MidiLearn::MidiLearn()
{
    for (auto& entry : map.entries)
        entry.store(kUnassigned, std::memory_order_relaxed);
}

std::optional<ParameterChange> MidiLearn::controlChange(const uint8_t* bytes, int32_t size)
{
    if (bytes == nullptr || size < 3 || (bytes[0] & 0xF0) != kControlChange)
        return std::nullopt; // any channel
    const int controller = bytes[1] & 0x7F;
    const int value = bytes[2] & 0x7F;
    std::atomic<int8_t>& entry = map.entries[controller];

    // The exchange takes the armed target exactly once, also when the editor
    // arms a new one at the same moment.
    if (learning.load(std::memory_order_relaxed) && armedTarget.load(std::memory_order_relaxed) >= 0) {
        const int32_t target = armedTarget.exchange(-1, std::memory_order_relaxed);
        if (target >= 0 && target < kNumParams)
            entry.store(static_cast<int8_t>(kBoundBase + target), std::memory_order_relaxed);
    }

    const int8_t bound = entry.load(std::memory_order_relaxed);
    if (!isBound(bound))
        return std::nullopt;
    return ParameterChange{bound - kBoundBase, static_cast<float>(value) * kControllerScale};
}

bool MidiLearn::learnMode() const
{
    return learning.load(std::memory_order_relaxed);
}

void MidiLearn::setLearnMode(bool on)
{
    learning.store(on, std::memory_order_relaxed);
    if (!on)
        transferUserFile(UserFileTransfer::write);
}

int32_t MidiLearn::learnTarget() const
{
    return armedTarget.load(std::memory_order_relaxed);
}

void MidiLearn::setLearnTarget(int32_t index)
{
    armedTarget.store(index, std::memory_order_relaxed);
}

int8_t MidiLearn::mapEntry(int controller) const
{
    if (controller < 0 || controller >= kNumControllers)
        return kUnassigned;
    return map.entries[controller].load(std::memory_order_relaxed);
}

bool MidiLearn::transferUserFile(UserFileTransfer direction)
{
    // The file and folder operations may throw (a path that cannot be
    // made, memory): that is a failed transfer like any other.
    try {
        return transfer(direction);
    } catch (...) {
        return false;
    }
}

bool MidiLearn::transfer(UserFileTransfer direction)
{
    UserFileImage image;
    unsigned char* const mapBytes = image.bytes + kPreservedBlockSize;
    if (direction == UserFileTransfer::read) {
        std::size_t length = 0;
        if (!readUserFile(image, length))
            return false;
        // What a short file does not reach keeps its present value.
        const std::size_t blockBytes = length < kPreservedBlockSize ? length : kPreservedBlockSize;
        std::memcpy(preservedBlock, image.bytes, blockBytes);
        for (std::size_t c = 0; c + kPreservedBlockSize < length; ++c)
            map.entries[c].store(static_cast<int8_t>(mapBytes[c]), std::memory_order_relaxed);
        return true;
    }
    // One snapshot of the map, entry by entry: the audio thread may bind a
    // controller meanwhile, which then stays in this instance's map and goes
    // into the next write.
    std::memcpy(image.bytes, preservedBlock, kPreservedBlockSize);
    for (int c = 0; c < kNumControllers; ++c)
        mapBytes[c] = static_cast<unsigned char>(map.entries[c].load(std::memory_order_relaxed));
    return writeUserFile(image);
}

} // namespace tessarel
