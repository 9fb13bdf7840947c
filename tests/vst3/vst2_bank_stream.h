#pragma once
// The VST 2.4 bank as a host migrating a VST 2.4 instance hands it over:
// the fxb bank layout (all numbers big-endian), optionally behind the
// migration header with the bypass switch.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarel::testing {

// Numbers and tags written into a buffer of the final size.
class StreamWriter {
public:
    explicit StreamWriter(std::size_t size) : bytes(size, 0) {}
    void number(uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            bytes[at++] = static_cast<unsigned char>(v >> (8 * i));
    }
    void tag(const char* t)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at++] = static_cast<unsigned char>(t[i]);
    }
    void skip(std::size_t n) { at += n; }
    void copy(const std::vector<unsigned char>& data)
    {
        for (unsigned char c : data)
            bytes[at++] = c;
    }
    std::vector<unsigned char> bytes;

private:
    std::size_t at = 0;
};

inline std::vector<unsigned char> migrationStream(const std::vector<unsigned char>& bank, int32_t program, bool header,
                                                  uint32_t bypass = 0, uint32_t id = 0x5473726C)
{
    StreamWriter w((header ? 16 : 0) + 160 + bank.size());
    if (header) {
        w.tag("VstW");
        w.number(8);
        w.number(1);
        w.number(bypass);
    }
    w.tag("CcnK");
    w.number(static_cast<uint32_t>(152 + bank.size()));
    w.tag("FBCh");
    w.number(2);
    w.number(id);
    w.number(1);
    w.number(60);
    w.number(static_cast<uint32_t>(program));
    w.skip(124);
    w.number(static_cast<uint32_t>(bank.size()));
    w.copy(bank);
    return w.bytes;
}

} // namespace tessarel::testing
