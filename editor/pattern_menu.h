#pragma once
// The right-click menu of the step area: its items in their order on
// screen, and the command number each one sends. Items of later features
// are appended after these (see PatternMenuExtension in tessarel_editor.h),
// with command numbers from kFirstExtensionCommand.
#include <cstdint>

#include "guikit/popup_menu.h"

namespace tessarel::editor {

enum MenuCommand : int32_t {
    kMenuRotateLeft = 1,
    kMenuRotateRight,
    kMenuReverse,
    kMenuInvertGates,
    kMenuCopyLeftToRight,
    kMenuCopyRightToLeft,
    kMenuSwapHalves,
    kMenuClearTies,
    kMenuUndo,
    kMenuRedo,
    kMenuCopyPattern,
    kMenuPastePattern,
    kMenuFirstEuclid = 100,  // + k pulses, 1..32
    kMenuFirstDensity = 200, // + steps on: 8, 16 or 24
    kFirstExtensionCommand = 1000,
};

struct PatternMenuState {
    bool linked = true; // the Euclidean fill offers 1..32 steps, else 1..16
    bool canUndo = false;
    bool canRedo = false;
};

MenuList patternMenuItems(const PatternMenuState& state);

} // namespace tessarel::editor
