#pragma once
// The programs and the parameters of the current one: the bank of 60
// records, the current program, the working copy the engine plays from, and
// the two chunk formats. Every accepted parameter change lands in the working
// copy, then in the current record and the engine (see program_store.cpp for
// how concurrent writers settle).
//
// Threads: parameters from any thread; programs, names and chunks on the
// user-interface thread.
#include <atomic>
#include <cstdint>

#include "engine/gate_engine.h"
#include "params/gate_program.h"
#include "params/parameter_ids.h"
#include "params/working_copy.h"

namespace tessarel {

// Told of every accepted parameter change (value already 0..1), on the
// thread that made it; must not block or allocate (it may be the audio
// thread).
class ParameterObserver {
public:
    virtual ~ParameterObserver() = default;
    virtual void parameterChanged(int32_t index, float value) = 0;
};

class ProgramStore {
public:
    // The factory bank with program 0 current; the engine is set up only
    // by selecting a program (setProgram).
    ProgramStore(engine::GateEngine& engine, ParameterObserver* observer = nullptr);
    ProgramStore(const ProgramStore&) = delete;
    ProgramStore& operator=(const ProgramStore&) = delete;

    // Normalised 0..1; out of range is clamped, NaN reads as 0; an index
    // out of range is ignored (and reads as 0).
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    // Link as the working copy has it (the gate and tie names follow it).
    bool linked() const;

    int32_t getProgram() const;
    // Selects a program and sets every parameter from its record; out of
    // range: ignored.
    void setProgram(int32_t program);
    // How often a program was selected or a state loaded (setChunk selects
    // the current program again); any thread.
    uint32_t programLoads() const { return programLoadCount.load(std::memory_order_relaxed); }
    void setProgramName(const char* name); // null: ignored
    void getProgramName(char* name) const;                       // 25 bytes
    bool getProgramNameIndexed(int32_t index, char* name) const; // 25 bytes

    // The raw chunks (bank 2880 bytes, 2400 accepted too; program 48
    // bytes). getChunk hands out the store's own memory; setChunk answers
    // the size taken, or 0 for a refused chunk (then nothing changed).
    int32_t getChunk(void** data, bool isPreset);
    int32_t setChunk(const void* data, int32_t byteSize, bool isPreset);

    const ProgramBank& programBank() const { return bank; }
    const WorkingCopy& workingCopy() const { return working; }

private:
    GateProgram& currentRecord();
    const GateProgram& currentRecord() const;
    template <class Visit>
    void visitField(int32_t index, Visit visit);

    engine::GateEngine& engine;
    ParameterObserver* const observer;
    // The current program's values as the engine plays them.
    WorkingCopy working;
    std::atomic<int32_t> currentProgram{0};
    std::atomic<uint32_t> programLoadCount{0};
    // The 60 programs, one contiguous block: it is handed to hosts as the
    // bank chunk.
    ProgramBank bank;
};

} // namespace tessarel
