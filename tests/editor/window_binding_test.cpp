// The window as a user plays with it: step cells, knobs, switches and
// buttons change parameters with automation, the pattern commands rewrite
// the pattern, and edit gestures reach the host with parameter indexes.
#include <bit>
#include <set>

#include "editor_fixture.h"

using namespace editortest;
using namespace tessarel;
using namespace tessarel::editor;

namespace {

// Plays the user against an open editor and checks the same action from several sides: the
// effect's parameters, the calls the host recorded, and the values, pixels and status text in the
// window. hostSet and setBits prepare a state without adding automation to the record, so what a
// test finds there comes from its pointer or key input. GoogleTest takes ownership of the
// environment registered here and sets it up before the first test, so the private folder is in
// place before an effect is constructed.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

class Binding : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openWindow();
        // Comes last, so that calls made while the effect and window start do not count in tests
        // that expect an empty or exact list.
        clearCalls();
    }
    // Rows 0 and 1 hold gates 1 to 16 and 17 to 32; rows 2 and 3 hold the ties of the same steps.
    void clickCell(int row, int cell)
    {
        const CPoint p = stepCell(row, cell);
        gt::click(frame(), p.h, p.v);
    }
    // Needs an open window and r from 0 to 3, because the result of the cast is dereferenced
    // directly.
    CRadioButtons& row(int r) { return *controlOf<CRadioButtons>(1001 + r); }
    uint32_t gates() { return bitsFrom(kParamFirstGate); }
    uint32_t ties() { return bitsFrom(kParamFirstTie); }
    // Packs 32 consecutive parameters into one word with step 1 in bit 0, the layout the
    // randomiser uses. Gate 6 is parameter 7 + 5 = 12 and becomes bit 5, or 0x20.
    uint32_t bitsFrom(int first)
    {
        uint32_t bits = 0;
        for (int i = 0; i < 32; ++i)
            bits |= param(first + i) > 0.5f ? 1u << i : 0u;
        return bits;
    }
    // Uses the host's path, which does not couple gates and ties as a click on a cell does. Tests
    // can therefore set up ties on steps whose gate is off.
    void setBits(int first, uint32_t bits)
    {
        for (int i = 0; i < 32; ++i)
            hostSet(first + i, (bits >> i) & 1u ? 1.0f : 0.0f);
    }
    // The right and bottom edges are exclusive, and the top byte of each pixel is dropped so that
    // only colour is compared. An 18 by 18 cell gives 972 bytes.
    std::vector<unsigned char> pixelsOf(const CRect& r)
    {
        std::vector<unsigned char> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = gt::pixel(frame(), x, y);
                out.insert(out.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                       static_cast<unsigned char>(p)});
            }
        return out;
    }
};

TEST_F(Binding, ClickOnGateSixSwitchesParameterTwelveWithAutomation)
{
    hostSet(12, 0.0f);
    // Host changes are drawn at the next idle call; without it the reference pixels could still
    // show the program's own state of this gate.
    idle();
    // Cells are 18 pixels square, so gate 6 spans x 306 to 324.
    const CRect cell(216 + 5 * 18, 18, 216 + 6 * 18, 36);
    const auto off = pixelsOf(cell);
    clickCell(0, 5);
    EXPECT_EQ(param(12), 1.0f);
    const auto sent = automations();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Call{audioMasterAutomate, 12, 1.0f}));
    for (const Call& c : sent)
        EXPECT_EQ(c, (Call{audioMasterAutomate, 12, 1.0f})); // the cell's state, nothing else
    // Touching a step picks the learn target even while learn is off.
    EXPECT_EQ(effect->getLearnTarget(), 12);
    EXPECT_TRUE(gestures().empty()); // a row names no single parameter
    EXPECT_EQ(status(), "GATE 6:ON");
    EXPECT_NE(pixelsOf(cell), off); // the lamp is lit
    clickCell(0, 5);
    EXPECT_EQ(param(12), 0.0f);
    EXPECT_EQ(status(), "GATE 6:OFF");
    EXPECT_EQ(pixelsOf(cell), off);
}

TEST_F(Binding, GateSwitchedOffLosesItsTie)
{
    // A step's tie lies 32 parameters above its gate: gate 5 is 7 + 4 = 11 and its tie is 39 + 4 =
    // 43.
    hostSet(11, 1.0f);
    hostSet(43, 1.0f);
    clickCell(0, 4); // gate 5
    const auto sent = automations();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Call{audioMasterAutomate, 11, 0.0f}));
    EXPECT_EQ(sent[1], (Call{audioMasterAutomate, 43, 0.0f}));
    EXPECT_EQ(param(11), 0.0f);
    EXPECT_EQ(param(43), 0.0f);
    EXPECT_EQ(row(0).getStep(4), 0.0f);
    EXPECT_EQ(row(2).getStep(4), 0.0f);
}

