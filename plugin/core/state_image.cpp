#include "plugin/core/state_image.h"

#include <cstring>

namespace tessarel {

namespace {

constexpr char kMagic[8] = {'T', 's', 'r', 'l', 'C', 'l', 'a', 'p'};
constexpr std::size_t kVersionOffset = 8;
constexpr std::size_t kBankOffset = 12;
constexpr std::size_t kProgramOffset = kBankOffset + kBankChunkSize;
constexpr std::size_t kCrcOffset = kProgramOffset + 4;
static_assert(kCrcOffset + 4 == kStateSize);

void putU32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint32_t getU32(const unsigned char* p)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

} // namespace

uint32_t crc32(const unsigned char* data, std::size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void encodeState(const void* bankChunk, int32_t program, StateImage& image)
{
    std::memcpy(image.bytes, kMagic, sizeof kMagic);
    putU32(image.bytes + kVersionOffset, kStateVersion);
    std::memcpy(image.bytes + kBankOffset, bankChunk, kBankChunkSize);
    putU32(image.bytes + kProgramOffset, static_cast<uint32_t>(program));
    putU32(image.bytes + kCrcOffset, crc32(image.bytes, kCrcOffset));
}

bool decodeState(const StateImage& image, const unsigned char*& bankChunk, int32_t& program)
{
    if (std::memcmp(image.bytes, kMagic, sizeof kMagic) != 0)
        return false;
    if (getU32(image.bytes + kVersionOffset) != kStateVersion)
        return false;
    if (getU32(image.bytes + kCrcOffset) != crc32(image.bytes, kCrcOffset))
        return false;
    const uint32_t index = getU32(image.bytes + kProgramOffset);
    if (index >= static_cast<uint32_t>(kNumPrograms))
        return false;
    bankChunk = image.bytes + kBankOffset;
    program = static_cast<int32_t>(index);
    return true;
}

} // namespace tessarel
