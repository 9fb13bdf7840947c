#pragma once
// MIDI learn: the controller-to-parameter map, the armed target, the learn
// switch, and the per-user file that keeps the map (with the block it
// preserves). A control change answers the parameter change it stands for;
// the caller applies it.
//
// Threads: controlChange() on the audio thread; the rest on the
// user-interface thread.
#include <atomic>
#include <cstdint>
#include <optional>

#include "params/midi_learn_map.h"

namespace tessarel {

struct ParameterChange {
    int32_t index;
    float value; // normalised 0..1
};

enum class UserFileTransfer { read, write };

class MidiLearn {
public:
    // Every controller unassigned; the per-user file is not read yet.
    MidiLearn();
    MidiLearn(const MidiLearn&) = delete;
    MidiLearn& operator=(const MidiLearn&) = delete;

    // One short MIDI message (status byte first, any channel): while
    // learning, binds the controller to the armed target; a bound
    // controller answers its parameter's new value.
    std::optional<ParameterChange> controlChange(const uint8_t* bytes, int32_t size);

    bool learnMode() const;
    void setLearnMode(bool on); // switching off writes the per-user file
    int32_t learnTarget() const; // -1: none armed
    void setLearnTarget(int32_t index);
    int8_t mapEntry(int controller) const; // out of range: unassigned
    // False when the file could not be read or written.
    bool transferUserFile(UserFileTransfer direction);

private:
    bool transfer(UserFileTransfer direction);

    std::atomic<int32_t> armedTarget{-1};
    std::atomic<bool> learning{false};
    MidiLearnMap map;
    unsigned char preservedBlock[kPreservedBlockSize]{};
};

} // namespace tessarel
