/*
 * Builds the step area's menu afresh from a small state, which sets the length of the Euclidean
 * list and whether undo and redo are enabled. Submenu items carry their amount inside the command
 * number, as an offset from a base.
 */
#include "editor/pattern_menu.h"

#include <string>

namespace tessarel::editor {

MenuList patternMenuItems(const PatternMenuState& state)
{
    MenuList menu;
    menu.addItem("Rotate left", kMenuRotateLeft);
    menu.addItem("Rotate right", kMenuRotateRight);
    menu.addItem("Reverse", kMenuReverse);
    menu.addItem("Invert gates", kMenuInvertGates);
    menu.addItem("Copy left \u2192 right", kMenuCopyLeftToRight);
    menu.addItem("Copy right \u2192 left", kMenuCopyRightToLeft);
    menu.addItem("Swap left \u2194 right", kMenuSwapHalves);
    MenuList& euclid = menu.addSubmenu("Euclidean fill");
    const int32_t steps = state.linked ? 32 : 16;
    for (int32_t k = 1; k <= steps; ++k)
        euclid.addItem(std::to_string(k), kMenuFirstEuclid + k);
    MenuList& density = menu.addSubmenu("Random density");
    // The percentage becomes a number of steps out of 32: 25, 50 and 75 give 8, 16 and 24 with no
    // remainder.
    for (const int32_t percent : {25, 50, 75})
        density.addItem(std::to_string(percent) + " %", kMenuFirstDensity + percent * 32 / 100);
    menu.addItem("Clear ties", kMenuClearTies);
    menu.addItem("Undo", kMenuUndo, state.canUndo);
    menu.addItem("Redo", kMenuRedo, state.canRedo);
    menu.addItem("Copy pattern", kMenuCopyPattern);
    menu.addItem("Paste pattern", kMenuPastePattern);
    return menu;
}

} // namespace tessarel::editor
