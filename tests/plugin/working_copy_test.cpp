// The engine's settings that every parameter change keeps in line with the
// current program, and the editor notification.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "plugin/tessarel.h"
#include "tests/support/quiet_host.h"

namespace {

using tessarel::testing::quietHost;


// Checks that three views of the current program agree: its record in the bank, the working copy
// of atomics, and the values the engine derives from them. Each test changes the effect through
// setProgram or setParameter and then reads the views through the fixture's accessors. An editor
// that records its calls stands in for the real one to show what the effect reports and in which
// order. Derived numbers are compared exactly, so a change in the order of the arithmetic can fail
// a test.
struct Notification {
    int32_t index;
    float value;
};

class RecordingEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    void setParameter(int32_t index, float value) override { seen.push_back({index, value}); }
    std::vector<Notification> seen;
};

struct WorkingCopy : ::testing::Test {
    std::unique_ptr<tessarel::vst2::Tessarel> effect = std::make_unique<tessarel::vst2::Tessarel>(quietHost);
    const tessarel::WorkingCopy& working() const { return effect->effectCore().workingCopy(); }
    // Returns a view by value, so it has to be fetched again after each change.
    tessarel::engine::EngineView engine() const { return effect->engineView(); }
    const tessarel::GateProgram& record() const
    {
        return effect->programBank().programs[effect->getProgram()];
    }
};

} // namespace

TEST_F(WorkingCopy, EqualsTheCurrentRecordAfterEveryProgramChange)
{
    for (int p = 0; p < tessarel::kNumPrograms; ++p) {
        effect->setProgram(p);
        const tessarel::GateProgram& r = record();
        EXPECT_EQ(working().gates.load(), r.gates) << p;
        EXPECT_EQ(working().ties.load(), r.ties) << p;
        EXPECT_EQ(working().flags.load(), r.flags) << p;
        EXPECT_EQ(working().mix.load(), r.mix) << p;
        EXPECT_EQ(working().swing.load(), r.swing) << p;
        EXPECT_EQ(working().adjust.load(), r.adjust) << p;
        const tessarel::engine::EngineView e = engine();
        EXPECT_EQ(e.gates, r.gates) << p;
        EXPECT_EQ(e.ties, r.ties) << p;
        EXPECT_EQ(e.linked, (r.flags & 0x40) != 0) << p;
        // Bit 7 is inverted: ties are filled when it is clear.
        EXPECT_EQ(e.fillTies, (r.flags & 0x80) == 0) << p;
        EXPECT_EQ(e.shape, (r.flags >> 4) & 3) << p;
        EXPECT_EQ(e.mix, r.mix) << p;
        EXPECT_EQ(e.adjust, r.adjust) << p;
        // The doubling is done in float and the rest in double, as the exact comparison needs. A
        // swing of 0.75 gives d = 0.5 and a split of 0.25 * 0.98 + 1.01 = 1.255.
        const double d = static_cast<double>(2.0f * r.swing) - 1.0;
        EXPECT_EQ(e.swingSplit, (d > 0.0 ? d * d : -(d * d)) * 0.98 + 1.01) << p;
    }
}

TEST_F(WorkingCopy, RateSetsStepsPerQuarterAndBypass)
{
    // Index 0 is the bypass. From 3 on, each odd index is 1.5 times the entry before it, as
    // triplets are.
    const double table[13] = {1.0, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0};
    for (int r = 0; r < 13; ++r) {
        effect->setParameter(tessarel::kParamRate, static_cast<float>(r) / 12.0f);
        EXPECT_EQ(engine().stepsPerQuarter, table[r]) << r;
        EXPECT_EQ(engine().bypass, r == 0) << r;
        // The record keeps half the index in the low three bits and the odd one in bit 3: index 5
        // is stored as 2 | 8 = 0x0A.
        EXPECT_EQ(record().flags & 0x0F, (r / 2) | (r % 2 ? 0x08 : 0)) << r;
    }
}