TEST_F(Binding, TieSwitchedOnSwitchesItsGateOn)
{
    hostSet(26, 0.0f);
    hostSet(58, 0.0f);
    clickCell(3, 3); // tie 20
    const auto sent = automations();
    ASSERT_GE(sent.size(), 2u);
    // The parameter the user touched is sent first and the one that follows from it second, the
    // same order as for a gate that takes its tie along.
    EXPECT_EQ(sent[0], (Call{audioMasterAutomate, 58, 1.0f}));
    EXPECT_EQ(sent[1], (Call{audioMasterAutomate, 26, 1.0f}));
    EXPECT_EQ(row(1).getStep(3), 1.0f);
    EXPECT_EQ(row(3).getStep(3), 1.0f);
    EXPECT_EQ(status(), "TIED 20:ON");
    // A tie switched off leaves its gate alone.
    clickCell(3, 3);
    EXPECT_EQ(param(58), 0.0f);
    EXPECT_EQ(param(26), 1.0f);
}

TEST_F(Binding, DragAndWheelOnARow)
{
    setBits(kParamFirstGate, 0);
    const CPoint from = stepCell(1, 2);
    gt::drag(frame(), from, {stepCell(1, 3), stepCell(1, 4), stepCell(1, 5)});
    // Bits 2 to 5 of the second row, shifted by 16, are bits 18 to 21 of the pattern.
    EXPECT_EQ(gates(), 0b111100u << 16); // gates 19 to 22
    gt::mouseMove(frame(), stepCell(1, 9).h, stepCell(1, 9).v);
    gt::wheel(frame(), stepCell(1, 9).h, stepCell(1, 9).v, 1.0f);
    // The first gate is 7, the second row adds 16 and the cell 9: parameter 32, gate 26.
    EXPECT_EQ(param(7 + 16 + 9), 1.0f);
    gt::wheel(frame(), stepCell(1, 9).h, stepCell(1, 9).v, -1.0f);
    EXPECT_EQ(param(7 + 16 + 9), 0.0f);
}

TEST_F(Binding, MixKnobDragIsAutomatedAsParameterZero)
{
    hostSet(0, 0.5f);
    gt::drag(frame(), {80, 45}, {{80, 35}, {80, 25}}); // 20 pixels up: +0.1
    EXPECT_FLOAT_EQ(param(0), 0.6f);
    const auto sent = automations();
    ASSERT_FALSE(sent.empty());
    for (const Call& c : sent)
        EXPECT_EQ(c.index, 0);
    EXPECT_FLOAT_EQ(sent.back().value, 0.6f);
    // Two pointer moves within one press must still form a single gesture, with one begin and one
    // end.
    EXPECT_EQ(HostRecord::instance().callsOf(audioMasterBeginEdit), (std::vector<Call>{{audioMasterBeginEdit, 0, 0}}));
    EXPECT_EQ(HostRecord::instance().callsOf(audioMasterEndEdit), (std::vector<Call>{{audioMasterEndEdit, 0, 0}}));
    // The Mix knob has tag 100 but parameter 0, so the host calls checked above must carry the
    // parameter index and not the tag.
    EXPECT_EQ(controlOf<CAnimKnob>(100)->getValue(), param(0));

    // Shift: five times finer.
    gt::drag(frame(), {80, 45}, {{80, 25}}, kLButton | kShift);
    // 20 pixels are worth 0.1 in a plain drag, so a fifth of that is 0.02 on top of 0.6.
    EXPECT_NEAR(param(0), 0.62f, 1e-6);
    // Ctrl-click: back to the default, full mix.
    gt::click(frame(), 80, 45, kLButton | kControl);
    EXPECT_EQ(param(0), 1.0f);
}

