#pragma once
// Host-facing editor base: the window operations a host reaches through the
// dispatcher. The effect owns its editor; constructing one registers it.
#include <cstdint>

#include "plugin/vst/aeffect.h"

class AudioEffect;

class AEffEditor {
public:
    // Registers this editor with the effect (the effect then reports an editor).
    explicit AEffEditor(AudioEffect* effect);
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    AudioEffect* getEffect() const { return effect; }

    // All of these are called on the host's user-interface thread.
    virtual bool getRect(ERect** rect);
    virtual bool open(void* parentWindow);
    virtual void close();
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& keyCode) { return false; }
    virtual bool onKeyUp(VstKeyCode& keyCode) { return false; }
    virtual bool onWheel(float distance) { return false; }
    virtual bool setKnobMode(int32_t mode) { return false; }

    // Called by the effect after it accepted a parameter change, on whatever
    // thread made the change; stores values only, draws nothing.
    virtual void setParameter(int32_t index, float value) {}

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
