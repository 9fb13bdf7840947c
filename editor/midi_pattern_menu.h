#pragma once
// The MIDI pattern choice in the step area's right-click menu: two submenus
// appended after the pattern commands, "MIDI notes" (Off, Select program,
// Restart pattern, Both) and "Quantise" (Off, Beat, Bar), the current
// choice checked. A choice goes to the effect, becomes the user's default
// for new instances (the per-user settings file) and shows in the status
// line.
#include <cstdint>
#include <functional>

#include "editor/edit_controller.h"
#include "editor/pattern_menu.h"
#include "editor/pattern_menu_extension.h"
#include "params/pattern_choice.h"

namespace tessarel::editor {

constexpr int32_t kMenuFirstNoteMode = kFirstExtensionCommand;      // + NoteMode
constexpr int32_t kMenuFirstQuantise = kFirstExtensionCommand + 10; // + Quantise

// The menu items for a choice.
void appendPatternChoiceItems(MenuList& menu, const PatternChoice& choice);
// The choice a command makes of `current`; false for a command of another item.
bool patternChoiceOfCommand(int32_t command, PatternChoice& current);
// The status line's text for the part of the choice a command changed
// (static text).
const char* patternChoiceMessage(int32_t command);

} // namespace tessarel::editor

namespace tessarel {

// The two submenus as the pattern menu's extension, over an editor's
// controller: a choice is set in the effect, written to the per-user
// settings file and told through `status`.
class MidiPatternMenu final : public PatternMenuExtension {
public:
    MidiPatternMenu(EditController& controller, std::function<void(const char*)> status)
        : owner(controller), showStatus(std::move(status))
    {
    }
    void appendMenuItems(MenuList& menu) override;
    void menuCommand(int32_t command) override;

private:
    EditController& owner;
    std::function<void(const char*)> showStatus;
};

} // namespace tessarel
