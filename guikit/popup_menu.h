#pragma once
// A popup menu drawn inside the window: the window may be far smaller than
// a menu's list (a 90-pixel panel), so the items flow top to bottom in as
// many columns as the list needs, and a submenu opens beside its item. It
// is the frame's modal view while open and covers the whole window: a
// press outside the menu's boxes closes it.
//
// Mouse: moving over an item highlights it (and opens its submenu), a press
// runs it. Keys: Down and Up move the highlight through the enabled items
// (it starts on the first), Right opens the highlighted submenu, Left
// closes the innermost one, Return or Enter runs the highlighted item (or
// opens its submenu), Escape closes the menu. A chosen item first closes
// the menu, then reaches the listener with its command number.
//
// Letters come from a font picture: ASCII 32 to 126 and the signs
// kRightArrow, kDoubleArrow (written in labels as UTF-8 "→" and "↔"), a
// check mark and the submenu arrow, 16 cells to a row, once per state
// (normal, highlighted, disabled) one below the other.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "guikit/view.h"

class CPopupMenu;

struct MenuEntry;

// The items of one menu level, in their order on screen.
class MenuList {
public:
    MenuList();
    ~MenuList();
    MenuList(MenuList&&) noexcept;
    MenuList& operator=(MenuList&&) noexcept;

    // An item that runs `command`; a checked one shows a check mark.
    MenuEntry& addItem(const std::string& label, int32_t command, bool enabled = true, bool checked = false);
    // An item that opens the returned list (filled by the caller).
    MenuList& addSubmenu(const std::string& label, bool checked = false);

    int32_t size() const;
    const MenuEntry& at(int32_t index) const;
    // The first enabled item at or after `from` going `step` (+1 or -1),
    // -1 for none.
    int32_t nextEnabled(int32_t from, int32_t step) const;

private:
    std::vector<MenuEntry> entries;
};

struct MenuEntry {
    std::string label; // UTF-8; shown up to the font's letters
    int32_t command = 0;
    bool enabled = true;
    bool checked = false;
    std::unique_ptr<MenuList> submenu; // set: the item opens it
};

class MenuListener {
public:
    virtual ~MenuListener() = default;
    virtual void menuCommand(int32_t command) = 0;
};

struct MenuFont {
    CBitmap* picture = nullptr; // not owned; must outlive the menu
    CCoord cellWidth = 6;
    CCoord cellHeight = 11;
};

class CPopupMenu : public CView {
public:
    // `window`: the frame's rectangle, which the menu covers and stays in.
    CPopupMenu(const CRect& window, MenuList items, const MenuFont& font, MenuListener* listener);

    // Shows the menu with its top left corner at `where` (moved as far as
    // it must to stay inside the window). False when the frame shows
    // another modal view.
    bool open(CFrame& owner, const CPoint& where);
    void close();
    bool isOpen() const { return getFrame() != nullptr; }

    // Inspection, for tests: the open levels (0 the menu itself), each
    // one's box in window coordinates and highlighted item (-1: none).
    int32_t getOpenLevels() const { return static_cast<int32_t>(levels.size()); }
    CRect getLevelBox(int32_t level) const;
    int32_t getHighlight(int32_t level) const;
    // The rectangle of item `item` of an open level.
    CRect getItemRect(int32_t level, int32_t item) const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons) override;
    CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons) override;
    int32_t onKeyDown(CKeyEvent& key) override;
    int32_t onKeyUp(CKeyEvent& key) override;

    static constexpr CViewClass kViewClass{"CPopupMenu", &CView::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return nullptr; }

    // Logical sizes of the menu's parts.
    static constexpr CCoord kRowHeight = 12;
    static constexpr CCoord kBorder = 2;
    static constexpr CCoord kCheckWidth = 9; // left of the label
    static constexpr CCoord kArrowWidth = 10; // right of it

private:
    struct Level {
        const MenuList* list;
        CRect box;
        int32_t rows;
        CCoord columnWidth;
        int32_t highlight;
    };

    Level layOut(const MenuList& list, const CPoint& where) const;
    // The level and item under `where`; level -1 outside every box.
    std::pair<int32_t, int32_t> itemAt(const CPoint& where) const;
    void highlight(int32_t level, int32_t item, bool openSubmenu);
    void openSubmenu(int32_t level);
    void choose(int32_t level, int32_t item);
    void drawLevel(CDrawContext& context, int32_t level) const;
    void drawText(CDrawContext& context, const std::string& text, CCoord x, CCoord y, int32_t state) const;

    MenuList items;
    MenuFont font;
    MenuListener* listener;
    std::vector<Level> levels;
};
