#pragma once
// What the component saves, and what it loads.
//
// Saved: the state image (plugin/core/state_image.h, the same bytes as the
// CLAP build's: 2900, or 2908 with the MIDI pattern choice) followed by the
// bypass record: "TsBp" and the bypass
// switch as a little-endian uint32 (0 or 1).
//
// Loaded, told apart by their first four bytes:
// - "Tsrl": our image; the bypass record may be missing (bypass off);
// - "VstW": a VST 2.4 instance's state handed over by a migrating host:
//   big-endian size 8, version 1 and the bypass switch, then the bank;
// - "CcnK": the VST 2.4 bank alone (fxb layout, all numbers big-endian):
//   byte size, "FBCh", version 1 or 2, the unique id 'Tsrl', fx version,
//   number of programs, current program, 124 reserved bytes, chunk size
//   2880, then the bank chunk.
// Anything else, a short stream, another plug-in's id, a bank of another
// size, a program index out of range or a damaged bypass record is refused.
#include <cstdint>

#include "plugin/core/state_image.h"
#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

struct LoadedState {
    unsigned char bank[kBankChunkSize];
    int32_t program = 0;
    bool bypass = false;
    PatternChoice choice; // the default for every form without it
};

constexpr std::size_t kBypassRecordSize = 8;

// Writes the image and the bypass record; false when the stream fails.
bool writeState(IBStream* stream, const void* bankChunk, int32_t program, bool bypass, PatternChoice choice);

// Reads a stream in any of the forms above; false (and `state` of no use)
// when it is refused.
bool readState(IBStream* stream, LoadedState& state);

} // namespace tessarel::vst3
