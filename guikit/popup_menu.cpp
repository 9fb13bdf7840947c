/*
 * Runs a popup menu as a stack of open levels, each a laid-out box over one list, driven by mouse
 * and key events. open lays out the root list and asks the frame to make the menu modal; highlight
 * and openSubmenu then cut or extend the stack, and choose closes it and reports a command.
 * Drawing and hit testing both take item positions from getItemRect, so what is shown and what is
 * pressed agree. Levels hold pointers into the menu's own lists, which must therefore stay in
 * place while the menu is open.
 */
#include "guikit/popup_menu.h"

#include <algorithm>

#include "guikit/frame.h"

// ---- the items ----------------------------------------------------------------

MenuList::MenuList() = default;
// MenuEntry is still incomplete where the header declares MenuList, and the vector needs the full
// type to destroy or move its elements, so these members are defaulted here.
MenuList::~MenuList() = default;
MenuList::MenuList(MenuList&&) noexcept = default;
MenuList& MenuList::operator=(MenuList&&) noexcept = default;

// The returned reference points into the vector, so adding another entry to this list may
// invalidate it.
MenuEntry& MenuList::addItem(const std::string& label, int32_t command, bool enabled, bool checked)
{
    MenuEntry entry;
    entry.label = label;
    entry.command = command;
    entry.enabled = enabled;
    entry.checked = checked;
    entries.push_back(std::move(entry));
    return entries.back();
}

// The returned list lives on the heap behind the entry's pointer, so it stays valid while more
// entries are added here. The command 0 is a filler: choose opens a submenu before it would read a
// command.
MenuList& MenuList::addSubmenu(const std::string& label, bool checked)
{
    MenuEntry& entry = addItem(label, 0, true, checked);
    entry.submenu = std::make_unique<MenuList>();
    return *entry.submenu;
}

int32_t MenuList::size() const
{
    return static_cast<int32_t>(entries.size());
}

const MenuEntry& MenuList::at(int32_t index) const
{
    return entries[static_cast<size_t>(index)];
}

// There is no wrap-around, and a `from` outside the list gives -1 at once. `step` must not be 0,
// or a disabled item would be tested forever.
int32_t MenuList::nextEnabled(int32_t from, int32_t step) const
{
    for (int32_t i = from; i >= 0 && i < size(); i += step)
        if (at(i).enabled)
            return i;
    return -1;
}

// ---- the menu -----------------------------------------------------------------

namespace {

// Font cells: 16 to a row from ASCII 32; the signs after '~'.
constexpr int32_t kFirstCode = 32;
constexpr int32_t kRightArrowCode = 127;
constexpr int32_t kDoubleArrowCode = 128;
constexpr int32_t kCheckCode = 129;
constexpr int32_t kSubmenuCode = 130;
// Seven rows of 16 hold codes 32 to 143; the last sign, 130, is cell 98 and so lies in row 6.
constexpr int32_t kRowsPerState = 7;
enum TextState : int32_t { kNormal = 0, kHighlighted = 1, kDisabled = 2 };

// The product's colours: a dark well, a lighter rim, the amber of the lamps.
constexpr uint32_t kRim = 0x55585Eu;
constexpr uint32_t kGround = 0x16171Au;
constexpr uint32_t kBar = 0xFAE100u;

// The font codes of a UTF-8 label, one per letter shown.
std::vector<int32_t> codesOf(const std::string& text)
{
    std::vector<int32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            // 127 must not pass through as a letter, because that code draws the right arrow.
            codes.push_back(c >= 32 && c < 127 ? c : '?');
            ++i;
            continue;
        }
        // The two arrows; any other sequence shows as '?'.
        if (text.compare(i, 3, "\xE2\x86\x92") == 0)
            codes.push_back(kRightArrowCode);
        else if (text.compare(i, 3, "\xE2\x86\x94") == 0)
            codes.push_back(kDoubleArrowCode);
        else
            codes.push_back('?');
        // Skipping the continuation bytes (10xxxxxx) makes a two-byte letter such as C3 A9 give
        // one '?' instead of two.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u)
            ++i;
    }
    return codes;
}

} // namespace

