// MIDI patterns through the LV2 plug-in's midi_in: renders with notes at
// chosen frames against the VST 2.4 reference host that cuts blocks,
// selects programs and relocates as the contract says; the UI hears of a
// selection; the choice in the state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"
#include "tests/support/pattern_render.h"

using namespace tessarel;
using namespace tessarel::lv2test;
using namespace tessarel::testing;

namespace {

// Replaces the whole choice file (trunc), so nothing of an earlier test's choice stays in it. Call
// it before constructing the Instance that should start with this choice: the tests below give
// instances different choices purely by rewriting the file between constructions.
void writeChoice(Notes notes, Quantising quantise)
{
    std::filesystem::create_directories(userFolder());
    std::ofstream(std::filesystem::path(userFolder()) / "Tessarel-editor.txt", std::ios::trunc)
        << patternChoiceText(notes, quantise);
}

// The time once, at the start: the plug-in runs on from it as the VST 2.4
// host's positions do (p + frames * T / (60 * rate)).
PatternRender renderLv2(Instance& instance, const PatternSetup& s, const std::vector<PatternNote>& notes)
{
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and so cannot be
    // used in a function that returns a render.
    EXPECT_TRUE(instance.ok());
    EXPECT_TRUE(instance.loadPreset(world().presetOf(factoryName(0))));
    PatternRender out(patternFrames(s));
    for (int32_t b = 0; b < s.blocks; ++b) {
        if (b == 0)
            instance.addTime(0, s.start, s.tempo, s.playing ? 1.0 : 0.0);
        // Events last for one run only, so each note is queued just before the run of its own
        // block, with delta as the frame inside that block.
        for (const PatternNote& n : notes)
            if (n.block == b)
                instance.addMidi(n.delta, {n.bytes[0], n.bytes[1], n.bytes[2]});
        // Input is a function of the absolute frame, so the signal goes on unbroken across blocks
        // and does not depend on how they are cut: with blocks of 1000, block 3 starts at frame
        // 3000.
        const int64_t start = static_cast<int64_t>(b) * s.blockSize;
        std::vector<float> inL(static_cast<std::size_t>(s.blockSize)), inR(inL.size());
        for (int32_t i = 0; i < s.blockSize; ++i) {
            inL[static_cast<std::size_t>(i)] = patternInput(start + i, 0);
            inR[static_cast<std::size_t>(i)] = patternInput(start + i, 1);
        }
        const float* in[2] = {inL.data(), inR.data()};
        // The plug-in writes straight into the render at this block's place, so patternFrames(s)
        // has to cover blocks * blockSize frames.
        float* o[2] = {out.left.data() + start, out.right.data() + start};
        instance.run(in, o, static_cast<uint32_t>(s.blockSize));
    }
    return out;
}

// Goes through 2 * 2 * 3 * 3 = 36 combinations, each with a new Instance so that no pattern
// position or choice carries over.
TEST(Lv2Pattern, EveryModeAndQuantiseMatchesTheReferenceHost)
{
    for (int32_t blockSize : {64, 1000})
        for (bool playing : {true, false})
            for (Notes notes : {Notes::program, Notes::restart, Notes::both})
                for (Quantising quantise : {Quantising::off, Quantising::beat, Quantising::bar}) {
                    PatternSetup s;
                    s.blockSize = blockSize;
                    // Both sizes divide 120000 exactly (1875 blocks of 64, 120 of 1000), so every
                    // combination renders the same length.
                    s.blocks = 120000 / blockSize;
                    s.playing = playing;
                    s.start = 1.25;
                    s.notes = notes;
                    s.quantise = quantise;
                    writeChoice(notes, quantise);
                    const auto list = patternNotesAt(s, patternTestNotes());
                    Instance instance;
                    EXPECT_TRUE(renderLv2(instance, s, list) == referencePatternRender(s, list))
                        << blockSize << " " << patternChoiceText(notes, quantise) << " playing " << playing;
                }
}

TEST(Lv2Pattern, ChoiceOffIgnoresNotesBitForBit)
{
    writeChoice(Notes::off, Quantising::off);
    PatternSetup s;
    s.start = 1.25;
    // Both instances start with the same choice and get the same input and time; the notes are the
    // only difference, so any effect they have shows up as unequal renders.
    Instance withNotes, without;
    EXPECT_TRUE(renderLv2(withNotes, s, patternNotesAt(s, patternTestNotes())) == renderLv2(without, s, {}));
}

TEST(Lv2Pattern, TheUiHearsOfASelection)
{
    writeChoice(Notes::program, Quantising::off);
    PatternSetup s;
    // One block only: notifications() holds what the last run wrote, and a second block would
    // replace the messages that the note caused.
    s.blocks = 1;
    Instance instance;
    // A note-on for key 40 with velocity 100 at frame 10 of block 0; the render itself is not
    // needed.
    renderLv2(instance, s, {{0, 10, {0x90, 40, 100}}});
    const LV2_URID learned = urids().map(lv2::kLearnedChangeUri);
    const LV2_URID name = urids().map(lv2::kProgramNameUri);
    int changes = 0, names = 0;
    for (const Event& e : instance.notifications()) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(e.atom.data());
        changes += object->body.otype == learned;
        names += object->body.otype == name;
    }
    // A selection is told as one change message per parameter plus a single program name.
    EXPECT_EQ(changes, kNumParams);
    EXPECT_EQ(names, 1);
}

