/*
 * Packs a bank and its program index into a fixed byte image with a checksum, and unpacks an image
 * only if its checks pass. Both versions share the same image code; version 2 differs in its
 * version number and in a tail whose own checksum covers image and tail together. stateVersion()
 * tells a reader which decodeState() fits. Decoding hands back a pointer into the image rather
 * than a copy, so the image must outlive its use.
 */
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

// Shifts rather than a memory copy keep the byte order the same on every machine: 1 is stored as
// 01 00 00 00.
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
        // The mask is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

namespace {

void encodeImage(const void* bankChunk, int32_t program, uint32_t version, StateImage& image)
{
    std::memcpy(image.bytes, kMagic, sizeof kMagic);
    putU32(image.bytes + kVersionOffset, version);
    std::memcpy(image.bytes + kBankOffset, bankChunk, kBankChunkSize);
    putU32(image.bytes + kProgramOffset, static_cast<uint32_t>(program));
    // Written last, since the checksum covers every byte before it, version and program index
    // included.
    putU32(image.bytes + kCrcOffset, crc32(image.bytes, kCrcOffset));
}

bool decodeImage(const StateImage& image, uint32_t version, const unsigned char*& bankChunk, int32_t& program)
{
    if (stateVersion(image) != version)
        return false;
    if (getU32(image.bytes + kCrcOffset) != crc32(image.bytes, kCrcOffset))
        return false;
    // Compared unsigned, so a stored -1 reads as 4294967295 and the one test refuses it.
    const uint32_t index = getU32(image.bytes + kProgramOffset);
    if (index >= static_cast<uint32_t>(kNumPrograms))
        return false;
    bankChunk = image.bytes + kBankOffset;
    program = static_cast<int32_t>(index);
    return true;
}

// The CRC of the whole version 2 image: the 2900 bytes and the tail's first half.
uint32_t tailCrc(const StateImage& image, const ChoiceTail& tail)
{
    // crc32() takes one unbroken run of bytes, so both parts are joined first.
    unsigned char all[kStateSize + 4];
    std::memcpy(all, image.bytes, kStateSize);
    std::memcpy(all + kStateSize, tail.bytes, 4);
    return crc32(all, sizeof all);
}

} // namespace

uint32_t stateVersion(const StateImage& image)
{
    if (std::memcmp(image.bytes, kMagic, sizeof kMagic) != 0)
        return 0;
    return getU32(image.bytes + kVersionOffset);
}

void encodeState(const void* bankChunk, int32_t program, StateImage& image)
{
    encodeImage(bankChunk, program, kStateVersion, image);
}

bool decodeState(const StateImage& image, const unsigned char*& bankChunk, int32_t& program)
{
    return decodeImage(image, kStateVersion, bankChunk, program);
}

void encodeState(const void* bankChunk, int32_t program, PatternChoice choice, StateImage& image,
                 ChoiceTail& tail)
{
    encodeImage(bankChunk, program, kChoiceStateVersion, image);
    tail.bytes[0] = static_cast<unsigned char>(choice.notes);
    tail.bytes[1] = static_cast<unsigned char>(choice.quantise);
    tail.bytes[2] = 0;
    tail.bytes[3] = 0;
    // The image must be finished by now, as its bytes count here too, its own checksum among them.
    putU32(tail.bytes + 4, tailCrc(image, tail));
}

bool decodeState(const StateImage& image, const ChoiceTail& tail, const unsigned char*& bankChunk,
                 int32_t& program, PatternChoice& choice)
{
    if (getU32(tail.bytes + 4) != tailCrc(image, tail) || tail.bytes[0] >= kNumNoteModes ||
        tail.bytes[1] >= kNumQuantiseModes || tail.bytes[2] != 0 || tail.bytes[3] != 0)
        return false;
    const unsigned char* bank = nullptr;
    int32_t index = 0;
    if (!decodeImage(image, kChoiceStateVersion, bank, index))
        return false;
    bankChunk = bank;
    program = index;
    choice = {static_cast<NoteMode>(tail.bytes[0]), static_cast<Quantise>(tail.bytes[1])};
    return true;
}

} // namespace tessarel
