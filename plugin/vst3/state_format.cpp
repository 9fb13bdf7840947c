/*
 * Turns the plug-in's state into a byte stream and back. Writing builds the image and, if needed,
 * its tail in memory before the first byte goes out, then appends the bypass record. Reading is
 * forward only: the first four bytes choose the branch, and since the stream is never rewound,
 * they are handed on to the image reader or checked before the bank reader runs. Each step stops
 * at the first failed read or check, so a refused stream can leave the caller's state partly
 * filled.
 */
#include "plugin/vst3/state_format.h"

#include <cstring>

#include "plugin/vst3/identity.h"
#include "plugin/vst3/stream_io.h"

namespace tessarel::vst3 {

namespace {

constexpr unsigned char kBypassMagic[4] = {'T', 's', 'B', 'p'};
// The VST 2.4 bank header after its first four bytes, up to the chunk.
constexpr std::size_t kBankHeaderRest = 4 * 7 + 124 + 4;
// Three 32-bit words after "VstW": size, version and bypass.
constexpr std::size_t kWrapperHeaderRest = 12;

// Bytes 00 00 0B 40 give 0x0B40 = 2880, on a host of either byte order.
uint32_t bigEndian(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

bool is(const unsigned char* p, const char (&tag)[5])
{
    return std::memcmp(p, tag, 4) == 0;
}

bool readExactly(IBStream* stream, void* data, std::size_t size)
{
    return readUpTo(stream, data, size) == size;
}

bool readImage(IBStream* stream, const unsigned char* magic, LoadedState& state)
{
    StateImage image;
    // The magic is already consumed, so it is put back in front to complete the image for
    // decoding.
    std::memcpy(image.bytes, magic, 4);
    if (!readExactly(stream, image.bytes + 4, kStateSize - 4))
        return false;
    const unsigned char* bank = nullptr;
    // The version must be known before decoding, because it decides whether a tail stands between
    // the image and the bypass record.
    if (stateVersion(image) == kChoiceStateVersion) {
        ChoiceTail tail;
        if (!readExactly(stream, tail.bytes, sizeof tail.bytes) ||
            !decodeState(image, tail, bank, state.program, state.choice))
            return false;
    } else if (!decodeState(image, bank, state.program)) {
        return false;
    }
    // The image is local to this call, so the bank is copied out before returning.
    std::memcpy(state.bank, bank, kBankChunkSize);
    unsigned char record[kBypassRecordSize];
    const std::size_t got = readUpTo(stream, record, sizeof record);
    // No bytes at all means no record; 1 to 7 bytes are a cut record and are refused below.
    if (got == 0) {
        state.bypass = false;
        return true;
    }
    if (got != sizeof record || std::memcmp(record, kBypassMagic, 4) != 0)
        return false;
    const uint32_t v = record[4] | record[5] << 8 | record[6] << 16 | static_cast<uint32_t>(record[7]) << 24;
    if (v > 1)
        return false;
    state.bypass = v == 1;
    return true;
}

// The bank after its "CcnK".
bool readBank(IBStream* stream, LoadedState& state)
{
    unsigned char h[kBankHeaderRest];
    if (!readExactly(stream, h, sizeof h))
        return false;
    const uint32_t byteSize = bigEndian(h);
    const uint32_t version = bigEndian(h + 8);
    const uint32_t program = bigEndian(h + 24);
    const uint32_t chunkSize = bigEndian(h + 152);
    // The byte size leaves out "CcnK" and itself, so the minimum is 156 - 4 + 2880 = 3032. Larger
    // values pass, and the exact chunk size is checked on its own.
    if (!is(h + 4, "FBCh") || (version != 1 && version != 2) || bigEndian(h + 12) != kVst2UniqueId ||
        chunkSize != kBankChunkSize || byteSize < kBankHeaderRest - 4 + kBankChunkSize ||
        program >= static_cast<uint32_t>(kNumPrograms))
        return false;
    if (!readExactly(stream, state.bank, kBankChunkSize))
        return false;
    state.program = static_cast<int32_t>(program);
    return true;
}

} // namespace

bool writeState(IBStream* stream, const void* bankChunk, int32_t program, bool bypass, PatternChoice choice)
{
    StateImage image;
    ChoiceTail tail;
    // With the default choice the stream is 2900 + 8 bytes, otherwise 2908 + 8.
    const bool withChoice = !(choice == PatternChoice{}); // the default: the state as before the choice
    if (withChoice)
        encodeState(bankChunk, program, choice, image, tail);
    else
        encodeState(bankChunk, program, image);
    const unsigned char record[kBypassRecordSize] = {kBypassMagic[0], kBypassMagic[1], kBypassMagic[2],
                                                      kBypassMagic[3], static_cast<unsigned char>(bypass ? 1 : 0),
                                                      0, 0, 0};
    return writeAll(stream, image.bytes, sizeof image.bytes) &&
           (!withChoice || writeAll(stream, tail.bytes, sizeof tail.bytes)) && writeAll(stream, record, sizeof record);
}

bool readState(IBStream* stream, LoadedState& state)
{
    unsigned char magic[4];
    if (!readExactly(stream, magic, sizeof magic))
        return false;
    if (is(magic, "Tsrl"))
        return readImage(stream, magic, state);
    bool bypass = false;
    if (is(magic, "VstW")) {
        unsigned char h[kWrapperHeaderRest];
        if (!readExactly(stream, h, sizeof h) || bigEndian(h) != 8 || bigEndian(h + 4) != 1)
            return false;
        // Any non-zero word means bypassed here, while the plug-in's own record accepts just 0 or
        // 1.
        bypass = bigEndian(h + 8) != 0;
        if (!readExactly(stream, magic, sizeof magic))
            return false;
    }
    if (!is(magic, "CcnK") || !readBank(stream, state))
        return false;
    // Set after the bank, because readBank fills in the bank and program but not the bypass.
    state.bypass = bypass;
    return true;
}

} // namespace tessarel::vst3
