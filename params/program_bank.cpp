// Program selection, program names and the two chunk formats: the whole bank
// (2880 bytes; 2400 bytes for the first 50 programs is accepted too) or the
// current program alone (48 bytes). Chunks are raw records, no header.
#include <cstring>

#include "params/field_access.h"
#include "params/program_store.h"

namespace tessarel {

namespace {

// Copies a record's name up to its terminator, at most 24 characters: a name
// from a chunk need not be terminated.
void copyName(char* dst, const char (&name)[kNameSize])
{
    const std::size_t n = strnlen(name, kMaxNameLength);
    std::memcpy(dst, name, n);
    dst[n] = '\0';
}

// Stores a record field by field, so that a parameter change on another
// thread never races a plain copy.
void storeRecord(GateProgram& dst, const unsigned char* bytes)
{
    GateProgram src;
    std::memcpy(&src, bytes, sizeof src);
    storeField(dst.mix, src.mix);
    storeField(dst.swing, src.swing);
    storeField(dst.adjust, src.adjust);
    storeField(dst.gates, src.gates);
    storeField(dst.ties, src.ties);
    storeField(dst.flags, src.flags);
    dst.reserved[0] = src.reserved[0];
    dst.reserved[1] = src.reserved[1];
    std::memcpy(dst.name, src.name, kNameSize);
}

} // namespace

int32_t ProgramStore::getProgram() const
{
    return currentProgram.load(std::memory_order_seq_cst);
}

void ProgramStore::setProgram(int32_t program)
{
    if (program < 0 || program >= kNumPrograms)
        return;
    currentProgram.store(program, std::memory_order_seq_cst);
    for (int32_t i = 0; i < kNumParams; ++i)
        setParameter(i, getParameter(i));
    programLoadCount.fetch_add(1, std::memory_order_relaxed);
}

void ProgramStore::setProgramName(const char* name)
{
    if (name == nullptr)
        return;
    GateProgram& r = currentRecord();
    const std::size_t n = strnlen(name, kMaxNameLength);
    std::memcpy(r.name, name, n);
    r.name[n] = '\0';
}

void ProgramStore::getProgramName(char* name) const
{
    copyName(name, currentRecord().name);
}

bool ProgramStore::getProgramNameIndexed(int32_t index, char* text) const
{
    if (index < 0 || index >= kNumPrograms)
        return false;
    copyName(text, bank.programs[index].name);
    return true;
}

int32_t ProgramStore::getChunk(void** data, bool isPreset)
{
    if (data == nullptr)
        return 0;
    if (isPreset) {
        *data = &currentRecord();
        return static_cast<int32_t>(sizeof(GateProgram));
    }
    *data = &bank;
    return static_cast<int32_t>(sizeof(ProgramBank));
}

int32_t ProgramStore::setChunk(const void* data, int32_t byteSize, bool isPreset)
{
    if (data == nullptr)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (isPreset) {
        if (byteSize != static_cast<int32_t>(sizeof(GateProgram)))
            return 0;
        storeRecord(currentRecord(), bytes);
    } else {
        int count = 0;
        if (byteSize == static_cast<int32_t>(sizeof(ProgramBank)))
            count = kNumPrograms;
        else if (byteSize == static_cast<int32_t>(kShortBankPrograms * sizeof(GateProgram)))
            count = kShortBankPrograms;
        else
            return 0;
        for (int i = 0; i < count; ++i)
            storeRecord(bank.programs[i], bytes + i * sizeof(GateProgram));
    }
    setProgram(getProgram());
    return isPreset ? static_cast<int32_t>(sizeof(GateProgram)) : static_cast<int32_t>(sizeof(ProgramBank));
}

} // namespace tessarel