CPopupMenu::CPopupMenu(const CRect& window, MenuList list, const MenuFont& f, MenuListener* l)
    : CView(window), items(std::move(list)), font(f), listener(l)
{
}

// Fills columns top to bottom with as many rows as the window's height allows. With a window 100
// high, 20 items and a longest label of 5 letters in 6-pixel cells: (100 - 4) / 12 = 8 rows, (20 +
// 7) / 8 = 3 columns, each 9 + 30 + 10 = 49 wide, so the box is 151 by 100. The maxima keep one
// row and one column for an empty list or a very low window. Label length is counted in codes, not
// bytes, to match what drawText draws.
CPopupMenu::Level CPopupMenu::layOut(const MenuList& list, const CPoint& where) const
{
    Level level{&list, CRect(), 1, 0, list.nextEnabled(0, 1)};
    size_t longest = 1;
    for (int32_t i = 0; i < list.size(); ++i)
        longest = std::max(longest, codesOf(list.at(i).label).size());
    level.columnWidth = kCheckWidth + static_cast<CCoord>(longest) * font.cellWidth + kArrowWidth;
    const CCoord fitRows = std::max<CCoord>(1, (size.height() - 2 * kBorder) / kRowHeight);
    level.rows = std::max<int32_t>(1, std::min<int32_t>(list.size(), fitRows));
    const int32_t columns = (list.size() + level.rows - 1) / level.rows;
    const CCoord width = 2 * kBorder + std::max<int32_t>(columns, 1) * level.columnWidth;
    const CCoord height = 2 * kBorder + level.rows * kRowHeight;
    // Inside the window: moved left and up as far as needed, never past
    // its top left corner.
    const CCoord left = std::max(size.left, std::min(where.h, size.right - width));
    const CCoord top = std::max(size.top, std::min(where.v, size.bottom - height));
    level.box = CRect(left, top, left + width, top + height);
    return level;
}

bool CPopupMenu::open(CFrame& owner, const CPoint& where)
{
    levels.clear();
    // The root level exists before the frame is asked, and a refusal removes it again so that no
    // level stays behind without a frame.
    levels.push_back(layOut(items, where));
    if (!owner.setModalView(this)) {
        levels.clear();
        return false;
    }
    return true;
}

void CPopupMenu::close()
{
    if (CFrame* f = getFrame())
        f->setModalView(nullptr); // redraws the window beneath
    levels.clear();
}

CRect CPopupMenu::getLevelBox(int32_t level) const
{
    return level >= 0 && level < getOpenLevels() ? levels[static_cast<size_t>(level)].box : CRect();
}

int32_t CPopupMenu::getHighlight(int32_t level) const
{
    return level >= 0 && level < getOpenLevels() ? levels[static_cast<size_t>(level)].highlight : -1;
}

// Items run down a column before the next one starts: with 8 rows, item 10 is in column 10 / 8 = 1
// and row 10 % 8 = 2.
CRect CPopupMenu::getItemRect(int32_t levelIndex, int32_t item) const
{
    if (levelIndex < 0 || levelIndex >= getOpenLevels())
        return CRect();
    const Level& level = levels[static_cast<size_t>(levelIndex)];
    if (item < 0 || item >= level.list->size())
        return CRect();
    const CCoord left = level.box.left + kBorder + (item / level.rows) * level.columnWidth;
    const CCoord top = level.box.top + kBorder + (item % level.rows) * kRowHeight;
    return CRect(left, top, left + level.columnWidth, top + kRowHeight);
}

