// The status line while the pointer rests on each control, and how it
// follows values that change under a resting pointer.
#include "editor_fixture.h"

using namespace editortest;

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

class Status : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openWindow();
    }
};

TEST_F(Status, ProductNameBeforeAnyControlWasEntered)
{
    EXPECT_EQ(status(), "TESSAREL 4.0");
    EXPECT_EQ(statusAt(210, 5), "TESSAREL 4.0"); // bare background
}

TEST_F(Status, EveryControlUnderThePointer)
{
    struct Case {
        int x, y;
        int parameter; // set by the host first; -1: none
        float value;
        const char* text;
    };
    const CPoint gate17 = stepCell(1, 0), gate6 = stepCell(0, 5), tie1 = stepCell(2, 0), tie32 = stepCell(3, 15);
    const Case cases[] = {
        {80, 45, 0, 1.0f, "MIX:100.0%"},
        {80, 45, 0, 0.0f, "MIX:0.0%"},
        {150, 45, 1, 0.5f, "RATE:1/16"},
        {150, 45, 1, 0.04f, "RATE:BYPASS"},
        {150, 45, 1, 0.05f, "RATE:1/2T"},
        {560, 45, 2, 0.51f, "SWING:+0.0%"},
        {560, 45, 2, 0.52f, "SWING:+0.2%"},
        {560, 45, 2, 0.0f, "SWING:-99.0%"},
        {630, 45, 3, 0.0f, "SHAPE:GATE"},
        {630, 45, 3, 0.5f, "SHAPE:RAMP"},
        {630, 45, 3, 1.0f, "SHAPE:TRAPEZOID"}, // 15 characters, passed whole
        {675, 45, 4, 0.5f, "SHAPE:50.0%"},     // the preview reports the Adjust knob
        {198, 36, 5, 1.0f, "32 LINKED GATES"},
        {198, 36, 5, 0.0f, "16 STEREO GATES"},
        {522, 54, 6, 1.0f, "TIED:STRETCH"},
        {522, 54, 6, 0.0f, "TIED:FILL"},
        {gate17.h, gate17.v, 23, 1.0f, "GATE 17:ON"}, // also in stereo operation (Link is off)
        {gate6.h, gate6.v, 12, 0.0f, "GATE 6:OFF"},
        {tie1.h, tie1.v, 39, 1.0f, "TIED 1:ON"},
        {tie32.h, tie32.v, 70, 0.0f, "TIED 32:OFF"},
        {27, 18, -1, 0.0f, "RANDOMISE ALL"},
        {27, 36, -1, 0.0f, "ALL GATES ON"},
        {27, 54, -1, 0.0f, "ALL GATES OFF"},
        {486, 45, -1, 0.0f, "MIDI LEARN:OFF"},
        {462, 45, -1, 0.0f, "TESSAREL 4.0"}, // the status line itself
        {300, 45, -1, 0.0f, "TESSAREL 4.0"}, // the splash over it
    };
    for (const Case& c : cases) {
        if (c.parameter >= 0)
            hostSet(c.parameter, c.value);
        EXPECT_EQ(statusAt(c.x, c.y), c.text) << c.x << "," << c.y;
    }
}

TEST_F(Status, AllTiesNamesWhatAPressWillDo)
{
    for (int i = 0; i < 32; ++i)
        hostSet(39 + i, 1.0f);
    EXPECT_EQ(statusAt(27, 72), "ALL TIES OFF");
    hostSet(39 + 17, 0.0f);
    EXPECT_EQ(status(), "ALL TIES ON");
}

TEST_F(Status, LearnButtonShowsTheArmedState)
{
    gt::click(frame(), 486, 45);
    EXPECT_EQ(status(), "MIDI LEARN:ON");
    gt::click(frame(), 486, 45);
    EXPECT_EQ(status(), "MIDI LEARN:OFF");
}

TEST_F(Status, StaysOnTheLastControlAndFollowsItsValue)
{
    hostSet(2, 0.5f);
    EXPECT_EQ(statusAt(560, 45), "SWING:+0.0%");
    EXPECT_EQ(statusAt(607, 45), "SWING:+0.0%"); // onto the bare background
    hostSet(2, 1.0f);                            // automation while the pointer rests there
    EXPECT_EQ(status(), "SWING:+99.0%");
    gt::mouseLeave(frame());
    hostSet(2, 0.0f);
    EXPECT_EQ(status(), "SWING:-99.0%");
}

TEST_F(Status, TextIsDrawnIntoTheStatusLine)
{
    const auto area = [&] {
        std::vector<uint32_t> px;
        for (int y = 40; y < 52; ++y)
            for (int x = 220; x < 480; ++x)
                px.push_back(gt::pixel(frame(), x, y));
        return px;
    };
    status();
    const auto product = area();
    hostSet(0, 1.0f);
    statusAt(80, 45);
    const auto mix = area();
    EXPECT_NE(mix, product);
    // A yellow glyph pixel shows somewhere on the line.
    bool lit = false;
    for (uint32_t p : mix)
        lit = lit || (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 180 && (p & 0xFF) < 80);
    EXPECT_TRUE(lit);
    statusAt(210, 5);
    EXPECT_EQ(area(), mix); // the background leaves the text as it was
}

} // namespace