TEST(Lv2Pattern, StateCarriesTheChoiceAndOlderStatesLoadWithOff)
{
    writeChoice(Notes::restart, Quantising::beat);
    Instance source;
    LilvState* saved = source.saveState();
    writeChoice(Notes::off, Quantising::bar);
    Instance plain;
    LilvState* older = plain.saveState();

    // The target starts with a third choice, so matching either saved state below cannot come from
    // the file it was constructed under.
    writeChoice(Notes::both, Quantising::off);
    Instance target;
    target.restoreStateThenPorts(older);
    LilvState* afterOlder = target.saveState();
    EXPECT_TRUE(lilv_state_equals(afterOlder, older)); // the default, saved as before
    target.restoreStateThenPorts(saved);
    LilvState* afterSaved = target.saveState();
    EXPECT_TRUE(lilv_state_equals(afterSaved, saved));
    // Without this difference the two equalities above would prove nothing about the choice.
    EXPECT_FALSE(lilv_state_equals(saved, older));
    for (LilvState* state : {saved, older, afterOlder, afterSaved})
        lilv_state_free(state);
}

} // namespace

namespace {

// The choice the DSP last told the UI, or {-1, -1}.
std::pair<int, int> toldChoice(const Instance& instance)
{
    // Later messages overwrite earlier ones, so the last choice told in the run wins.
    std::pair<int, int> told{-1, -1};
    for (const Event& e : instance.notifications()) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(e.atom.data());
        if (object->body.otype != urids().map(lv2::kPatternChoiceUri))
            continue;
        // Must start as null: lv2_atom_object_get leaves the pointer of an absent key untouched,
        // and the check below relies on that.
        const LV2_Atom* index = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, urids().map(lv2::kIndexUri), &index, urids().map(lv2::kValueUri), &value, 0);
        if (index != nullptr && value != nullptr)
            told = {reinterpret_cast<const LV2_Atom_Int*>(index)->body, reinterpret_cast<const LV2_Atom_Int*>(value)->body};
    }
    return told;
}

TEST(Lv2Pattern, TheUiSetsTheChoiceAndHearsItBack)
{
    writeChoice(Notes::restart, Quantising::beat);
    Instance instance;
    const float silence[64] = {};
    float out[2][64];
    const float* in[2] = {silence, silence};
    float* o[2] = {out[0], out[1]};
    instance.addAtom(lv2::kPortMidiIn, 0, objectAtom(lv2::kUiOpenedUri, {}));
    instance.run(in, o, 64);
    // Restart reads as index 2 and beat as value 1, told in the same run that received the opened
    // message.
    EXPECT_EQ(toldChoice(instance), (std::pair<int, int>{2, 1}));

    instance.addAtom(lv2::kPortMidiIn, 0, objectAtom(lv2::kPatternChoiceUri, {{lv2::kIndexUri, 1}, {lv2::kValueUri, 0}}));
    instance.run(in, o, 64);
    EXPECT_EQ(toldChoice(instance), (std::pair<int, int>{1, 0}));
    // Out of range: refused, and the UI hears what the effect kept.
    instance.addAtom(lv2::kPortMidiIn, 0, objectAtom(lv2::kPatternChoiceUri, {{lv2::kIndexUri, 4}, {lv2::kValueUri, 0}}));
    instance.run(in, o, 64);
    EXPECT_EQ(toldChoice(instance), (std::pair<int, int>{1, 0}));
    // No message is queued for this run, so a choice seen here would be a repeat.
    instance.run(in, o, 64);
    EXPECT_EQ(toldChoice(instance), (std::pair<int, int>{-1, -1})); // told once
}

} // namespace
