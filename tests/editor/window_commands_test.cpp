// The pattern menu, undo and redo, the shortcut keys and the pattern on the
// clipboard, driven as a user drives the window: right presses, clicks on
// menu items, keys, and what reaches the host.
#include <algorithm>
#include <set>

#include "editor/pattern_text.h"
#include "editor_fixture.h"

using namespace editortest;
using namespace tessarel;
using namespace tessarel::editor;

namespace {

// The tests send mouse and key events to an open editor window, then look at the pattern and
// parameters the effect holds, the calls the host received and the pixels drawn. A pattern is two
// 32-bit words, gates and ties, with bit i for step i; linked it is one run of 32 steps, in stereo
// two halves of 16. The fixture sets a known pattern from the host's side and clears the call
// record, so calls found later come from the test's own actions. Menu items, shortcut keys and
// direct undo() and redo() calls work on one shared history.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

constexpr unsigned char kCtrl = vkey::kModifierControl;
constexpr unsigned char kShift = vkey::kModifierShift;

// Menu positions (see patternMenuItems).
enum Item { kRotateLeft, kRotateRight, kReverse, kInvert, kCopyLR, kCopyRL, kSwap, kEuclid, kRandom, kClearTies,
            // The values double as row numbers for clickItem and getHighlight, counted from 0, so
            // the order must stay that of the menu: kUndo is row 10 and kPaste row 13.
            kUndo, kRedo, kCopy, kPaste };

class Commands : public EditorFixture {
protected:
    // Leaves steps 0 to 3 on with ties on 0 and 1, linked. Later checks rely on this: undoing the
    // keyboard's Euclidean fill must bring back exactly 0xF and 0x3.
    void SetUp() override
    {
        EditorFixture::SetUp();
        openWindow();
        setPattern({0x0000000Fu, 0x00000003u}, true);
        clearCalls();
    }
    // Goes through hostSet and not the editor, so it adds no undo step: right after SetUp the menu
    // still has Undo disabled.
    void setPattern(StepPattern p, bool linked)
    {
        hostSet(kParamLink, linked ? 1.0f : 0.0f);
        for (int i = 0; i < 32; ++i) {
            hostSet(kParamFirstGate + i, (p.gates >> i) & 1u ? 1.0f : 0.0f);
            hostSet(kParamFirstTie + i, (p.ties >> i) & 1u ? 1.0f : 0.0f);
        }
        idle();
    }
    StepPattern pattern() { return editor->currentPattern(); }
    // Snapshots are compared as exact floats, so undo and redo must restore each value precisely,
    // not just closely.
    std::vector<float> params()
    {
        std::vector<float> v;
        for (int i = 0; i < kNumParams; ++i)
            v.push_back(param(i));
        return v;
    }
    void rightClick(int row = 0, int cell = 3)
    {
        const CPoint p = stepCell(row, cell);
        gt::click(frame(), p.h, p.v, kRButton);
        idle();
    }
    // The right press puts the menu up at step cell 3 of row 0. An item with a submenu needs the
    // second click, at level 1; subItem -1 means the item runs by itself.
    void runItem(int item, int subItem = -1)
    {
        rightClick();
        clickItem(0, item);
        if (subItem >= 0)
            clickItem(1, subItem);
        ASSERT_EQ(menu(), nullptr) << "the menu closes when an item runs";
    }
    // Every automated parameter had a begin before it and an end after it.
    void expectEditsFor(const std::set<int>& changed)
    {
        // Comparing sets catches a parameter that moved without a gesture as well as a gesture
        // around a parameter that did not move. Repeats collapse, so a parameter automated twice
        // counts once.
        std::set<int> automated, begun, ended;
        for (const Call& c : automations())
            automated.insert(c.index);
        for (const Call& c : HostRecord::instance().callsOf(audioMasterBeginEdit))
            begun.insert(c.index);
        for (const Call& c : HostRecord::instance().callsOf(audioMasterEndEdit))
            ended.insert(c.index);
        EXPECT_EQ(automated, changed);
        EXPECT_EQ(begun, changed);
        EXPECT_EQ(ended, changed);
    }
    // XOR leaves a 1 where the patterns differ. For the swap case 0x0000000F ^ 0x000F0000 is
    // 0x000F000F, so gates 0 to 3 and 16 to 19 are expected and no ties.
    std::set<int> changedBetween(StepPattern a, StepPattern b)
    {
        std::set<int> out;
        for (int i = 0; i < 32; ++i) {
            if (((a.gates ^ b.gates) >> i) & 1u)
                out.insert(kParamFirstGate + i);
            if (((a.ties ^ b.ties) >> i) & 1u)
                out.insert(kParamFirstTie + i);
        }
        return out;
    }
};

TEST_F(Commands, RightPressOpensTheMenuFlipsNothingAndEscapeLeavesTheWindowAsItWas)
{
    // The pointer goes to the cell before the picture is taken. After Escape it is still there, so
    // the two pictures can only differ by what the menu left behind.
    gt::mouseMove(frame(), stepCell(0, 2).h, stepCell(0, 2).v);
    idle();
    const std::vector<unsigned char> before = gt::rgbaPixels(frame());
    const StepPattern p = pattern();
    rightClick(0, 2);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(pattern(), p);
    EXPECT_TRUE(automations().empty());
    EXPECT_NE(gt::rgbaPixels(frame()), before) << "the menu shows";
    // Opened at the pointer, inside the window; the highlight on the first item.
    const CRect box = menu()->getLevelBox(0);
    // The left edge must be exactly at the pointer, but the top only has to keep the box inside
    // the window, which leaves the menu free to move up when it would not fit below.
    EXPECT_EQ(box.left, stepCell(0, 2).h);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, TessarelEditor::kHeight);
    EXPECT_EQ(menu()->getHighlight(0), 0);
    EXPECT_TRUE(gt::keyDown(frame(), vkey::kEscape));
    idle();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(gt::rgbaPixels(frame()), before);
    // A press outside the menu closes it too, and runs nothing.
    gt::mouseMove(frame(), 20, 20);
    idle();
    // The closing click leaves the pointer at 20, 20, so this reference picture is taken with the
    // pointer there and not on the step cell.
    const std::vector<unsigned char> pointerOnDice = gt::rgbaPixels(frame());
    rightClick(1, 14);
    ASSERT_NE(menu(), nullptr);
    gt::click(frame(), 20, 20);
    idle();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(pattern(), p);
    EXPECT_EQ(gt::rgbaPixels(frame()), pointerOnDice);
    // Outside the step rows a right press opens nothing.
    gt::click(frame(), 81, 45, kRButton);
    idle();
    EXPECT_EQ(menu(), nullptr);
}