std::pair<int32_t, int32_t> CPopupMenu::itemAt(const CPoint& where) const
{
    // The search goes from the innermost level outwards because deeper boxes are drawn over
    // earlier ones. The first box hit ends it, so a submenu's rim hides the items beneath.
    for (int32_t l = getOpenLevels() - 1; l >= 0; --l) {
        if (!levels[static_cast<size_t>(l)].box.pointInside(where))
            continue;
        for (int32_t i = 0; i < levels[static_cast<size_t>(l)].list->size(); ++i)
            if (getItemRect(l, i).pointInside(where))
                return {l, i};
        return {l, -1}; // the rim, or an empty place of the last column
    }
    return {-1, -1};
}

void CPopupMenu::highlight(int32_t levelIndex, int32_t item, bool withSubmenu)
{
    Level& level = levels[static_cast<size_t>(levelIndex)];
    // Moving within the item already highlighted keeps its open submenu, along with the highlight
    // inside it, instead of closing and reopening it with each mouse event.
    const bool same = level.highlight == item;
    // Deeper levels belong to the old highlight.
    if (!same || !withSubmenu)
        levels.resize(static_cast<size_t>(levelIndex) + 1);
    level.highlight = item;
    if (withSubmenu && getOpenLevels() == levelIndex + 1)
        openSubmenu(levelIndex);
    setDirty(true);
}

void CPopupMenu::openSubmenu(int32_t levelIndex)
{
    const Level& level = levels[static_cast<size_t>(levelIndex)];
    if (level.highlight < 0)
        return;
    const MenuEntry& entry = level.list->at(level.highlight);
    if (!entry.enabled || !entry.submenu)
        return;
    const CRect item = getItemRect(levelIndex, level.highlight);
    // In a window from 0 to 200, an item from 131 to 180 with a submenu 49 wide gets a box pushed
    // back to 151, over the item; 131 - 49 = 82 still fits, so the box moves there. If the left
    // has no room either, the overlapping place is kept.
    Level sub = layOut(*entry.submenu, CPoint(item.right, item.top));
    // No room on the right: on the left of the item instead.
    if (sub.box.left < item.right && item.left - sub.box.width() >= size.left)
        sub.box.offset(item.left - sub.box.width() - sub.box.left, 0);
    levels.resize(static_cast<size_t>(levelIndex) + 1);
    // Adding a level may reallocate the vector, so `level` must not be used after this.
    levels.push_back(sub);
    setDirty(true);
}

void CPopupMenu::choose(int32_t levelIndex, int32_t item)
{
    const MenuEntry& entry = levels[static_cast<size_t>(levelIndex)].list->at(item);
    if (!entry.enabled)
        return;
    if (entry.submenu) {
        highlight(levelIndex, item, true);
        return;
    }
    // The command is copied and the menu closed before the listener runs, and no member is touched
    // after that call, so the listener finds the menu already closed.
    const int32_t command = entry.command;
    close();
    if (listener != nullptr)
        listener->menuCommand(command);
}

CMouseEventResult CPopupMenu::onMouseDown(const CPoint& where, CButtonState buttons)
{
    const auto [level, item] = itemAt(where);
    if (level < 0) {
        close(); // a press outside the menu
        return kMouseEventHandled;
    }
    // A press on the rim, on a disabled item or without the left button is swallowed and leaves
    // the menu open.
    if (item >= 0 && (buttons & kLButton) != 0)
        choose(level, item);
    return kMouseEventHandled;
}

CMouseEventResult CPopupMenu::onMouseMoved(const CPoint& where, CButtonState)
{
    if (!isOpen())
        return kMouseEventHandled;
    const auto [level, item] = itemAt(where);
    // Over the rim or a disabled item the highlight and open submenus stay as they are, so the
    // pointer can cross such places on its way to a submenu.
    if (level >= 0 && item >= 0 && levels[static_cast<size_t>(level)].list->at(item).enabled)
        highlight(level, item, true);
    return kMouseEventHandled;
}

CMouseEventResult CPopupMenu::onMouseUp(const CPoint&, CButtonState)
{
    return kMouseEventHandled;
}

