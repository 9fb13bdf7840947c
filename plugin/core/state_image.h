#pragma once
// The state image the CLAP and VST3 builds save: a small header, the
// 2880-byte bank exactly as the VST 2.4 bank chunk, the current program
// index and a checksum.
//
//   offset  size  content
//        0     8  "TsrlClap" (identifies our stream)
//        8     4  format version, 1 (little-endian, as every number here)
//       12  2880  the bank: programs 0..59, 48 bytes each
//     2892     4  current program index, 0..59
//     2896     4  CRC-32 (IEEE) of bytes 0..2895
//
// Version 2 carries the MIDI pattern choice in a tail after these 2900
// bytes (whose version field then says 2):
//
//     2900     1  MIDI notes: 0 off, 1 select program, 2 restart pattern, 3 both
//     2901     1  quantise: 0 off, 1 beat, 2 bar
//     2902     2  zero
//     2904     4  CRC-32 (IEEE) of bytes 0..2903
//
// An instance whose choice is the default (notes off, quantise bar) saves
// version 1, so that its state is the same as before the choice existed; a
// version 1 image loads with the default.
//
// An image that names another format or version, fails a checksum or holds
// a program index or choice out of range is refused.
#include <cstddef>
#include <cstdint>

#include "params/gate_program.h"
#include "params/pattern_choice.h"

namespace tessarel {

constexpr std::size_t kStateSize = 2900;
constexpr uint32_t kStateVersion = 1;

struct StateImage {
    unsigned char bytes[kStateSize];
};

constexpr std::size_t kBankChunkSize = sizeof(ProgramBank);

// `bankChunk`: the effect's bank chunk, kBankChunkSize bytes.
void encodeState(const void* bankChunk, int32_t program, StateImage& image);

// For a valid image: true, the bank chunk inside it and the program index;
// false (outputs untouched) for anything else.
bool decodeState(const StateImage& image, const unsigned char*& bankChunk, int32_t& program);

constexpr uint32_t kChoiceStateVersion = 2;
struct ChoiceTail {
    unsigned char bytes[8];
};

// The version an image's header names (any number; 0 for another format).
uint32_t stateVersion(const StateImage& image);

// Version 2: the image and its tail.
void encodeState(const void* bankChunk, int32_t program, PatternChoice choice, StateImage& image,
                 ChoiceTail& tail);
bool decodeState(const StateImage& image, const ChoiceTail& tail, const unsigned char*& bankChunk,
                 int32_t& program, PatternChoice& choice);

uint32_t crc32(const unsigned char* data, std::size_t size);

} // namespace tessarel
