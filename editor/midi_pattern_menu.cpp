/*
 * Turns the MIDI pattern choice into menu items and a picked item back into a choice. An item's
 * command number is a base plus the enum value, and the same ranges serve to build the items,
 * decode a command and find its message. The menu class joins this to the effect, the user's
 * settings file and the status line.
 */
#include "editor/midi_pattern_menu.h"

namespace tessarel::editor {

void appendPatternChoiceItems(MenuList& menu, const PatternChoice& choice)
{
    MenuList& notes = menu.addSubmenu("MIDI notes");
    for (int i = 0; i < kNumNoteModes; ++i) {
        const auto mode = static_cast<NoteMode>(i);
        // The check mark goes to the mode equal to the current choice.
        notes.addItem(noteModeLabel(mode), kMenuFirstNoteMode + i, true, choice.notes == mode);
    }
    MenuList& quantise = menu.addSubmenu("Quantise");
    for (int i = 0; i < kNumQuantiseModes; ++i) {
        const auto q = static_cast<Quantise>(i);
        quantise.addItem(quantiseLabel(q), kMenuFirstQuantise + i, true, choice.quantise == q);
    }
}

// Changes only the part the command belongs to: with the bases 1000 and 1010, command 1012 sets
// quantise to value 2 and leaves the notes alone.
bool patternChoiceOfCommand(int32_t command, PatternChoice& current)
{
    if (command >= kMenuFirstNoteMode && command < kMenuFirstNoteMode + kNumNoteModes) {
        current.notes = static_cast<NoteMode>(command - kMenuFirstNoteMode);
        return true;
    }
    if (command >= kMenuFirstQuantise && command < kMenuFirstQuantise + kNumQuantiseModes) {
        current.quantise = static_cast<Quantise>(command - kMenuFirstQuantise);
        return true;
    }
    return false;
}

// The texts must stay in the order of the enum values, which index them.
const char* patternChoiceMessage(int32_t command)
{
    static const char* const notes[kNumNoteModes] = {"MIDI NOTES OFF", "MIDI NOTES SELECT PROGRAM",
                                                     "MIDI NOTES RESTART PATTERN", "MIDI NOTES BOTH"};
    static const char* const quantise[kNumQuantiseModes] = {"QUANTISE OFF", "QUANTISE BEAT", "QUANTISE BAR"};
    if (command >= kMenuFirstNoteMode && command < kMenuFirstNoteMode + kNumNoteModes)
        return notes[command - kMenuFirstNoteMode];
    if (command >= kMenuFirstQuantise && command < kMenuFirstQuantise + kNumQuantiseModes)
        return quantise[command - kMenuFirstQuantise];
    return "";
}

} // namespace tessarel::editor

namespace tessarel {

void MidiPatternMenu::appendMenuItems(MenuList& menu)
{
    // An effect that reports no choice gets no submenus.
    if (const std::optional<PatternChoice> choice = owner.patternChoice())
        editor::appendPatternChoiceItems(menu, *choice);
}

void MidiPatternMenu::menuCommand(int32_t command)
{
    // The current choice is read first because a command replaces only one of its two parts.
    std::optional<PatternChoice> choice = owner.patternChoice();
    if (!choice || !editor::patternChoiceOfCommand(command, *choice))
        return;
    owner.setPatternChoice(*choice);
    writeUserPatternChoice(*choice); // the user's default from now on; a failed write keeps the instance's
    if (showStatus)
        showStatus(editor::patternChoiceMessage(command));
}

} // namespace tessarel
