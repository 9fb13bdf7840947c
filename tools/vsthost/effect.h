#pragma once
// One effect created from a plug-in library, driven as a host drives it:
// through the dispatcher and the AEffect entry points only. The plug-in's
// callbacks go to the host program's HostCallbacks; this layer keeps no
// state in the plug-in-owned AEffect record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/vst/aeffect.h"
#include "tools/vsthost/library.h"

namespace tessarel::vsthost {

// A host program's answers to the audioMaster calls of its effect.
class HostCallbacks {
public:
    // `effect` is the effect asking; null while its entry point runs.
    virtual intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                            float opt) = 0;

protected:
    ~HostCallbacks() = default;
};

class Effect {
public:
    // Calls the library's entry point, then sends effOpen. Every callback
    // of the effect reaches `callbacks`, including those made while the
    // entry point runs, before the effect's address is known. effect() is
    // null when the entry point answered null (a plug-in declining this
    // host); throws LoadError when the record is not a VST 2.4 effect.
    Effect(std::shared_ptr<const Library> library, HostCallbacks& callbacks);
    ~Effect(); // effClose
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    AEffect* effect() const { return effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

    // A text the plug-in writes for `opcode` (a name, label, display text):
    // the buffer is zeroed and far larger than any limit plug-ins keep to,
    // and its last byte ends the text, so neither a long text nor a
    // missing terminator is read past. `answer`, when given, receives the
    // dispatcher's answer.
    std::string text(int32_t opcode, int32_t index = 0, intptr_t value = 0, intptr_t* answer = nullptr);

    // A copy of the bank (program = false) or current-program chunk; empty
    // when the plug-in gives none.
    std::vector<unsigned char> chunk(bool program);
    // Announces a bank or program load, then hands the plug-in the chunk;
    // false when it refuses it.
    bool setChunk(bool program, const std::vector<unsigned char>& data);

    // The callback every effect is given. A call from no effect of this
    // process is answered as a bare VST 2.4 host would: 2400 to
    // audioMasterVersion, 0 to the rest.
    static intptr_t VSTCALLBACK callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                         float opt);

private:
    std::shared_ptr<const Library> library_;
    AEffect* effect_ = nullptr;
};

} // namespace tessarel::vsthost
