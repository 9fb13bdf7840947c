// Every change from the host moves the matching control: automation,
// program changes, loaded chunks and learned MIDI controllers; and MIDI
// learn armed from the window.
#include <fstream>
#include <iterator>

#include "editor/shape_preview.h"
#include "editor_fixture.h"

using namespace editortest;
using namespace tessarel;
using namespace tessarel::editor;

namespace {

// Changes the effect from the host's side while the editor is open and checks that the controls
// follow without the change being sent back as automation. A control takes its new value at once,
// but its pixels wait for the next idle call. The learn tests join both directions: the window
// arms learning, a touched control becomes the target, the next MIDI controller is bound to it,
// and switching learn off writes the map to the per-user file. The environment registered here
// keeps that file in a private folder, so tests may delete it freely.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

class HostChanges : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openWindow();
        clearCalls();
    }
    // Suits changes that load a whole program. After a single hostSet a control may show the value
    // as told while the effect stores another, as a step set to exactly 0.5 does.
    void expectControlsFollowEffect()
    {
        EXPECT_EQ(controlOf<CAnimKnob>(100)->getValue(), param(0));
        EXPECT_EQ(controlOf<CAnimKnob>(1)->getValue(), param(1));
        EXPECT_EQ(controlOf<CAnimKnob>(2)->getValue(), param(2));
        EXPECT_EQ(controlOf<CVerticalSwitch>(3)->getValue(), param(3));
        EXPECT_EQ(controlOf<CAnimKnob>(4)->getValue(), param(4));
        EXPECT_EQ(controlOf<CMovieButton>(5)->getValue(), param(5));
        EXPECT_EQ(controlOf<CMovieButton>(6)->getValue(), param(6));
        // The preview has no parameter of its own; its picture follows from Shape and Adjust
        // together.
        EXPECT_EQ(controlOf<CMovieBitmap>(1005)->getValue(), previewValue(param(3), param(4)));
        for (int row = 0; row < 4; ++row)
            for (int cell = 0; cell < 16; ++cell)
                EXPECT_EQ(controlOf<CRadioButtons>(1001 + row)->getStep(cell), param(stepParameter(row, cell)));
    }
    // Reads a knob's 72 by 72 square, whose top is at y = 9; a `left` of 45 selects the Mix knob.
    std::vector<uint32_t> knobPixels(int left)
    {
        std::vector<uint32_t> px;
        for (int y = 9; y < 81; ++y)
            for (int x = left; x < left + 72; ++x)
                px.push_back(gt::pixel(frame(), x, y));
        return px;
    }
};

TEST_F(HostChanges, AutomationMovesEachControl)
{
    hostSet(0, 0.25f);
    hostSet(1, 0.75f);
    hostSet(2, 0.9f);
    hostSet(4, 0.8f);
    EXPECT_EQ(controlOf<CAnimKnob>(100)->getValue(), 0.25f);
    EXPECT_EQ(controlOf<CAnimKnob>(1)->getValue(), 0.75f); // the value as told, not the stored index
    EXPECT_EQ(controlOf<CAnimKnob>(2)->getValue(), 0.9f);
    EXPECT_EQ(controlOf<CAnimKnob>(4)->getValue(), 0.8f);
    hostSet(0, 7.0f); // clamped by the effect before the editor hears of it
    EXPECT_EQ(controlOf<CAnimKnob>(100)->getValue(), 1.0f);
    hostSet(5, 0.7f);
    EXPECT_EQ(controlOf<CMovieButton>(5)->getValue(), 1.0f);
    // Exactly half is off for a switch, unlike a step cell, which lights at 0.5.
    hostSet(6, 0.5f);
    EXPECT_EQ(controlOf<CMovieButton>(6)->getValue(), 0.0f);
    // Parameter 70 is the last tie, 39 + 31, shown in the last cell of the fourth row.
    hostSet(70, 1.0f);
    EXPECT_EQ(controlOf<CRadioButtons>(1004)->getStep(15), 1.0f);
    EXPECT_TRUE(automations().empty()); // the host's own changes are not echoed
}

TEST_F(HostChanges, ShapeSwitchTakesThreePositionsAndMovesThePreview)
{
    // The switch divides the range into thirds, and the border at one third belongs to the lower
    // position. Rounding to the nearest half would wrongly put both 0.7 and 0.33333334 in the
    // middle.
    const std::pair<float, float> cases[] = {{0.6f, 0.5f}, {0.7f, 1.0f}, {0.33333334f, 0.0f}, {0.2f, 0.0f}};
    hostSet(4, 1.0f);
    for (const auto& [value, position] : cases) {
        hostSet(3, value);
        EXPECT_EQ(controlOf<CVerticalSwitch>(3)->getValue(), position) << value;
        EXPECT_EQ(controlOf<CMovieBitmap>(1005)->getValue(), previewValue(position, 1.0f)) << value;
    }
    hostSet(3, 0.5f);
    hostSet(4, 1.0f);
    // The extra half places the value midway through picture 65, so a small rounding error cannot
    // tip it into a neighbour.
    EXPECT_EQ(controlOf<CMovieBitmap>(1005)->getValue(), 65.5f * 0.01010101f); // picture 65
}

TEST_F(HostChanges, HalfIsOffForTheEffectButLightsTheCell)
{
    // Switched on first, so that the 0 read back afterwards is the result of the second call.
    hostSet(9, 1.0f);
    hostSet(9, 0.5f);
    EXPECT_EQ(param(9), 0.0f);
    EXPECT_EQ(controlOf<CRadioButtons>(1001)->getStep(2), 1.0f);
}

