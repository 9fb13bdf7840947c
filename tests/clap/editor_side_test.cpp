// Changes made in the editor reach the host as output events: a gesture
// begin, the values, a gesture end, in the next process or flush.
#include <gtest/gtest.h>

#include <map>

#include "params/parameter_ids.h"
#include "tests/clap/in_process.h"

namespace tessarel::testing {
namespace {

// A block of silence, without transport or with the transport alone (as
// most of a host's blocks are).
void processSilence(ClapTestHost& host, bool withTransport = false)
{
    float buffer[32] = {};
    float* io[2] = {buffer, buffer};
    const clap::EventTransport transport = makeTransport(1.0, 120.0, true);
    host.process(io, io, 32, nullptr, withTransport ? &transport : nullptr);
}

TEST(ClapEditorSide, EditsReachTheHostAsGesturesWithPlainValues)
{
    for (const bool withTransport : {false, true}) {
        SCOPED_TRACE(withTransport ? "with the transport" : "without transport");
        ClapTestHost host({}, &clap_entry);
        ASSERT_TRUE(host.loaded()) << host.failure();
        ASSERT_TRUE(host.activate(44100.0, 32));
        EditController& editor = editorSideOf(host);
        editor.beginEdit(kParamRate);
        editor.setParameterAutomated(kParamRate, 0.5f);   // "1/16": choice 6
        editor.setParameterAutomated(kParamRate, 7.0f);   // clamped: choice 12
        editor.endEdit(kParamRate);
        editor.setParameterAutomated(kParamFirstGate, 0.0f);
        EXPECT_EQ(host.flushRequests, 1); // once until the host collects
        EXPECT_EQ(host.value(kParamRate), 12.0); // the effect has it at once

        processSilence(host, withTransport);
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
        processSilence(host, withTransport);
        EXPECT_TRUE(host.takeOutput().empty());

        editor.setParameterAutomated(kParamMix, 0.25f);
        EXPECT_EQ(host.flushRequests, 2);
    }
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

// However many values a drag makes before the host collects, each gesture
// the host sees is closed, and the next one starts with one begin.
TEST(ClapEditorSide, AGestureTheHostCollectsLateIsStillClosed)
{
    ClapTestHost host({}, &clap_entry);
    EditController& editor = editorSideOf(host);
    for (int gesture = 0; gesture < 3; ++gesture) {
        editor.beginEdit(kParamMix);
        for (int i = 0; i < 5000; ++i)
            editor.setParameterAutomated(kParamMix, (i % 100) / 100.0f);
        editor.beginEdit(kParamSwing); // a second gesture inside the first
        editor.setParameterAutomated(kParamSwing, 0.5f);
        editor.endEdit(kParamSwing);
        editor.endEdit(kParamMix);
    }
    host.flush();
    const std::vector<OutputEvent> out = host.takeOutput();
    ASSERT_FALSE(out.empty());
    std::map<uint32_t, int> open;
    for (const OutputEvent& e : out) {
        if (e.type == clap::kEventParamGestureBegin) {
            EXPECT_EQ(++open[e.paramId], 1) << "a second begin for " << e.paramId;
        } else if (e.type == clap::kEventParamGestureEnd) {
            EXPECT_EQ(--open[e.paramId], 0) << "an end without a begin for " << e.paramId;
        }
    }
    for (const auto& [id, count] : open)
        EXPECT_EQ(count, 0) << "gesture left open for " << id;
    EXPECT_EQ(out.front().type, clap::kEventParamGestureBegin);
    EXPECT_EQ(out.back().type, clap::kEventParamGestureEnd);

    // Collected, the next gesture arrives whole.
    editor.beginEdit(kParamMix);
    editor.setParameterAutomated(kParamMix, 0.25f);
    editor.endEdit(kParamMix);
    host.flush();
    const std::vector<OutputEvent> next = host.takeOutput();
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[0].type, clap::kEventParamGestureBegin);
    EXPECT_EQ(next[2].type, clap::kEventParamGestureEnd);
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
