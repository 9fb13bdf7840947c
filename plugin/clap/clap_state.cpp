// The state extension (the bank, the current program and the MIDI pattern
// choice, see state_stream.h) and preset-load (a factory program by its
// number).
#include <cerrno>
#include <cstdlib>

#include "plugin/clap/clap_preset_discovery.h"
#include "plugin/clap/clap_tessarel.h"
#include "plugin/clap/state_stream.h"

namespace tessarel::clap {

bool ClapTessarel::saveState(const clap::OutputStream& stream)
{
    checkMainThread("state.save");
    void* bank = nullptr;
    if (core_.getChunk(&bank, false) != static_cast<int32_t>(kBankChunkSize) || bank == nullptr)
        return false;
    StateImage image;
    const PatternChoice choice = core_.patternChoice();
    if (choice == PatternChoice{}) { // the default: the state as it was before the choice
        encodeState(bank, core_.getProgram(), image);
        return writeAll(stream, image.bytes, sizeof image.bytes);
    }
    ChoiceTail tail;
    encodeState(bank, core_.getProgram(), choice, image, tail);
    return writeAll(stream, image.bytes, sizeof image.bytes) && writeAll(stream, tail.bytes, sizeof tail.bytes);
}

bool ClapTessarel::loadState(const clap::InputStream& stream)
{
    checkMainThread("state.load");
    // Everything is read and checked before anything changes.
    StateImage image;
    if (!readAll(stream, image.bytes, sizeof image.bytes))
        return false;
    const unsigned char* bank = nullptr;
    int32_t program = 0;
    PatternChoice choice; // a version 1 state: the default
    if (stateVersion(image) == kChoiceStateVersion) {
        ChoiceTail tail;
        if (!readAll(stream, tail.bytes, sizeof tail.bytes) || !decodeState(image, tail, bank, program, choice))
            return false;
    } else if (!decodeState(image, bank, program)) {
        return false;
    }
    // Select the program first, so that the bank's re-application is the
    // one that counts.
    core_.setProgram(program);
    if (core_.setChunk(bank, static_cast<int32_t>(kBankChunkSize), false) == 0)
        return false;
    core_.setPatternChoice(choice);
    // The host asked for this state and reads the values it holds: telling
    // it of changed values would be reporting a change nobody made (hosts
    // then mark a session just opened as modified). Names that follow Link
    // are still reported when they differ (onMainThread).
    return true;
}

bool ClapTessarel::loadPreset(uint32_t locationKind, const char* location, const char* loadKey)
{
    checkMainThread("preset_load.from_location");
    // Our presets are the bank's programs: location kind plug-in, no
    // location, the program number in decimal as the key.
    int32_t program = -1;
    if (locationKind == clap::kPresetLocationPlugin && loadKey != nullptr && *loadKey >= '0' && *loadKey <= '9') {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(loadKey, &end, 10);
        if (*end == '\0' && errno == 0 && n >= 0 && n < kNumPrograms)
            program = static_cast<int32_t>(n);
    }
    if (program < 0) {
        if (hostPresetLoad_ != nullptr)
            hostPresetLoad_->onError(host_, locationKind, location, loadKey, 0, "Tessarel has no such preset");
        return false;
    }
    core_.setProgram(program);
    if (hostParams_ != nullptr)
        hostParams_->rescan(host_, clap::kParamRescanValues | clap::kParamRescanText);
    if (hostState_ != nullptr)
        hostState_->markDirty(host_);
    if (hostPresetLoad_ != nullptr)
        hostPresetLoad_->loaded(host_, locationKind, location, loadKey);
    return true;
}

} // namespace tessarel::clap
