#include "tools/vsthost/effect.h"

#include <map>
#include <mutex>

namespace tessarel::vsthost {

namespace {

constexpr intptr_t kBareHostVersion = 2400;

// The version request (and possibly others) arrives while the entry point
// runs, before the host knows the effect's address: the host creating an
// effect on this thread answers those. Afterwards calls are routed by
// AEffect*, so the plug-in-owned `user` field is never needed.
thread_local HostCallbacks* creating = nullptr;
std::mutex registryMutex;
std::map<AEffect*, HostCallbacks*>& registry()
{
    static std::map<AEffect*, HostCallbacks*> hosts;
    return hosts;
}

class CreatingScope {
public:
    explicit CreatingScope(HostCallbacks& callbacks) { creating = &callbacks; }
    ~CreatingScope() { creating = nullptr; }
    CreatingScope(const CreatingScope&) = delete;
    CreatingScope& operator=(const CreatingScope&) = delete;
};

} // namespace

Effect::Effect(std::shared_ptr<const Library> library, HostCallbacks& callbacks) : library_(std::move(library))
{
    AEffect* effect = nullptr;
    {
        const CreatingScope scope(callbacks);
        effect = library_->entry()(&Effect::callback);
    }
    if (effect == nullptr)
        return;
    if (effect->magic != kEffectMagic)
        throw LoadError(LoadError::Kind::NotAnEffect,
                        library_->path() + " did not return a VST 2.4 effect (wrong magic number)");
    if (effect->dispatcher == nullptr)
        throw LoadError(LoadError::Kind::NotAnEffect,
                        library_->path() + " did not return a VST 2.4 effect (it has no dispatcher)");
    effect_ = effect;
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        registry()[effect_] = &callbacks;
    }
    dispatch(effOpen);
}

Effect::~Effect()
{
    if (effect_ == nullptr)
        return;
    dispatch(effClose);
    const std::lock_guard<std::mutex> lock(registryMutex);
    registry().erase(effect_);
}

intptr_t Effect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string Effect::text(int32_t opcode, int32_t index, intptr_t value, intptr_t* answer)
{
    // Plug-ins disagree about the limits (8, 24, 32, 64 bytes): 512 holds
    // what any of them writes.
    char buffer[512] = {};
    const intptr_t result = dispatch(opcode, index, value, buffer);
    buffer[sizeof buffer - 1] = '\0';
    if (answer != nullptr)
        *answer = result;
    return buffer;
}

std::vector<unsigned char> Effect::chunk(bool program)
{
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

bool Effect::setChunk(bool program, const std::vector<unsigned char>& data)
{
    dispatch(program ? effBeginLoadProgram : effBeginLoadBank);
    // The plug-in may keep reading its argument while it applies it, so it
    // gets a buffer of its own that lives for the call.
    std::vector<unsigned char> copy(data);
    return dispatch(effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()), copy.data()) != 0;
}

intptr_t VSTCALLBACK Effect::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                      float opt)
{
    if (effect != nullptr) {
        HostCallbacks* host = nullptr;
        {
            const std::lock_guard<std::mutex> lock(registryMutex);
            const auto it = registry().find(effect);
            if (it != registry().end())
                host = it->second;
        }
        if (host != nullptr)
            return host->answer(effect, opcode, index, value, ptr, opt);
    }
    if (creating != nullptr)
        return creating->answer(nullptr, opcode, index, value, ptr, opt);
    return opcode == audioMasterVersion ? kBareHostVersion : 0;
}

} // namespace tessarel::vsthost
