#pragma once
// What the effect needs from its host, whatever the plug-in format: each
// format's wrapper implements this over its own host interface.
#include <cstdint>

namespace tessarel {

class EffectHost {
public:
    virtual ~EffectHost() = default;

    // The effect changed a parameter itself (an editor edit, a learned MIDI
    // controller) and the host should record it. Called on the thread that
    // made the change (the audio thread for MIDI); must not block or allocate.
    virtual void parameterAutomated(int32_t index, float value) = 0;
    // An editor gesture on one parameter begins or ends (user-interface thread).
    virtual void beginEdit(int32_t index) = 0;
    virtual void endEdit(int32_t index) = 0;
    // The names of the gate and tie parameters changed (Link switched).
    // Called on the thread that made the change; a wrapper that must tell its
    // host on the main thread notes it here and reports it later.
    virtual void parameterNamesChanged() {}
    // A MIDI note or program change selected a program at this frame of the
    // block being processed (audio thread; must not block or allocate).
    virtual void programSelectedByMidi(int32_t /*frame*/) {}
};

} // namespace tessarel
