#pragma once
// The hook through which later features append items to the step area's
// right-click menu.
#include <cstdint>

#include "guikit/popup_menu.h"

namespace tessarel {

// Items a later feature adds to the pattern menu, after the pattern
// commands; not owned by the editor.
class PatternMenuExtension {
public:
    virtual ~PatternMenuExtension() = default;
    // Appends items and submenus, with commands from
    // editor::kFirstExtensionCommand (and check marks where they apply).
    virtual void appendMenuItems(MenuList& menu) = 0;
    virtual void menuCommand(int32_t command) = 0;
};

} // namespace tessarel