TEST_F(Binding, KnobsSwitchesAndButtons)
{
    hostSet(1, 0.0f);
    gt::drag(frame(), {150, 45}, {{150, -55}, {150, -165}}); // Rate: 210 pixels up, past the end
    // Rate is kept as a position from 0 to 12, so the expected value is built as position times
    // the float twelfth.
    EXPECT_EQ(param(1), 12 * 0.083333336f);
    hostSet(2, 0.5f);
    gt::wheel(frame(), 560, 45, 1.0f); // Swing: one notch
    EXPECT_FLOAT_EQ(param(2), 0.6f);
    gt::click(frame(), 630, 20); // Shape switch, top band
    EXPECT_EQ(param(3), 0.0f);
    gt::click(frame(), 630, 45);
    EXPECT_EQ(param(3), 0.5f);
    gt::click(frame(), 630, 70);
    EXPECT_EQ(param(3), 1.0f);
    // The starting value belongs to the program, so it is read first and the click is expected to
    // flip it.
    const float link = param(5);
    gt::click(frame(), 198, 36);
    EXPECT_EQ(param(5), 1.0f - link);
    const float tied = param(6);
    gt::click(frame(), 522, 54);
    EXPECT_EQ(param(6), 1.0f - tied);
    std::set<int32_t> automated;
    for (const Call& c : automations())
        automated.insert(c.index);
    EXPECT_EQ(automated, (std::set<int32_t>{1, 2, 3, 5, 6}));
}

TEST_F(Binding, GesturesCarryParameterIndexesOnly)
{
    gt::click(frame(), 80, 45);                  // Mix
    gt::wheel(frame(), 560, 45, 1.0f);           // Swing
    gt::click(frame(), 630, 45);                 // Shape
    gt::click(frame(), 675, 45);                 // Adjust, over the preview
    gt::click(frame(), 198, 36);                 // Link
    clickCell(0, 0);                             // a gate row
    gt::click(frame(), 27, 18);                  // Randomise
    gt::wheel(frame(), 27, 36, 1.0f);            // All gates on
    gt::click(frame(), 486, 45);                 // Learn
    gt::click(frame(), 486, 45);
    // Multisets keep duplicates, so a second begin or end for one control would fail. Rows,
    // command buttons and Learn stand for no single parameter and must open no gesture.
    std::multiset<int32_t> begun, ended;
    for (const Call& c : HostRecord::instance().callsOf(audioMasterBeginEdit))
        begun.insert(c.index);
    for (const Call& c : HostRecord::instance().callsOf(audioMasterEndEdit))
        ended.insert(c.index);
    EXPECT_EQ(begun, (std::multiset<int32_t>{0, 2, 3, 4, 5}));
    EXPECT_EQ(ended, begun);
}

TEST_F(Binding, KeysAndKnobModeFromTheHost)
{
    hostSet(0, 0.5f);
    gt::click(frame(), 80, 45); // the Mix knob takes the keyboard focus
    // A result of 1 tells the host that the editor used the key. A plain key step is 0.1 and a
    // Shift step 0.01.
    EXPECT_EQ(dispatch(effEditKeyDown, 0, vkey::kUp), 1);
    EXPECT_FLOAT_EQ(param(0), 0.6f);
    EXPECT_EQ(dispatch(effEditKeyDown, 0, vkey::kUp, nullptr, vkey::kModifierShift), 1);
    EXPECT_FLOAT_EQ(param(0), 0.61f);
    EXPECT_EQ(automations().back(), (Call{audioMasterAutomate, 0, param(0)}));

    // Circular mode: a press on the knob's right side jumps there.
    ASSERT_EQ(dispatch(effSetEditKnobMode, 0, kCircularMode), 1);
    // Starting from 0 separates the modes: a one-pixel linear drag would move the knob by only
    // 0.005, far from the middle.
    hostSet(2, 0.0f);
    gt::drag(frame(), {567, 15}, {{567, 14}}); // straight above the centre: the middle of the arc
    EXPECT_NEAR(param(2), 0.5f, 0.02f);
    // Every open starts in linear mode again.
    dispatch(effEditClose);
    openWindow();
    EXPECT_EQ(frame().getKnobMode(), kLinearMode);
}

// The generator state whose next draw gives `r1` and leaves `bAfter`.
RandomState stateGiving(uint32_t r1, uint32_t bAfter)
{
    // A draw computes r1 = rotl(a, 16) + b and then adds r1 to b. Undoing the addition gives the
    // old b, and the rotation then gives the old a; unsigned wraparound keeps both steps exact.
    const uint32_t b = bAfter - r1;
    return {std::rotr(r1 - b, 16), b};
}

