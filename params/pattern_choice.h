#pragma once
// The MIDI pattern choice of an instance: what incoming notes and program
// changes do, and where their actions land. Kept per user in the editor's
// settings file "Tessarel-editor.txt" as the lines
//
//   notes=off | program | restart | both
//   quantise=off | beat | bar
//
// which are the default of every new instance. A missing or damaged line
// counts as that line's default (notes off, quantise bar).
#include <cstdint>
#include <string>

namespace tessarel {

enum class NoteMode : uint8_t { off = 0, program = 1, restart = 2, both = 3 };
enum class Quantise : uint8_t { off = 0, beat = 1, bar = 2 };

constexpr int kNumNoteModes = 4;
constexpr int kNumQuantiseModes = 3;

struct PatternChoice {
    NoteMode notes = NoteMode::off;
    Quantise quantise = Quantise::bar;
    bool operator==(const PatternChoice&) const = default;
};

// The words of the settings file, by value.
const char* noteModeWord(NoteMode mode);
const char* quantiseWord(Quantise quantise);
// What the editor's menu and status line show ("Select program", "Bar" ...).
const char* noteModeLabel(NoteMode mode);
const char* quantiseLabel(Quantise quantise);

// A stored byte back to a value; anything unknown gives the default.
NoteMode noteModeFromByte(uint8_t byte);
Quantise quantiseFromByte(uint8_t byte);

// The choice in the lines of a settings text (other lines are ignored).
PatternChoice parsePatternChoice(const std::string& text);
// The text with its notes= and quantise= lines replaced by the choice (or
// appended), every other line kept as it was.
std::string withPatternChoice(const std::string& text, const PatternChoice& choice);

// The per-user file, beside the controller file. Reading never fails (what
// cannot be read is the default); writing keeps the file's other lines and
// replaces the file in one step; false when anything failed.
PatternChoice readUserPatternChoice();
bool writeUserPatternChoice(const PatternChoice& choice);

} // namespace tessarel
