// The playing-step mark while a host processes at known song positions:
// LINK and STEREO, a stopped transport running on, BYPASS, and the window
// back to its picture without the mark 0.25 s after the last block.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/tessarel_editor.h"
#include "guikit/testing.h"
#include "params/parameter_ids.h"
#include "plugin/tessarel.h"

namespace {

using namespace tessarel;
namespace gt = tessarel::gui::testing;

VstTimeInfo hostTime{};
double now = 100.0; // the editor's clock, seconds

double testClock()
{
    return now;
}

intptr_t VSTCALLBACK timedHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<intptr_t>(&hostTime);
    return 0;
}

class PlayingStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostTime = VstTimeInfo{};
        hostTime.sampleRate = 44100.0;
        hostTime.tempo = 120.0;
        hostTime.flags = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
        effect = std::make_unique<vst2::Tessarel>(&timedHost);
        editor = dynamic_cast<TessarelEditor*>(effect->getEditor());
        ASSERT_NE(editor, nullptr);
        editor->setClock(testClock);
        AEffect* e = effect->getAeffect();
        e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
        e->setParameter(e, kParamRate, 0.5f);  // 1/16: a step is 5512.5 samples at 120 BPM
        e->setParameter(e, kParamSwing, 0.5f); // no swing
        ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);
        idle();
        still = gt::rgbaPixels(*editor->getFrame());
    }
    void TearDown() override
    {
        AEffect* e = effect->getAeffect();
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    }
    void idle()
    {
        AEffect* e = effect->getAeffect();
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    // One block of 441 frames (0.08 of a step) at song position `ppq`.
    void block(double ppq)
    {
        hostTime.ppqPos = ppq;
        std::vector<float> left(441, 0.25f), right(441, 0.25f);
        float* channels[2] = {left.data(), right.data()};
        AEffect* e = effect->getAeffect();
        e->processReplacing(e, channels, channels, 441);
    }
    void setLink(bool linked)
    {
        AEffect* e = effect->getAeffect();
        e->setParameter(e, kParamLink, linked ? 1.0f : 0.0f);
    }
    editor::StepMarks marks() const { return editor->getStepMarks(); }

    std::unique_ptr<vst2::Tessarel> effect;
    TessarelEditor* editor = nullptr;
    std::vector<unsigned char> still;
};

TEST_F(PlayingStep, MarksTheStepPlayedAtKnownPositions)
{
    struct Case {
        bool linked;
        double ppq; // quarters: four steps each
        editor::StepMarks expected;
    };
    const Case cases[] = {
        {true, 0.0, {0, -1}},   {true, 1.3, {5, -1}},  {true, 3.9, {15, -1}},
        {true, 4.0, {-1, 0}},   {true, 7.8, {-1, 15}}, {false, 1.3, {5, 5}},
        {false, 5.0, {4, 4}},   {false, 3.9, {15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "linked " << c.linked << " ppq " << c.ppq);
        setLink(c.linked);
        block(c.ppq);
        now += 0.01;
        idle();
        EXPECT_EQ(marks(), c.expected);
    }
    // The mark is drawn: the window differs from the still one.
    EXPECT_NE(gt::rgbaPixels(*editor->getFrame()), still);
}

TEST_F(PlayingStep, AStoppedTransportRunsOnAndBypassShowsNone)
{
    // The host keeps reporting the same position: the clock runs on from
    // it, 0.08 of a step per block.
    hostTime.flags &= ~kVstTransportPlaying;
    for (int i = 0; i < 30; ++i)
        block(1.0); // step 4, then on by 2.4 steps
    now += 0.01;
    idle();
    EXPECT_EQ(marks(), (editor::StepMarks{6, -1}));
    AEffect* e = effect->getAeffect();
    e->setParameter(e, kParamRate, 0.0f); // BYPASS
    block(1.0);
    now += 0.01;
    idle();
    EXPECT_EQ(marks(), editor::StepMarks{});
}

TEST_F(PlayingStep, GoneAQuarterSecondAfterTheLastBlockAndThePictureAsBefore)
{
    block(0.5);
    now += 0.01;
    idle();
    ASSERT_EQ(marks(), (editor::StepMarks{2, -1}));
    now += 0.2; // still within a quarter second of that block
    idle();
    EXPECT_EQ(marks(), (editor::StepMarks{2, -1}));
    now += 0.06;
    idle();
    EXPECT_EQ(marks(), editor::StepMarks{});
    EXPECT_EQ(gt::rgbaPixels(*editor->getFrame()), still);
    // Closed and opened again after processing stopped: no mark at all.
    block(0.75);
    AEffect* e = effect->getAeffect();
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    now += 1.0;
    ASSERT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 1);
    idle();
    EXPECT_EQ(marks(), editor::StepMarks{});
}

} // namespace