TEST_F(Binding, RandomiseWritesTheDrawnPatternGatesFirst)
{
    struct Case {
        // bAfter serves twice: its low three bits choose the kind of pattern, and it is the addend
        // of the second draw.
        uint32_t r1, bAfter, gates;
    };
    const Case cases[] = {
        {0x9ABCDEF5u, 0x0BADC0D8u, 0x55555555u}, // k 0, low nibble 5: gates 1, 3, 5, ... 31
        {0x12345600u, 0x0BADC0D9u, 0x12345600u}, // k 1, low byte 0: r1 itself
        {0xC0FFEE77u, 0x0BADC0DFu, 0xC0FFEE77u}, // k 7: free pattern
    };
    for (const Case& c : cases) {
        // Ties start all on, so one that the press failed to rewrite would show.
        setBits(kParamFirstTie, 0xFFFFFFFFu);
        editor->setRandomState(stateGiving(c.r1, c.bAfter));
        // A tie needs its bit in the gates and in both draws. In the first case r2 is 0xEAA35B94,
        // which leaves ties 0x00005014: steps 3, 5, 13 and 15.
        const uint32_t r2 = std::rotl(c.r1, 16) + c.bAfter;
        clearCalls();
        gt::click(frame(), 27, 18);
        EXPECT_EQ(gates(), c.gates);
        EXPECT_EQ(ties(), c.gates & c.r1 & r2);
        const auto sent = automations();
        // All 64 parameters are sent once each, including those whose value does not change.
        ASSERT_EQ(sent.size(), 64u);
        for (int i = 0; i < 64; ++i) {
            const uint32_t bits = i < 32 ? c.gates : c.gates & c.r1 & r2;
            EXPECT_EQ(sent[i], (Call{audioMasterAutomate, 7 + i, (bits >> (i % 32)) & 1u ? 1.0f : 0.0f})) << i;
        }
        for (int cell = 0; cell < 16; ++cell)
            EXPECT_EQ(row(0).getStep(cell), (c.gates >> cell) & 1u ? 1.0f : 0.0f);
    }
}

TEST_F(Binding, RandomiseFromTheClockSeedDrawsAsTheGeneratorSays)
{
    // A copy taken before the click. Drawing from it predicts the pattern whatever the seed, and
    // the final comparison shows that the press advanced the editor's generator by exactly the
    // same draws.
    RandomState expected = editor->getRandomState();
    const RandomPattern pattern = randomisePattern(expected);
    gt::click(frame(), 27, 18);
    EXPECT_EQ(gates(), pattern.gates);
    EXPECT_EQ(ties(), pattern.ties);
    EXPECT_EQ(editor->getRandomState(), expected);
}

TEST_F(Binding, AllGatesOnAndOff)
{
    setBits(kParamFirstGate, 0x0F0F0F0Fu);
    setBits(kParamFirstTie, 0x00000101u);
    clearCalls();
    gt::click(frame(), 27, 36); // all gates on
    EXPECT_EQ(gates(), 0xFFFFFFFFu);
    EXPECT_EQ(ties(), 0x00000101u); // ties left alone
    // Sixteen gates were already on and are sent all the same; the ties are not sent.
    EXPECT_EQ(automations().size(), 32u);

    clearCalls();
    gt::click(frame(), 27, 54); // all gates off: every gate, then every tie
    EXPECT_EQ(gates(), 0u);
    EXPECT_EQ(ties(), 0u);
    const auto sent = automations();
    ASSERT_EQ(sent.size(), 64u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(sent[i], (Call{audioMasterAutomate, 7 + i, 0.0f}));
}

// Anything short of 32 ties counts as incomplete, so a press fills the gap; only a full set makes
// the press clear them.
TEST_F(Binding, AllTiesTogglesOnCompleteness)
{
    setBits(kParamFirstGate, 0);
    setBits(kParamFirstTie, 0xFFFFFFFEu); // 31 on
    EXPECT_EQ(statusAt(27, 72), "ALL TIES ON");
    gt::click(frame(), 27, 72);
    EXPECT_EQ(ties(), 0xFFFFFFFFu);
    EXPECT_EQ(gates(), 0u); // ties may stand on steps whose gate is off
    EXPECT_EQ(status(), "ALL TIES OFF");
    gt::click(frame(), 27, 72);
    EXPECT_EQ(ties(), 0u);
}

TEST_F(Binding, KickButtonReleasedOutsideDoesNothing)
{
    // A command button fires on release over itself, so dragging off before letting go cancels the
    // press.
    gt::mouseMove(frame(), 27, 18);
    gt::mouseDown(frame(), 27, 18);
    gt::mouseMove(frame(), 100, 5, kLButton);
    gt::mouseUp(frame(), 100, 5);
    EXPECT_TRUE(automations().empty());
    gt::wheel(frame(), 27, 54, -1.0f); // one notch fires once, either way
    // 32 gates and 32 ties from one run of the command; a second run would make 128.
    EXPECT_EQ(automations().size(), 64u);
}

} // namespace
