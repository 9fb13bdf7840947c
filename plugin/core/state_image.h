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
// An image that names another format or version, fails its checksum or
// holds a program index out of range is refused.
#include <cstddef>
#include <cstdint>

#include "params/gate_program.h"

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

uint32_t crc32(const unsigned char* data, std::size_t size);

} // namespace tessarel