// Keys act on the innermost level only. 1 means the key was used, even where it changed nothing,
// as with Left on the root level; -1 leaves it to others.
int32_t CPopupMenu::onKeyDown(CKeyEvent& key)
{
    if (levels.empty())
        return -1;
    const int32_t inner = getOpenLevels() - 1;
    Level& level = levels.back();
    switch (key.virt) {
    case vkey::kDown:
    case vkey::kUp: {
        const int32_t step = key.virt == vkey::kDown ? 1 : -1;
        // Without a highlight, Down starts at the first item and Up at the last. At either end
        // nextEnabled gives -1 and the highlight stays put.
        const int32_t from = level.highlight < 0 ? (step > 0 ? 0 : level.list->size() - 1) : level.highlight + step;
        const int32_t next = level.list->nextEnabled(from, step);
        if (next >= 0)
            highlight(inner, next, false);
        return 1;
    }
    case vkey::kRight:
        openSubmenu(inner);
        return 1;
    case vkey::kLeft:
        if (inner > 0) {
            levels.pop_back();
            setDirty(true);
        }
        return 1;
    case vkey::kReturn:
    case vkey::kEnter:
        if (level.highlight >= 0)
            choose(inner, level.highlight);
        return 1;
    case vkey::kEscape:
        close();
        return 1;
    default:
        return -1;
    }
}

int32_t CPopupMenu::onKeyUp(CKeyEvent&)
{
    return -1;
}

void CPopupMenu::draw(CDrawContext* context)
{
    // Outer levels come first so that submenus cover them.
    if (context != nullptr)
        for (int32_t l = 0; l < getOpenLevels(); ++l)
            drawLevel(*context, l);
    setDirty(false);
}

void CPopupMenu::drawLevel(CDrawContext& context, int32_t levelIndex) const
{
    const Level& level = levels[static_cast<size_t>(levelIndex)];
    context.fillRect(level.box, kRim);
    const CRect& box = level.box;
    // The inset of one pixel leaves the first fill visible as a rim; items start at kBorder, one
    // pixel further in.
    context.fillRect(CRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), kGround);
    // Centres the letters in the row, rounding down after adding one: (12 - 11 + 1) / 2 = 1.
    const CCoord textTop = (kRowHeight - font.cellHeight + 1) / 2;
    for (int32_t i = 0; i < level.list->size(); ++i) {
        const MenuEntry& entry = level.list->at(i);
        const CRect r = getItemRect(levelIndex, i);
        int32_t state = entry.enabled ? kNormal : kDisabled;
        if (i == level.highlight && entry.enabled) {
            context.fillRect(r, kBar);
            state = kHighlighted;
        }
        if (entry.checked)
            drawText(context, std::string(1, static_cast<char>(kCheckCode)), r.left + 1, r.top + textTop, state);
        drawText(context, entry.label, r.left + kCheckWidth, r.top + textTop, state);
        if (entry.submenu)
            drawText(context, std::string(1, static_cast<char>(kSubmenuCode)), r.right - kArrowWidth + 2,
                     r.top + textTop, state);
    }
}

void CPopupMenu::drawText(CDrawContext& context, const std::string& text, CCoord x, CCoord y, int32_t state) const
{
    if (font.picture == nullptr)
        return;
    // A single sign (check mark, submenu arrow) comes as its raw code.
    std::vector<int32_t> codes;
    // codesOf would turn such a byte into '?'. No valid UTF-8 label is a single byte of this
    // range, so the two cannot be confused.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= kCheckCode)
        codes.push_back(static_cast<unsigned char>(text[0]));
    else
        codes = codesOf(text);
    for (const int32_t code : codes) {
        const int32_t k = code - kFirstCode;
        // A highlighted check mark (129) is cell 97: column 1, row 1 * 7 + 6 = 13, which in 6 by
        // 11 cells starts at (6, 143).
        const CPoint source((k % 16) * font.cellWidth, (state * kRowsPerState + k / 16) * font.cellHeight);
        font.picture->draw(&context, CRect(x, y, x + font.cellWidth, y + font.cellHeight), source);
        x += font.cellWidth;
    }
}
