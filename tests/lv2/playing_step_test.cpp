// The playing step as a message from the DSP to the UI on the notify port:
// sent when the step changes, and again after a tenth of a second of audio
// while the host runs the plug-in.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <lv2/atom/util.h>

#include "engine/playing_step.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"

using namespace tessarel;
using namespace tessarel::lv2;
using namespace tessarel::lv2test;

namespace {

// The steps sent in the last run.
std::vector<engine::PlayingStep> stepsSent(const Instance& instance)
{
    std::vector<engine::PlayingStep> steps;
    for (const Event& event : instance.notifications()) {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(event.atom.data());
        if (object->atom.type != urids().map(LV2_ATOM__Object) || object->body.otype != urids().map(kPlayingStepUri))
            continue;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get(object, urids().map(kValueUri), &value, 0);
        if (value != nullptr && value->type == urids().map(LV2_ATOM__Int))
            steps.push_back({static_cast<uint32_t>(reinterpret_cast<const LV2_Atom_Int*>(value)->body)});
    }
    return steps;
}

TEST(Lv2PlayingStep, SentOnChangeAndAgainAfterATenthOfASecond)
{
    Instance instance;
    ASSERT_TRUE(instance.ok());
    instance.activate();
    StereoBuffer input{4096, 3};
    StereoBuffer output{4096};
    const float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};

    instance.control(kParamLink) = 1.0f;
    instance.control(kParamRate) = 6.0f; // 1/16
    instance.addTime(0, 1.3, 120.0, 1.0); // step 5.2
    instance.addAtom(kPortMidiIn, 0, objectAtom(kUiOpenedUri, {}));
    instance.run(in, out, 64);
    std::vector<engine::PlayingStep> sent = stepsSent(instance);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].played());
    EXPECT_TRUE(sent[0].linked());
    EXPECT_EQ(sent[0].step(), 5);
    EXPECT_EQ(sent[0].blocks(), 0u) << "no block count in the message";
    // BYPASS: a change, sent at once; from then on the step stands still.
    instance.control(kParamRate) = 0.0f;
    instance.run(in, out, 64);
    sent = stepsSent(instance);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].bypass());
    // The same step a moment later: nothing new to say.
    instance.run(in, out, 64);
    EXPECT_TRUE(stepsSent(instance).empty());
    // A tenth of a second of audio later it is sent again, step or no step.
    int runs = 0;
    do {
        instance.run(in, out, 64);
        ++runs;
    } while (stepsSent(instance).empty() && runs < 200);
    ASSERT_LT(runs, 200);
    EXPECT_GE(runs * 64, 4410 - 64 * 3);
    EXPECT_LE(runs * 64, 4410 + 64);
    EXPECT_TRUE(stepsSent(instance).front().bypass());
}

// Port changes and the playing step are for a UI: told only while one said
// it opened and has not said it closed (a host may open several).
TEST(Lv2PlayingStep, TheUiIsToldOnlyWhileOneIsOpen)
{
    struct Case {
        const char* what;
        std::vector<const char*> messages; // in the first run, in this order
        bool told;
    };
    const Case cases[] = {
        {"no UI", {}, false},
        {"a UI opened", {kUiOpenedUri}, true},
        {"a UI opened and closed", {kUiOpenedUri, kUiClosedUri}, false},
        {"two opened, one closed", {kUiOpenedUri, kUiOpenedUri, kUiClosedUri}, true},
        {"a close before any open", {kUiClosedUri}, false},
        {"a close before an open", {kUiClosedUri, kUiOpenedUri}, true},
    };
    StereoBuffer input{64, 3};
    StereoBuffer output{64};
    const float* in[2] = {input.left.data(), input.right.data()};
    float* out[2] = {output.left.data(), output.right.data()};
    const LV2_URID portChange = urids().map(kPortChangeUri);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Instance instance;
        ASSERT_TRUE(instance.ok());
        instance.activate();
        instance.control(kParamLink) = 1.0f;
        instance.control(kParamRate) = 6.0f; // 1/16
        instance.addTime(0, 1.3, 120.0, 1.0);
        for (const char* type : c.messages)
            instance.addAtom(kPortMidiIn, 0, objectAtom(type, {}));
        instance.run(in, out, 64);
        EXPECT_EQ(stepsSent(instance).size(), c.told ? 1u : 0u) << "the step, at once";
        instance.control(kParamMix) = 0.25f;
        instance.run(in, out, 64);
        size_t portChanges = 0;
        for (const Event& event : instance.notifications()) {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(event.atom.data());
            portChanges += object->atom.type == urids().map(LV2_ATOM__Object) && object->body.otype == portChange;
        }
        EXPECT_EQ(portChanges, c.told ? 1u : 0u) << "the changed Mix port";
    }
}

} // namespace
