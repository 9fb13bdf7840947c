// Changes made in the editor reach the host as output events: a gesture
// begin, the values, a gesture end, in the next process or flush.
#include <gtest/gtest.h>

#include "params/parameter_ids.h"
#include "tests/clap/in_process.h"

namespace tessarel::testing {
namespace {

// Runs one 32-frame block in place, with both channels sharing one buffer, so that the plug-in can
// push its waiting output events. An active host must allow blocks of at least 32 frames.
void processSilence(ClapTestHost& host)
{
    float buffer[32] = {};
    float* io[2] = {buffer, buffer};
    host.process(io, io, 32);
}

TEST(ClapEditorSide, EditsReachTheHostAsGesturesWithPlainValues)
{
    // The linked entry puts the plug-in in the test's own program, where editorSideOf can reach
    // it.
    ClapTestHost host({}, &clap_entry);
    ASSERT_TRUE(host.loaded()) << host.failure();
    ASSERT_TRUE(host.activate(44100.0, 32));
    EditController& editor = editorSideOf(host);
    editor.beginEdit(kParamRate);
    editor.setParameterAutomated(kParamRate, 0.5f);   // "1/16": choice 6
    editor.setParameterAutomated(kParamRate, 7.0f);   // clamped: choice 12
    editor.endEdit(kParamRate);
    // No gesture surrounds this change, so it adds one value event: begin, two values, end and
    // this one make 5.
    editor.setParameterAutomated(kParamFirstGate, 0.0f);
    EXPECT_EQ(host.flushRequests, 1); // once until the host collects
    EXPECT_EQ(host.value(kParamRate), 12.0); // the effect has it at once

    processSilence(host);
    const std::vector<OutputEvent> out = host.takeOutput();
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].type, clap::kEventParamGestureBegin);
    EXPECT_EQ(out[0].paramId, static_cast<uint32_t>(kParamRate));
    EXPECT_EQ(out[1].type, clap::kEventParamValue);
    EXPECT_EQ(out[1].value, 6.0);
    EXPECT_EQ(out[2].value, 12.0);
    EXPECT_EQ(out[3].type, clap::kEventParamGestureEnd);
    EXPECT_EQ(out[4].paramId, static_cast<uint32_t>(kParamFirstGate));
    EXPECT_EQ(out[4].value, 0.0);
    // An edit is handed over once, so a second block brings nothing.
    processSilence(host);
    EXPECT_TRUE(host.takeOutput().empty());

    // The earlier request was met by the first block, so a new edit has to ask again.
    editor.setParameterAutomated(kParamMix, 0.25f);
    EXPECT_EQ(host.flushRequests, 2);
}

TEST(ClapEditorSide, InactiveTheHostCollectsByFlush)
{
    ClapTestHost host({}, &clap_entry);
    EditController& editor = editorSideOf(host);
    editor.beginEdit(kParamSwing);
    editor.setParameterAutomated(kParamSwing, 0.75f);
    editor.endEdit(kParamSwing);
    host.flush();
    const std::vector<OutputEvent> out = host.takeOutput();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[1].value, 0.75);
}

TEST(ClapEditorSide, ChangesTheHostNeverCollectedEndInARescan)
{
    ClapTestHost host({}, &clap_entry);
    EditController& editor = editorSideOf(host);
    // No block or flush runs between these 5000 edits, so the plug-in has to request a main-thread
    // callback and tell the host to read the values again.
    for (int i = 0; i < 5000; ++i)
        editor.setParameterAutomated(kParamMix, (i % 100) / 100.0f);
    ASSERT_TRUE(host.serveCallback());
    ASSERT_FALSE(host.rescans.empty());
    EXPECT_TRUE(host.rescans.back() & clap::kParamRescanValues);
}

TEST(ClapEditorSide, LearnModeChangesAreNotReported)
{
    ClapTestHost host({}, &clap_entry);
    EditController& editor = editorSideOf(host);
    editor.setParameter(kParamAdjust, 0.2f);
    host.flush();
    EXPECT_TRUE(host.takeOutput().empty());
    // 0.2f widened to double differs from 0.2, so the expected value goes through float too.
    EXPECT_EQ(host.value(kParamAdjust), static_cast<double>(0.2f));
}

} // namespace
} // namespace tessarel::testing