TEST_F(WorkingCopy, SwingSplitFromTheSwingValue)
{
    // The curve is symmetric around 1.01: 0.25 gives 1.01 - 0.245 and 0.75 gives 1.01 + 0.245.
    const std::pair<float, double> cases[] = {
        {0.0f, 0.030000000000000027}, {0.25f, 0.765}, {0.5f, 1.01}, {0.75f, 1.255}, {1.0f, 1.99}};
    for (const auto& [v, split] : cases) {
        effect->setParameter(tessarel::kParamSwing, v);
        EXPECT_EQ(engine().swingSplit, split) << v;
    }
}

TEST_F(WorkingCopy, StepTablesFollowEveryParameterChange)
{
    // Linked, all gates on, ties on steps 2..4 only, STRETCH, neutral swing.
    effect->setParameter(tessarel::kParamLink, 1.0f);
    effect->setParameter(tessarel::kParamSwing, 0.5f);
    for (int s = 0; s < 32; ++s) {
        effect->setParameter(tessarel::kParamFirstGate + s, 1.0f);
        effect->setParameter(tessarel::kParamFirstTie + s, s >= 2 && s <= 4 ? 1.0f : 0.0f);
    }
    effect->setParameter(tessarel::kParamTiedMode, 1.0f);
    auto t = engine().tables;
    // Neutral swing makes even steps 1.01 and odd steps 0.99 long. Steps 2 to 4 therefore stretch
    // over 3.01: the scale is 1 / 3.01, step 3 starts at 1.01 / 3.01 and step 4 at 2 / 3.01. Step
    // 5 has no tie and keeps its own length.
    EXPECT_EQ(t.scale[3], 0.33222591362126247);
    EXPECT_EQ(t.offset[3], 0.3355481727574751);
    EXPECT_EQ(t.offset[4], 0.6644518272425249);
    EXPECT_EQ(t.scale[5], 1.0 / 0.99);

    effect->setParameter(tessarel::kParamTiedMode, 0.0f);
    // Without stretching, step 3 is scaled by its own length and starts at 0 again, although its
    // tie is still set.
    t = engine().tables;
    EXPECT_EQ(t.scale[3], 1.0 / 0.99);
    EXPECT_EQ(t.offset[3], 0.0);
}

TEST_F(WorkingCopy, EditorHearsAcceptedChangesWithTheClampedValue)
{
    // The recording editor takes the place of the effect's own one and is
    // owned by the effect from here on.
    std::unique_ptr<AEffEditor> own(effect->getEditor());
    // Constructing the editor with the effect is enough to install it, as the next line checks.
    auto* editor = new RecordingEditor(effect.get());
    EXPECT_EQ(effect->getEditor(), editor);
    // Valid indices run from 0 to 70, so these are the nearest ones outside and must reach neither
    // the record nor the editor.
    effect->setParameter(71, 1.0f);
    effect->setParameter(-1, 1.0f);
    EXPECT_TRUE(editor->seen.empty());

    effect->setParameter(0, 3.0f);
    effect->setParameter(2, std::numeric_limits<float>::quiet_NaN());
    effect->setParameter(9, 0.7f);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(editor->seen.size(), 3u);
    EXPECT_EQ(editor->seen[0].index, 0);
    EXPECT_EQ(editor->seen[0].value, 1.0f);
    EXPECT_EQ(editor->seen[1].value, 0.0f);
    // Index 9 is the gate of step 2, which is stored as one bit, yet the editor hears the 0.7 that
    // was sent.
    EXPECT_EQ(editor->seen[2].value, 0.7f);

    editor->seen.clear();
    effect->setProgram(4);
    // A program change reports all 71 parameters, in index order.
    ASSERT_EQ(editor->seen.size(), 71u);
    for (int i = 0; i < 71; ++i)
        EXPECT_EQ(editor->seen[i].index, i);
}

TEST_F(WorkingCopy, SettingOneStepChangesOnlyItsBit)
{
    effect->setProgram(1);
    const uint32_t gates = record().gates;
    // Flips the step whatever its state is. Gates start at parameter 7, so 16 is step 9, and the
    // XOR below leaves just bit 9 if no other step moved.
    effect->setParameter(16, 1.0f - effect->getParameter(16));
    EXPECT_EQ(record().gates ^ gates, 1u << 9);
    EXPECT_EQ(engine().gates ^ gates, 1u << 9);
}