// One command with the pattern it starts from and the one it must give. The name only labels
// failures.
struct MenuCase {
    const char* name;
    int item;
    int subItem;
    bool linked;
    StepPattern before;
    StepPattern after;
};

// Turning left moves bits down: linked 0x3 becomes 0x80000001, as bit 1 goes to 0 and bit 0 wraps
// to 31. In stereo the wrap stays in each half, so bits 15 and 31 go to 0 and 16. Invert drops the
// tie on step 0 because that step goes off. Submenu rows count from 0: row 7 asks for 8 hits, each
// fourth step of 32, and row 3 for 4 hits in each half. Random at 25 % has room for just the eight
// downbeats, so even its result is fixed.
const MenuCase kMenuCases[] = {
    {"rotate left linked", kRotateLeft, -1, true, {0x00000003u, 0x00000001u}, {0x80000001u, 0x80000000u}},
    {"rotate right stereo halves", kRotateRight, -1, false, {0x80008000u, 0u}, {0x00010001u, 0u}},
    {"reverse linked", kReverse, -1, true, {0x00000001u, 0x00000001u}, {0x80000000u, 0x80000000u}},
    {"invert stereo", kInvert, -1, false, {0x0000FFFFu, 0x00000001u}, {0xFFFF0000u, 0u}},
    {"copy left to right", kCopyLR, -1, true, {0x00000005u, 0x00000004u}, {0x00050005u, 0x00040004u}},
    {"copy right to left", kCopyRL, -1, false, {0x00090000u, 0u}, {0x00090009u, 0u}},
    {"swap", kSwap, -1, false, {0x0000000Fu, 0u}, {0x000F0000u, 0u}},
    {"euclid 8 of 32", kEuclid, 7, true, {0xFFFFFFFFu, 0x000000FFu}, {0x11111111u, 0u}},
    {"euclid 4 of 16 per half", kEuclid, 3, false, {0u, 0u}, {0x11111111u, 0u}},
    {"random 25 %", kRandom, 0, true, {0xFFFFFFFFu, 0x3u}, {0x11111111u, 0u}},
    {"clear ties", kClearTies, -1, true, {0x0000000Fu, 0x00000003u}, {0x0000000Fu, 0u}},
};

