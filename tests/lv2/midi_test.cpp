// MIDI learn through midi_in: controllers bound in the per-user file drive
// their parameters (and the UI is told, so that it can record them),
// learning from the UI's messages binds and saves, and the host's next port
// change wins over a learned change.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <lv2/atom/util.h>

#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"
#include "tests/support/test_host.h"

using namespace tessarel;
using namespace tessarel::lv2;
using namespace tessarel::lv2test;

namespace {

// Block length for both hosts. The MIDI frames used in the tests have to stay below it.
constexpr uint32_t kBlock = 512;

struct LearnedChange {
    int32_t index;
    float value;
};

// Decodes the last run's notifications in the order they were written, skipping other messages.
// Call it before the next run, which brings a new list.
std::vector<LearnedChange> learnedChanges(const Instance& instance)
{
    std::vector<LearnedChange> changes;
    for (const Event& event : instance.notifications()) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(event.atom.data());
        if (object->atom.type != urids().map(LV2_ATOM__Object) || object->body.otype != urids().map(kLearnedChangeUri))
            continue;
        const LV2_Atom* index = nullptr;
        const LV2_Atom* value = nullptr;
        // The key and pointer pairs end with the 0. A property that is absent leaves its pointer
        // null, and such a message is skipped.
        lv2_atom_object_get(object, urids().map(kIndexUri), &index, urids().map(kValueUri), &value, 0);
        if (index != nullptr && value != nullptr)
            changes.push_back({reinterpret_cast<const LV2_Atom_Int*>(index)->body,
                               reinterpret_cast<const LV2_Atom_Float*>(value)->body});
    }
    return changes;
}

// Input and output for eight blocks, numbered 0 to 7. Comparing the outputs of two Blocks relies
// on both having been built with the same input.
struct Blocks {
    StereoBuffer input{kBlock * 8, 9};
    StereoBuffer output{kBlock * 8};
    const float* in(int block, int channel) const
    {
        return (channel == 0 ? input.left : input.right).data() + block * kBlock;
    }
    float* out(int block, int channel) { return (channel == 0 ? output.left : output.right).data() + block * kBlock; }
};

// Set control values and add events before this call, since events count for the next run only.
void runLv2(Instance& instance, Blocks& blocks, int block)
{
    const float* in[2] = {blocks.in(block, 0), blocks.in(block, 1)};
    float* out[2] = {blocks.out(block, 0), blocks.out(block, 1)};
    instance.run(in, out, kBlock);
}

// Gives every controller message frame 100, while the LV2 side uses 100 and 200. The renders can
// still agree because a controller acts from the start of its block.
void runVst2(tessarel::testing::TestHost& host, Blocks& blocks, int block, const std::vector<std::vector<uint8_t>>& ccs = {})
{
    // Sized once, before pointers to its elements are taken; growing it later would leave them
    // dangling.
    std::vector<VstMidiEvent> midi(ccs.size());
    std::vector<VstEvent*> pointers;
    for (size_t e = 0; e < ccs.size(); ++e) {
        midi[e].type = kVstMidiType;
        midi[e].byteSize = sizeof(VstMidiEvent);
        midi[e].deltaFrames = 100;
        for (size_t i = 0; i < ccs[e].size(); ++i)
            midi[e].midiData[i] = static_cast<char>(ccs[e][i]);
        pointers.push_back(reinterpret_cast<VstEvent*>(&midi[e]));
    }
    if (!ccs.empty()) {
        // VstEvents ends in a two-pointer array; hosts allocate as many as they send.
        std::vector<uint8_t> storage(sizeof(VstEvents) + pointers.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = static_cast<int32_t>(pointers.size());
        for (size_t e = 0; e < pointers.size(); ++e)
            events->events[e] = pointers[e];
        // Sent before process, because the events belong to the block about to be rendered.
        host.dispatch(effProcessEvents, 0, 0, events);
    }
    float* in[2] = {const_cast<float*>(blocks.in(block, 0)), const_cast<float*>(blocks.in(block, 1))};
    float* out[2] = {blocks.out(block, 0), blocks.out(block, 1)};
    host.process(in, out, kBlock);
}

} // namespace

