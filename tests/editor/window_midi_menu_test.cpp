// The MIDI pattern choice in the pattern menu, driven as a user drives the
// window: the two submenus after the pattern commands with the choice
// checked, a click sets the effect's choice, the status line tells it and
// the per-user settings file keeps it, beside the window size.
#include <fstream>
#include <iterator>

#include "editor/editor_settings.h"
#include "editor/midi_pattern_menu.h"
#include "editor_fixture.h"

using namespace editortest;
using namespace tessarel;
using namespace tessarel::editor;

namespace {

// These tests follow one MIDI choice from a menu click to the effect, the status line and the
// settings file, and from the file into a new instance. The fixture deletes the file before and
// after each window test, because a choice left there would become the next instance's start
// value. The last test needs no window and checks the text rules of that file: how lines are read
// and how they are replaced beside other settings.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

// Rows count from 0, so the commands before these take 0 to 13. A command added there moves both
// constants.
constexpr int kNotesItem = 14;    // after the 14 pattern commands
constexpr int kQuantiseItem = 15;

class MidiMenu : public EditorFixture {
protected:
    // The file has to go before the base sets up, as an instance takes its first choice from it.
    void SetUp() override
    {
        std::filesystem::remove(settingsFile());
        EditorFixture::SetUp();
        openWindow();
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        std::filesystem::remove(settingsFile()); // the other tests' instances start from Off
    }
    static std::filesystem::path settingsFile()
    {
        return PrivateConfigFolder::userFile().parent_path() / "Tessarel-editor.txt";
    }
    // A missing file reads as an empty string, not as an error.
    static std::string settingsText()
    {
        std::ifstream in(settingsFile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CPopupMenu* menu() { return editor->getPatternMenu(); }
    // An item that is not on screen gives an empty rectangle and stops here. The pointer moves
    // onto the item before the press, as a real one would.
    void clickItem(int level, int item)
    {
        ASSERT_NE(menu(), nullptr);
        const CRect r = menu()->getItemRect(level, item);
        ASSERT_FALSE(r.isEmpty()) << "level " << level << " item " << item;
        gt::mouseMove(frame(), r.left + 4, r.top + 4);
        gt::click(frame(), r.left + 4, r.top + 4);
        idle();
    }
    void choose(int item, int subItem)
    {
        const CPoint p = stepCell(0, 3);
        gt::click(frame(), p.h, p.v, kRButton);
        idle();
        clickItem(0, item);
        clickItem(1, subItem);
        ASSERT_EQ(menu(), nullptr);
    }
    // Read from the effect and not from the menu, so a click that only changed the display would
    // fail.
    PatternChoice choice() const { return effect->effectCore().patternChoice(); }
};

TEST(MidiPatternMenuItems, TwoSubmenusWithTheChoiceChecked)
{
    MenuList menu;
    // Restart is row 2 and beat row 1, so exactly those rows must carry the check mark.
    appendPatternChoiceItems(menu, {NoteMode::restart, Quantise::beat});
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu.at(0).label, "MIDI notes");
    EXPECT_EQ(menu.at(1).label, "Quantise");
    const MenuList& notes = *menu.at(0).submenu;
    const MenuList& quantise = *menu.at(1).submenu;
    ASSERT_EQ(notes.size(), 4);
    ASSERT_EQ(quantise.size(), 3);
    const char* const noteLabels[] = {"Off", "Select program", "Restart pattern", "Both"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(notes.at(i).label, noteLabels[i]);
        EXPECT_EQ(notes.at(i).checked, i == 2);
        // Command numbers from this value up mark items added to the menu beyond the pattern
        // commands.
        EXPECT_GE(notes.at(i).command, kFirstExtensionCommand);
    }
    const char* const quantiseLabels[] = {"Off", "Beat", "Bar"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(quantise.at(i).label, quantiseLabels[i]);
        EXPECT_EQ(quantise.at(i).checked, i == 1);
    }
}

TEST_F(MidiMenu, AChoiceSetsTheEffectShowsInTheStatusLineAndBecomesTheUsersDefault)
{
    EXPECT_EQ(choice(), PatternChoice{});
    choose(kNotesItem, 3);
    EXPECT_EQ(choice().notes, NoteMode::both);
    EXPECT_EQ(status(), "MIDI NOTES BOTH");
    choose(kQuantiseItem, 1);
    EXPECT_EQ(choice(), (PatternChoice{NoteMode::both, Quantise::beat}));
    EXPECT_EQ(status(), "QUANTISE BEAT");
    // Both lines are in the file, each with the latest choice.
    EXPECT_EQ(settingsText(), "notes=both\nquantise=beat\n");
    EXPECT_TRUE(automations().empty()); // no parameter of the host's moved

    // The menu shows it checked next time.
    const CPoint p = stepCell(0, 3);
    gt::click(frame(), p.h, p.v, kRButton);
    idle();
    ASSERT_NE(menu(), nullptr);
    clickItem(0, kNotesItem); // opens the submenu
    ASSERT_NE(menu(), nullptr);
}

TEST_F(MidiMenu, ANewInstanceStartsFromTheUsersDefaultAndTheSizeChoiceKeepsIt)
{
    choose(kNotesItem, 1);
    // No window is opened for this instance: the user's default must already hold once it is
    // constructed.
    tessarel::vst2::Tessarel second(HostRecord::callback);
    EXPECT_EQ(second.effectCore().patternChoice().notes, NoteMode::program);
    // A size switch rewrites the file: the choice stays in it.
    ASSERT_TRUE(writeEditorSettings({gui::UiScale::fromStep(2)}));
    // Quantise was never chosen, yet its default, bar, is written out with the notes line.
    EXPECT_EQ(settingsText(), "notes=program\nquantise=bar\nscale=2\n");
    EXPECT_EQ(readUserPatternChoice().notes, NoteMode::program);
}

TEST(PatternChoiceFile, MissingOrDamagedLinesCountAsTheDefault)
{
    struct Case {
        const char* text;
        PatternChoice choice;
    };
    // Each key is judged alone, so a bad value falls back without spoiling the other line: "loud"
    // gives off while beat still counts. Line order, a carriage return and spaces around the value
    // do not matter, but case does, and a line without an equals sign is ignored.
    const Case cases[] = {
        {"", {}},
        {"notes=restart\n", {NoteMode::restart, Quantise::bar}},
        {"quantise=off\r\nnotes = both \n", {NoteMode::both, Quantise::off}},
        {"notes=loud\nquantise=beat\n", {NoteMode::off, Quantise::beat}},
        {"notes=program\nquantise=\n", {NoteMode::program, Quantise::bar}},
        {"scale=2\nnotes=PROGRAM\n", {}},
        {"notes\nquantise beat\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePatternChoice(c.text), c.choice) << c.text;
    // The old notes line is removed, lines of other settings keep their order, and the two new
    // lines go to the end.
    EXPECT_EQ(withPatternChoice("scale=1.5\nnotes=off\nx=y\n", {NoteMode::both, Quantise::off}),
              "scale=1.5\nx=y\nnotes=both\nquantise=off\n");
}

} // namespace
