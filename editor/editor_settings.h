#pragma once
// The editor's own per-user settings: a small text file "Tessarel-editor.txt"
// in the same folder as the controller file Tessarel.dat, shared by every
// instance of the user. Lines of key=value; the one key is
//
//   scale=auto | 1 | 1.5 | 2     the window size the user chose (auto: none)
//
// The file also holds the MIDI pattern choice (params/pattern_choice.h);
// a write keeps those lines. Unknown keys and blank lines are ignored. A missing, unreadable or damaged
// file (a scale that is not one of those, a file longer than 4 KiB) counts
// as no choice.
#include <optional>
#include <string>

#include "guikit/ui_scale.h"

namespace tessarel {

struct EditorSettings {
    std::optional<gui::UiScale> scale; // none: automatic
};

// Parsing and writing of the file's text, apart from the file.
EditorSettings parseEditorSettings(const std::string& text);
std::string formatEditorSettings(const EditorSettings& settings);

// GUI thread. Reading never fails: what cannot be read is no choice.
EditorSettings readEditorSettings();
// Written to a new file that then replaces the old one in one step, so a
// crash leaves the old file whole. False when anything failed.
bool writeEditorSettings(const EditorSettings& settings);

} // namespace tessarel