TEST(Lv2Midi, ABoundControllerChangesTheSoundAsInVst2AndTellsTheUi)
{
    // Pairs of controller and parameter, written before either plug-in is created so that both
    // start from the same bindings.
    writeUserFile({{21, kParamSwing}, {7, kParamFirstGate + 2}});
    Blocks lv2, vst2;
    Instance instance;
    ASSERT_TRUE(instance.ok());
    tessarel::testing::TestHost host;
    ASSERT_TRUE(host.loaded());
    host.resume(44100.0f, kBlock);
    // The LV2 instance gets no time events here and so runs at its initial 120 BPM; the VST 2.4
    // host has to match it.
    host.timeInfo.tempo = 120.0;

    runLv2(instance, lv2, 0);
    runVst2(host, vst2, 0);
    // Inside the block; it takes effect at the block's start, as in VST 2.4.
    instance.addMidi(100, {0xB3, 21, 127});
    // 0xB3 and 0xB9 are control changes on channels 4 and 10: the bindings go by controller
    // number, not by one fixed channel.
    instance.addMidi(200, {0xB9, 7, 63}); // gate 3 off: 63/127 is below one half
    runLv2(instance, lv2, 1);
    const auto changes = learnedChanges(instance);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].index, kParamSwing);
    EXPECT_EQ(changes[0].value, 1.0f);
    EXPECT_EQ(changes[1].index, kParamFirstGate + 2);
    // The UI gets the scaled value, about 0.496, not the off state that the gate makes of it.
    EXPECT_EQ(changes[1].value, 63 * 0.007874016f);
    runVst2(host, vst2, 1, {{0xB3, 21, 127}, {0xB9, 7, 63}});
    // The LV2 ports still hold their old values in these blocks, and the learned ones must stay in
    // force all the same. Only a change of the port itself takes over.
    for (int block = 2; block < 5; ++block) {
        runLv2(instance, lv2, block);
        runVst2(host, vst2, block);
    }

    // Latest wins: the host's next change of the port replaces the learned value.
    instance.control(kParamSwing) = 0.25f;
    host.setParameter(kParamSwing, 0.25f);
    for (int block = 5; block < 8; ++block) {
        runLv2(instance, lv2, block);
        runVst2(host, vst2, block);
    }
    // Covers all eight blocks: before the controllers, under the learned values and after the
    // host's change.
    EXPECT_TRUE(sameBits(lv2.output.left, vst2.output.left));
    EXPECT_TRUE(sameBits(lv2.output.right, vst2.output.right));
}

TEST(Lv2Midi, LearningFromTheUiBindsTheNextControllerAndSavesTheFile)
{
    for (bool withWorker : {true, false}) {
        SCOPED_TRACE(withWorker ? "with a worker" : "without a worker");
        // Clears what the previous pass saved, so that each pass has to learn the binding anew.
        writeUserFile({});
        Blocks blocks;
        {
            // Lives in an inner scope, so it is destroyed before the file is read at the end of
            // the pass.
            Instance instance(44100.0, withWorker);
            ASSERT_TRUE(instance.ok());
            // Learn mode goes on before the target is named. Both messages share frame 0, so the
            // order of these calls matters.
            instance.addAtom(kPortMidiIn, 0, objectAtom(kLearnModeUri, {{kValueUri, 1}}));
            instance.addAtom(kPortMidiIn, 0, objectAtom(kLearnTargetUri, {{kIndexUri, kParamMix}}));
            runLv2(instance, blocks, 0);
            instance.addMidi(10, {0xB0, 30, 64});
            instance.addMidi(20, {0xB0, 31, 127}); // not bound: the target was used up
            runLv2(instance, blocks, 1);
            const auto changes = learnedChanges(instance);
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].index, kParamMix);
            EXPECT_EQ(changes[0].value, 64 * 0.007874016f);

            // Leaving learn mode has the file saved. With a worker, the job runs right after this
            // block, so the file can be checked while the instance is alive.
            instance.addAtom(kPortMidiIn, 0, objectAtom(kLearnModeUri, {{kValueUri, 0}}));
            runLv2(instance, blocks, 2);
            if (withWorker) {
                const auto file = readUserFile();
                ASSERT_EQ(file.size(), 275u);
                // The last 128 of the 275 bytes hold one entry per controller, from byte 147 on.
                // Controller 30 must read 32 once bound to Mix; controller 31 came after the
                // target was used up and must read 31.
                EXPECT_EQ(file[147 + 30], 32);
                EXPECT_EQ(file[147 + 31], 31);
            }
        }
        // Without a worker the file is written outside the audio thread, at
        // the latest when the instance goes.
        const auto file = readUserFile();
        ASSERT_EQ(file.size(), 275u);
        EXPECT_EQ(file[147 + 30], 32);
    }
}
