// AEffGUIEditor: the window's life cycle, idle, keys, wheel, knob mode and
// the edit gestures handed to the effect.
#include <gtest/gtest.h>

#include "gui_test_support.h"
#include "guikit/knob.h"

using namespace guitest;

namespace {
// An editor of two knobs in a 720 by 90 window that counts its open() and close() calls. Each
// open() builds a new frame and new knobs. Because close() does not clear the knob pointer, the
// tests use it only between an open() and the matching close().
class SmallEditor : public AEffGUIEditor {
public:
    explicit SmallEditor(AudioEffect* e) : AEffGUIEditor(e) { rect = CRect(0, 0, 720, 90); }
    bool open(void* parent) override
    {
        // The base class must run before a new frame is assigned: on a second open() it is this
        // call that closes the old window. Nothing in this class calls close(), yet the first test
        // counts one close after two opens.
        AEffGUIEditor::open(parent);
        ++opens;
        frame = new CFrame(CRect(0, 0, 720, 90), parent, this);
        knob = new CKnob(CRect(45, 9, 117, 81), &listener, 100, nullptr);
        frame->addView(knob);
        frame->addView(new CKnob(CRect(117, 9, 189, 81), &listener, 1006, nullptr));
        // Set once the frame exists, and it replaces a mode chosen earlier: a test that asks for
        // circular before opening finds the frame linear afterwards.
        setKnobMode(kLinearMode);
        return true;
    }
    void close() override
    {
        ++closes;
        AEffGUIEditor::close();
    }
    // Tag 100 becomes parameter 0 and tags from 1000 up become -1, meaning no parameter. Other
    // tags pass unchanged. The two knobs, tagged 100 and 1006, cover the first two cases.
    int32_t parameterIndexForTag(int32_t tag) const override { return tag == 100 ? 0 : tag >= 1000 ? -1 : tag; }
    RecordingListener listener;
    CKnob* knob = nullptr;
    int opens = 0, closes = 0;
};
} // namespace

TEST(EditorBase, OpenCloseAndASecondOpenActsAsCloseThenOpen)
{
    GestureEffect effect;
    auto* editor = new SmallEditor(&effect); // owned by the effect
    EXPECT_EQ(effect.getEditor(), editor);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 720);
    EXPECT_EQ(rect->bottom, 90);
    EXPECT_FALSE(editor->isOpen());
    editor->idle(); // closed: nothing happens

    EXPECT_TRUE(editor->open(nullptr));
    EXPECT_TRUE(editor->isOpen());
    EXPECT_TRUE(editor->getFrame()->isOffscreen());
    EXPECT_TRUE(editor->open(nullptr));
    EXPECT_EQ(editor->closes, 1);
    // Two views and not four: the second open() started from an empty frame.
    EXPECT_EQ(editor->getFrame()->getNbViews(), 2);
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getFrame(), nullptr);
    editor->open(nullptr); // left open: the effect deletes the editor, which deletes the frame
}

TEST(EditorBase, GesturesReachTheEffectThroughTheTagMapping)
{
    GestureEffect effect;
    auto* editor = new SmallEditor(&effect);
    editor->open(nullptr);
    CFrame& frame = *editor->getFrame();
    gt::mouseDown(frame, 80, 40, kLButton);
    gt::mouseMove(frame, 80, 20, kLButton);
    gt::mouseUp(frame, 80, 20, kLButton);
    gt::wheel(frame, 150, 40, 1.0f); // tag 1006: no parameter, nothing sent
    // The drag arrives as a single begin and end pair that carries index 0 and not the tag 100.
    EXPECT_EQ(effect.gestures, (std::vector<std::pair<char, int32_t>>{{'b', 0}, {'e', 0}}));
    EXPECT_EQ(editor->listener.events.size(), 2u);
}

TEST(EditorBase, KnobModeKeysWheelAndIdle)
{
    GestureEffect effect;
    auto* editor = new SmallEditor(&effect);
    EXPECT_TRUE(editor->setKnobMode(kCircularMode));
    EXPECT_EQ(editor->getKnobMode(), kCircularMode);
    editor->open(nullptr);
    EXPECT_EQ(editor->getFrame()->getKnobMode(), kLinearMode);
    EXPECT_FALSE(editor->onWheel(1.0f));

    VstKeyCode up{0, vkey::kUp, 0};
    EXPECT_FALSE(editor->onKeyDown(up)); // no focus yet
    editor->knob->setValue(0.5f);
    gt::click(*editor->getFrame(), 80, 40);
    EXPECT_TRUE(editor->onKeyDown(up));
    // One arrow key step is 0.1, so 0.5 becomes 0.6. This also shows that the click, needed for
    // the focus, left the value alone.
    EXPECT_NEAR(editor->knob->getValue(), 0.6f, 1e-6);
    EXPECT_FALSE(editor->onKeyUp(up));

    EXPECT_TRUE(editor->knob->isDirty());
    editor->idle();
    EXPECT_FALSE(editor->knob->isDirty());
    editor->close();
    EXPECT_FALSE(editor->onKeyDown(up));
}

// A VST 2.4 host's key and size calls answer exactly what the toolkit's own
// calls, which the other formats use, answer.
TEST(EditorBase, HostKeysAndSizeAreTheToolkitsOwn)
{
    GestureEffect effect;
    auto* editor = new SmallEditor(&effect);
    ASSERT_TRUE(editor->setUserScale(tessarel::gui::UiScale::fromStep(1)));
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(editor->getWindowRect(), CRect(0, 0, 1080, 135));
    // ERect stores its fields in the order top, left, bottom, right, so they are picked by name to
    // build the CRect. Scale step 1 is one and a half times 720 by 90, which gives 1080 by 135.
    EXPECT_EQ((CRect{rect->left, rect->top, rect->right, rect->bottom}), editor->getWindowRect());

    editor->open(nullptr);
    editor->knob->setValue(0.5f);
    gt::click(*editor->getFrame(), 80, 40); // the knob takes the focus
    VstKeyCode shiftUp{0, vkey::kUp, vkey::kModifierShift};
    EXPECT_TRUE(editor->onKeyDown(shiftUp));
    // With Shift the step is 0.01 instead of 0.1, so a modifier lost on the way from VstKeyCode
    // would give 0.6 here. The toolkit's own key event then takes the same small step back to 0.5.
    EXPECT_NEAR(editor->knob->getValue(), 0.51f, 1e-6); // the modifier came along
    CKeyEvent shiftDown;
    shiftDown.virt = vkey::kDown;
    shiftDown.modifier = vkey::kModifierShift;
    EXPECT_TRUE(editor->handleKeyDown(shiftDown));
    EXPECT_NEAR(editor->knob->getValue(), 0.5f, 1e-6);
    CKeyEvent letter;
    letter.character = 'a';
    VstKeyCode hostLetter{'a', 0, 0};
    EXPECT_FALSE(editor->handleKeyDown(letter)); // a knob uses no characters
    EXPECT_FALSE(editor->onKeyDown(hostLetter));
    editor->close();
    EXPECT_FALSE(editor->handleKeyDown(shiftDown));
}