TEST_F(HostChanges, ControlsAreRedrawnAtTheNextIdle)
{
    hostSet(0, 0.0f);
    idle();
    const auto before = knobPixels(45);
    hostSet(0, 1.0f); // from the host: nothing drawn yet
    EXPECT_EQ(knobPixels(45), before);
    idle();
    EXPECT_NE(knobPixels(45), before);
    EXPECT_EQ(controlOf<CAnimKnob>(100)->currentFrame(), 54);
}

TEST_F(HostChanges, ProgramChangeMovesEverything)
{
    // Takes every seventh program from 1 to 57.
    for (int program = 1; program < 60; program += 7) {
        dispatch(effSetProgram, 0, program);
        expectControlsFollowEffect();
    }
}

TEST_F(HostChanges, LoadedChunkMovesEverything)
{
    dispatch(effSetProgram, 0, 9);
    void* data = nullptr;
    // Index 1 asks for the current program alone; 0 would ask for the whole bank.
    const auto size = dispatch(effGetChunk, 1, 0, &data);
    ASSERT_EQ(size, 48);
    // Copied at once, because the buffer belongs to the effect and later calls may change it.
    std::vector<unsigned char> chunk(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    // Moves to another program, so that the controls can only match again through the loaded
    // chunk.
    dispatch(effSetProgram, 0, 0);
    ASSERT_NE(dispatch(effSetChunk, 1, size, chunk.data()), 0);
    expectControlsFollowEffect();
    EXPECT_EQ(controlOf<CRadioButtons>(1001)->getStepMask(),
              effect->programBank().programs[9].gates & 0xFFFFu);
}

TEST_F(HostChanges, LearnArmedFromTheWindowBindsTheNextController)
{
    hostSet(2, 0.5f);
    gt::click(frame(), 486, 45); // learn on
    EXPECT_TRUE(editor->getLearnActive());
    EXPECT_EQ(effect->getLearnMode(), 1);
    EXPECT_EQ(controlOf<CMovieButton>(1010)->getValue(), 1.0f);

    gt::drag(frame(), {560, 45}, {{560, 25}}); // touch Swing
    EXPECT_EQ(effect->getLearnTarget(), 2);
    EXPECT_FLOAT_EQ(param(2), 0.6f);
    EXPECT_TRUE(automations().empty()); // changes while learning are not automation

    controlChange(0, 21, 127); // from the host's audio thread, through the dispatcher
    // A map entry is 32 plus the parameter index, so Swing is stored as 34.
    EXPECT_EQ(effect->learnMapEntry(21), 32 + 2);
    EXPECT_EQ(param(2), 1.0f);
    EXPECT_EQ(controlOf<CAnimKnob>(2)->getValue(), 1.0f); // the controller moves the knob
    controlChange(5, 21, 0);                              // any channel
    EXPECT_EQ(controlOf<CAnimKnob>(2)->getValue(), 0.0f);

    // With the old file gone, the one read below must come from switching learn off.
    std::filesystem::remove(PrivateConfigFolder::userFile());
    gt::click(frame(), 486, 45); // learn off: the map goes to the per-user file
    EXPECT_FALSE(editor->getLearnActive());
    EXPECT_EQ(effect->getLearnMode(), 0);
    std::ifstream in(PrivateConfigFolder::userFile(), std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), 275u);
    // The map takes one byte per controller from offset 147, and 147 + 128 gives the 275 bytes. An
    // unbound controller reads 31, one below the entry for parameter 0.
    EXPECT_EQ(file[147 + 21], 34);
    EXPECT_EQ(file[147 + 20], 31);

    // Learn off: the same turn is automation again.
    clearCalls();
    gt::drag(frame(), {80, 45}, {{80, 35}});
    ASSERT_FALSE(automations().empty());
    EXPECT_EQ(automations().back().index, 0);
}

TEST_F(HostChanges, StepToggledBeforeLearningStaysArmed)
{
    gt::click(frame(), stepCell(0, 2).h, stepCell(0, 2).v); // gate 3 (index 9) while learn is off
    gt::click(frame(), 486, 45);
    EXPECT_EQ(effect->getLearnTarget(), 9);
    // The message that binds a controller also applies its value, so the cell goes dark at once.
    controlChange(0, 40, 0);
    EXPECT_EQ(effect->learnMapEntry(40), 32 + 9);
    EXPECT_EQ(controlOf<CRadioButtons>(1001)->getStep(2), 0.0f);
    // 64 / 127 is about 0.504, just above the half that switches a step on.
    controlChange(0, 40, 64);
    EXPECT_EQ(controlOf<CRadioButtons>(1001)->getStep(2), 1.0f);
    gt::click(frame(), 486, 45);
}

TEST_F(HostChanges, SwitchingLearnOffSavesEvenWhenNothingWasLearned)
{
    std::filesystem::remove(PrivateConfigFolder::userFile());
    gt::click(frame(), 486, 45);
    // Arming learn must not write anything; the file appears only when learn is switched off.
    EXPECT_FALSE(std::filesystem::exists(PrivateConfigFolder::userFile()));
    gt::click(frame(), 486, 45);
    EXPECT_EQ(std::filesystem::file_size(PrivateConfigFolder::userFile()), 275u);
}

} // namespace