TEST_F(Commands, EachMenuCommandChangesExactlyItsStepsThroughTheHost)
{
    for (const MenuCase& c : kMenuCases) {
        SCOPED_TRACE(c.name);
        setPattern(c.before, c.linked);
        clearCalls();
        // Taken after setPattern, because that call also writes the link parameter, which is among
        // those that must not move.
        const std::vector<float> others = params();
        runItem(c.item, c.subItem);
        EXPECT_EQ(pattern(), c.after);
        // Has to come before the undo below, which sends automation of its own to the host.
        expectEditsFor(changedBetween(c.before, c.after));
        // Nothing but gates and ties moved.
        for (int i = 0; i < kParamFirstGate; ++i)
            EXPECT_EQ(param(i), others[static_cast<size_t>(i)]) << i;
        // One undo step takes it all back.
        EXPECT_TRUE(editor->undo());
        EXPECT_EQ(pattern(), c.before);
    }
}

TEST_F(Commands, RandomDensitiesKeepTheirCountsAndDownbeats)
{
    // Rows 0, 1 and 2 give 8, 16 and 24 steps of the 32. The mask 0x11111111 picks steps 0, 4, 8
    // and so on to 28, which must be on at each density.
    for (const int item : {0, 1, 2}) {
        runItem(kRandom, item);
        const StepPattern p = pattern();
        EXPECT_EQ(std::popcount(p.gates), 8 * (item + 1));
        EXPECT_EQ(p.gates & 0x11111111u, 0x11111111u);
        EXPECT_EQ(p.ties, 0u);
    }
}

TEST_F(Commands, TheKeyboardWalksTheMenu)
{
    rightClick();
    ASSERT_NE(menu(), nullptr);
    // Down through the list: Undo (nothing to undo yet) is skipped.
    for (int i = 0; i < kClearTies; ++i)
        EXPECT_TRUE(gt::keyDown(frame(), vkey::kDown));
    EXPECT_EQ(menu()->getHighlight(0), kClearTies);
    // From row 9 one press has to land on row 12, over the two disabled rows, and the Up that
    // follows must cross them again.
    gt::keyDown(frame(), vkey::kDown);
    EXPECT_EQ(menu()->getHighlight(0), kRedo + 1) << "Undo and Redo are disabled";
    gt::keyDown(frame(), vkey::kUp);
    EXPECT_EQ(menu()->getHighlight(0), kClearTies);
    // Up to the Euclidean fill, into its submenu and out again.
    gt::keyDown(frame(), vkey::kUp);
    gt::keyDown(frame(), vkey::kUp);
    EXPECT_EQ(menu()->getHighlight(0), kEuclid);
    gt::keyDown(frame(), vkey::kRight);
    ASSERT_EQ(menu()->getOpenLevels(), 2);
    EXPECT_EQ(menu()->getHighlight(1), 0);
    gt::keyDown(frame(), vkey::kLeft);
    EXPECT_EQ(menu()->getOpenLevels(), 1);
    // Return opens it too; three steps down and Return runs "4".
    gt::keyDown(frame(), vkey::kReturn);
    ASSERT_EQ(menu()->getOpenLevels(), 2);
    // The highlight starts on row 0, so three presses reach row 3, which asks for 4 hits. Over 32
    // linked steps that is one in eight: bits 0, 8, 16 and 24, or 0x01010101.
    for (int i = 0; i < 3; ++i)
        gt::keyDown(frame(), vkey::kDown);
    EXPECT_TRUE(gt::keyDown(frame(), vkey::kReturn));
    idle();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(pattern().gates, 0x01010101u);
    // With something to undo, Undo is there and takes it back.
    rightClick();
    for (int i = 0; i < kUndo; ++i)
        gt::keyDown(frame(), vkey::kDown);
    EXPECT_EQ(menu()->getHighlight(0), kUndo);
    // Enter on the number pad has to run an item just as Return did. The result also shows that
    // the fill and the ties it cleared were one step.
    gt::keyDown(frame(), vkey::kEnter);
    idle();
    EXPECT_EQ(pattern(), (StepPattern{0x0000000Fu, 0x00000003u}));
}

TEST_F(Commands, MenuDrawnAtEveryScaleInsideTheWindow)
{
    // The window is closed while the scale changes, and the reopened one has to come up at the new
    // scale.
    for (const double scale : {1.5, 2.0}) {
        dispatch(effEditClose);
        editor->setHostScale(scale);
        openWindow();
        gt::mouseMove(frame(), stepCell(0, 3).h, stepCell(0, 3).v);
        idle();
        const std::vector<unsigned char> before = gt::rgbaPixels(frame());
        ASSERT_EQ(frame().getScale().value(), scale);
        rightClick();
        ASSERT_NE(menu(), nullptr);
        EXPECT_LE(menu()->getLevelBox(0).bottom, TessarelEditor::kHeight);
        // The amber highlight bar at the first item, in device pixels.
        const CRect item = menu()->getItemRect(0, 0);
        // Menu rectangles are in unscaled window units, while the pixel is read in device units,
        // hence the factor. One unit in from the corner keeps the probe off the item's edge.
        EXPECT_EQ(gt::pixel(frame(), static_cast<CCoord>((item.left + 1) * scale),
                            static_cast<CCoord>((item.top + 1) * scale)),
                  0xFAE100u);
        gt::keyDown(frame(), vkey::kEscape);
        idle();
        EXPECT_EQ(gt::rgbaPixels(frame()), before);
    }
}

