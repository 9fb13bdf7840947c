// The editor's side of the component: its edits reach the host as
// begin/perform/end edit with the values the effect holds, and a view is
// asked for only by its name.
#include <gtest/gtest.h>

#include "editor/edit_controller.h"
#include "params/parameter_ids.h"
#include "plugin/vst3/component.h"
#include "plugin/vst3/component_factory.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

IComponent* made()
{
    void* obj = nullptr;
    vst3::createComponent(IComponent::kIid, &obj);
    return static_cast<IComponent*>(obj);
}

TEST(Vst3EditorSide, EditsReachTheHostAsGestures)
{
    IComponent* component = made();
    ASSERT_NE(component, nullptr);
    tessarel::EditController& editor = *static_cast<vst3::Component*>(component);
    Vst3TestHost host(component);
    ASSERT_TRUE(host.loaded()) << host.failure();
    host.handler.calls.clear();
    editor.beginEdit(kParamMix);
    editor.setParameterAutomated(kParamMix, 0.25f);
    editor.setParameterAutomated(kParamRate, 0.3f); // held as the nearest choice
    editor.endEdit(kParamMix);
    editor.beginEdit(kNumParams); // no such parameter: nothing to tell
    const std::vector<HandlerCall>& calls = host.handler.calls;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, HandlerCall::begin);
    EXPECT_EQ(calls[1].kind, HandlerCall::perform);
    EXPECT_EQ(calls[1].id, kParamMix);
    EXPECT_EQ(calls[1].value, 0.25);
    EXPECT_EQ(calls[2].id, kParamRate);
    EXPECT_EQ(calls[2].value, host.value(kParamRate));
    EXPECT_EQ(calls[2].value, static_cast<double>(0.083333336f * 4));
    EXPECT_EQ(calls[3].kind, HandlerCall::end);
    EXPECT_EQ(host.value(kParamMix), 0.25);
}

TEST(Vst3EditorSide, OnlyTheEditorViewIsMade)
{
    Vst3TestHost host(made());
    ASSERT_TRUE(host.loaded()) << host.failure();
    EXPECT_EQ(host.controller->createView("other"), nullptr);
    EXPECT_EQ(host.controller->createView(nullptr), nullptr);
    // This build's view, if any, is a view and holds the component.
    if (IPlugView* view = host.controller->createView("editor")) {
        void* same = nullptr;
        EXPECT_EQ(view->queryInterface(IPlugView::kIid, &same), kResultOk);
        view->release();
        view->release();
    }
}

} // namespace
} // namespace tessarel::testing
