#pragma once
// VST preset files: .fxp (one program) and .fxb (a bank), the big-endian
// 'CcnK' container in its opaque-chunk forms ('FPCh', 'FBCh') and its
// parameter-list forms ('FxCk', 'FxBk').
#include <cstdint>
#include <string>
#include <vector>

namespace tessarel::render {

using Bytes = std::vector<unsigned char>;

struct FxProgram {
    std::string name;
    bool opaque = true;  // 'FPCh': `chunk`; 'FxCk': `params`
    Bytes chunk;
    std::vector<float> params;
};

struct FxBank {
    bool opaque = true; // 'FBCh': `chunk`; 'FxBk': `programs`
    int32_t currentProgram = -1; // from a version 2 bank; -1 when not stored
    Bytes chunk;
    std::vector<FxProgram> programs;
};

// What a file must be meant for.
struct FxTarget {
    int32_t uniqueId;
    int32_t numParams;
    int32_t numPrograms;
};

// Parse a whole file's bytes; `path` names it in messages. Throw
// RenderError when the bytes are not a well-formed file for `target`.
FxProgram parseProgramFile(const Bytes& bytes, const std::string& path, const FxTarget& target);
FxBank parseBankFile(const Bytes& bytes, const std::string& path, const FxTarget& target);

Bytes programFileBytes(const FxProgram& program, int32_t uniqueId, int32_t fxVersion, int32_t numParams);
Bytes bankFileBytes(const FxBank& bank, int32_t uniqueId, int32_t fxVersion, int32_t numPrograms);

// Whole-file helpers; writing goes through a PendingFile, `role` naming
// the file in messages ("--save-preset").
Bytes readWholeFile(const std::string& path, const char* what);
void writeWholeFile(const std::string& path, const Bytes& bytes, const std::string& role);

} // namespace tessarel::render