TEST_F(Commands, EveryKindOfEditorChangeIsOneUndoStepAndRedoesToo)
{
    const std::vector<float> start = params();
    // Holds the state before any edit and after each of the five, so entry i - 1 is what undoing
    // edit i must give.
    std::vector<std::vector<float>> states{start};
    const CPoint cell = stepCell(0, 9);
    gt::click(frame(), cell.h, cell.v); // one cell
    states.push_back(params());
    gt::drag(frame(), stepCell(1, 0), {stepCell(1, 1), stepCell(1, 2), stepCell(1, 3)}); // a whole drag
    states.push_back(params());
    gt::drag(frame(), CPoint(81, 45), {CPoint(81, 55), CPoint(81, 65)}); // a knob gesture
    states.push_back(params());
    gt::click(frame(), 27, 18); // the dice
    states.push_back(params());
    runItem(kRotateLeft);
    states.push_back(params());
    for (size_t i = 1; i < states.size(); ++i)
        ASSERT_NE(states[i], states[i - 1]) << "step " << i << " changed something";

    for (size_t i = states.size() - 1; i > 0; --i) {
        // Cleared on each round, so the automation found below belongs to this undo alone.
        clearCalls();
        ASSERT_TRUE(editor->undo());
        EXPECT_EQ(params(), states[i - 1]) << "undo to " << i - 1;
        EXPECT_FALSE(automations().empty()) << "the host records the undo";
    }
    EXPECT_FALSE(editor->undo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(editor->redo());
        EXPECT_EQ(params(), states[i]) << "redo to " << i;
    }
    clearCalls();
    EXPECT_FALSE(editor->redo());
    EXPECT_TRUE(automations().empty()) << "redo with nothing to do changes nothing";
    EXPECT_TRUE(gestures().empty());
}

TEST_F(Commands, AHundredStepsSurviveTheWindowClosingAndAProgramChangeStartsAfresh)
{
    for (int i = 0; i < 110; ++i) {
        // Rows alternate and the cell moves on after each pair, so 32 clicks visit each gate once
        // and later rounds flip them back. Neighbouring clicks never hit the same cell.
        const CPoint cell = stepCell(i % 2, (i / 2) % 16);
        gt::click(frame(), cell.h, cell.v);
    }
    // The host's own changes are no steps.
    hostSet(kParamMix, 0.25f);
    dispatch(effEditClose);
    openWindow();
    int undone = 0;
    while (editor->undo())
        ++undone;
    // The history may drop its oldest steps, but 100 of the 110 must remain.
    EXPECT_GE(undone, 100);
    // Undo puts back only what an edit changed; restoring whole snapshots would have lost the
    // host's later mix value.
    EXPECT_EQ(param(kParamMix), 0.25f);
    // Checked first so that the false after the program change shows the history was emptied
    // there.
    EXPECT_TRUE(editor->canRedo());
    dispatch(effSetProgram, 0, 3);
    idle();
    EXPECT_FALSE(editor->canRedo());
    EXPECT_FALSE(editor->canUndo());
}

// A character key has virt 0 and a virtual key has character 0; handled is the answer the window
// must give.
struct KeyCase {
    const char* name;
    unsigned char virt;
    unsigned char modifier;
    int32_t character;
    bool handled;
};

TEST_F(Commands, ShortcutKeysAndOnlyThoseAreHandled)
{
    const CPoint cell = stepCell(0, 9);
    gt::click(frame(), cell.h, cell.v);
    const StepPattern edited = pattern();
    const KeyCase keys[] = {
        {"ctrl z", 0, kCtrl, 'z', true},         {"ctrl shift Z", 0, kCtrl | kShift, 'Z', true},
        {"ctrl Z", 0, kCtrl, 'Z', true},         {"ctrl y", 0, kCtrl, 'y', true},
        {"command z", 0, vkey::kModifierCommand, 'z', true},
        {"ctrl left", vkey::kLeft, kCtrl, 0, true}, {"ctrl right", vkey::kRight, kCtrl, 0, true},
        {"ctrl q", 0, kCtrl, 'q', false},        {"z", 0, 0, 'z', false},
        {"left", vkey::kLeft, 0, 0, false},      {"ctrl alt z", 0, kCtrl | vkey::kModifierAlternate, 'z', false},
        {"ctrl up", vkey::kUp, kCtrl, 0, false},
    };
    // Only the answer is checked here. The handled keys do act on the pattern, which is why it is
    // set back to the edited one before their effects are followed.
    for (const KeyCase& k : keys)
        EXPECT_EQ(gt::keyDown(frame(), k.virt, k.modifier, k.character), k.handled) << k.name;
    // What each does, step by step:
    setPattern(edited, true);
    clearCalls();
    gt::keyDown(frame(), vkey::kLeft, kCtrl);
    EXPECT_EQ(pattern(), rotateLeft(edited, PatternSpan::Whole));
    gt::keyDown(frame(), 0, kCtrl, 'z');
    EXPECT_EQ(pattern(), edited);
    gt::keyDown(frame(), 0, kCtrl, 'y');
    EXPECT_EQ(pattern(), rotateLeft(edited, PatternSpan::Whole));
    gt::keyDown(frame(), 0, kCtrl, 'z');
    gt::keyDown(frame(), 0, kCtrl | kShift, 'Z');
    EXPECT_EQ(pattern(), rotateLeft(edited, PatternSpan::Whole));
    // In stereo, both halves turn within themselves.
    setPattern({0x00018001u, 0u}, false);
    gt::keyDown(frame(), vkey::kRight, kCtrl);
    // In the low half 0x8001 turns to 0x0003, as bit 15 wraps to 0; in the high half 0x0001 turns
    // to 0x0002. Turned as one run of 32 it would be 0x00030002.
    EXPECT_EQ(pattern(), (StepPattern{0x00020003u, 0u}));
    // The host's key call answers the same way.
    EXPECT_EQ(dispatch(effEditKeyDown, 'z', 0, nullptr, vkey::kModifierCommand), 1);
    EXPECT_EQ(dispatch(effEditKeyDown, 'q', 0, nullptr, vkey::kModifierCommand), 0);
}

TEST_F(Commands, CopyInOneInstanceAndPasteInAnother)
{
    setPattern({0x11111111u | 0x40000u, 0x1u}, true);
    gt::keyDown(frame(), 0, kCtrl, 'c');
    EXPECT_EQ(status(), "PATTERN COPIED");

    // A second instance, its window open too.
    tessarel::vst2::Tessarel second(&HostRecord::callback);
    AEffect* e = second.getAeffect();
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);
    auto* secondEditor = dynamic_cast<TessarelEditor*>(second.getEditor());
    ASSERT_NE(secondEditor, nullptr);
    // Kept from before the paste, since the second instance's undo must return to its own pattern
    // and not to the copied one.
    const StepPattern own = secondEditor->currentPattern();
    EXPECT_TRUE(gt::keyDown(*secondEditor->getFrame(), 0, kCtrl, 'v'));
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(secondEditor->currentPattern(), (StepPattern{0x11151111u, 0x1u}));
    EXPECT_TRUE(secondEditor->undo());
    EXPECT_EQ(secondEditor->currentPattern(), own);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
}

TEST_F(Commands, PastingWhatIsNoPatternChangesNothingAndSaysSo)
{
    // Another program put a plain text on the clipboard.
    ASSERT_TRUE(frame().copyToClipboard("hello"));
    const std::vector<float> before = params();
    // A control is under the pointer and idle has run before the paste, so the message has to show
    // in spite of both.
    gt::mouseMove(frame(), stepCell(0, 3).h, stepCell(0, 3).v);
    idle();
    // The key counts as handled even when the clipboard text is refused.
    EXPECT_TRUE(gt::keyDown(frame(), 0, kCtrl, 'v'));
    idle();
    EXPECT_EQ(status(), "NOT A PATTERN");
    EXPECT_EQ(params(), before);
    EXPECT_TRUE(automations().empty());
    EXPECT_FALSE(editor->canUndo());
    // A pattern text with a tie on a step that is off: the tie stays off.
    ASSERT_TRUE(frame().copyToClipboard(writePatternText({0x1u, 0x3u})));
    gt::keyDown(frame(), 0, kCtrl, 'v');
    // Step 1 has a tie but no gate, so its tie is dropped; step 0 has both and keeps them.
    EXPECT_EQ(pattern(), (StepPattern{0x1u, 0x1u}));
}

} // namespace
