// The editor's size as a VST 2.4 host sees it: effEditGetRect at every
// scale, the host's 'PreS'/'AeCs' hint, audioMasterSizeWindow on a change
// while the window is open, and the user's own choice from a click on the
// TESSAREL mark, kept in the per-user settings file beside Tessarel.dat.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_settings.h"
#include "editor/tessarel_editor.h"
#include "guikit/testing.h"
#include "plugin/tessarel.h"
#include "tests/support/user_folders.h"

namespace {

namespace gt = tessarel::gui::testing;
using tessarel::gui::UiScale;

// This pair goes in index and value of effVendorSpecific, and the scale itself travels in opt, so
// 2.0f there means twice the size.
constexpr int32_t kScaleIndex = 0x50726553; // 'PreS'
constexpr int32_t kScaleValue = 0x41654373; // 'AeCs'

// One call from the plug-in, without its ptr and opt. For audioMasterSizeWindow the index is the
// width and the value the height. The defaulted comparison lets whole lists be checked with
// EXPECT_EQ.
struct HostCall {
    int32_t opcode, index;
    intptr_t value;
    bool operator==(const HostCall&) const = default;
};
// Global because the host callback is a plain function without a context argument. It grows
// through a whole test, across a second effect too, and is emptied only in SetUp.
std::vector<HostCall> calls;
// The host's answer to audioMasterSizeWindow: 1 accepts the new size, 0 plays a host that cannot
// resize.
intptr_t sizeAnswer = 1;

intptr_t VSTCALLBACK host(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    // Answered before recording, so version queries never show up in the lists the tests compare.
    if (opcode == audioMasterVersion)
        return 2400;
    calls.push_back({opcode, index, value});
    return opcode == audioMasterSizeWindow ? sizeAnswer : 0;
}

std::vector<HostCall> callsOf(int32_t opcode)
{
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
        if (c.opcode == opcode)
            out.push_back(c);
    return out;
}

class WindowSize : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder;
        // what an earlier run with the same id left is removed first.
        folder = std::filesystem::temp_directory_path() / ("tessarel-size-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "config");
        tessarel::testing::setUserFolders(folder, folder / "config");
        setenv("DISPLAY", "", 1); // no desktop scale
        unsetenv("GDK_SCALE");
        calls.clear();
        sizeAnswer = 1;
        // Comes last, so the effect is built with the folders, the environment and the host's
        // answer already in place.
        makeEffect();
    }
    void TearDown() override
    {
        // The effect goes before its folder does. The editor pointer is borrowed from the effect
        // and dangles from here on.
        effect.reset();
        std::filesystem::remove_all(folder);
    }
    void makeEffect()
    {
        effect = std::make_unique<tessarel::vst2::Tessarel>(&host);
        editor = dynamic_cast<tessarel::TessarelEditor*>(effect->getEditor());
        // A failure here returns from makeEffect only. Called from SetUp it still keeps the test
        // body from running; called from within a test, the test goes on.
        ASSERT_NE(editor, nullptr);
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        AEffect* e = effect->getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, opt);
    }
    // The size the host is told, open or closed. The effect stores a pointer to its own rectangle
    // in r; if it stores none, 0 by 0 fails the comparison instead of crashing.
    std::pair<int, int> hostRect()
    {
        ERect* r = nullptr;
        EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &r), 1);
        return r != nullptr ? std::make_pair(r->right - r->left, r->bottom - r->top) : std::make_pair(0, 0);
    }
    // The size really drawn, read from the frame's back buffer, so the tests call it only between
    // effEditOpen and effEditClose.
    std::pair<int, int> windowPixels()
    {
        const PixelSurface& b = editor->getFrame()->getBackBuffer();
        return {b.width, b.height};
    }
    std::filesystem::path settingsFile() const { return folder / "config" / "Tessarel" / "Tessarel-editor.txt"; }
    // A file that is missing or cannot be read gives an empty string.
    std::string settingsText() const
    {
        std::ifstream in(settingsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Binary mode and the string's own length put every byte in the file, a NUL included. The
    // temporary stream closes at the end of the statement, so the next dispatch finds the full
    // text.
    void writeSettings(const std::string& text)
    {
        std::filesystem::create_directories(settingsFile().parent_path());
        std::ofstream(settingsFile(), std::ios::binary) << text;
    }
    // A click on the TESSAREL mark at the right edge, then the host's idle.
    void clickSizeSwitch()
    {
        // The point is the same at every scale, given on the 720 by 90 panel and not in window
        // pixels.
        gt::click(*editor->getFrame(), 712, 45);
        dispatch(effEditIdle);
    }

    std::filesystem::path folder;
    std::unique_ptr<tessarel::vst2::Tessarel> effect;
    tessarel::TessarelEditor* editor = nullptr;
};

} // namespace

TEST_F(WindowSize, HostHintSetsTheSizeBeforeAndWhileTheWindowIsOpen)
{
    EXPECT_EQ(hostRect(), std::make_pair(720, 90));
    EXPECT_EQ(dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, 2.0f), 1);
    EXPECT_TRUE(callsOf(audioMasterVendorSpecific).empty()) << "the hint is ours, not passed on";
    EXPECT_EQ(hostRect(), std::make_pair(1440, 180));
    ASSERT_EQ(dispatch(effEditOpen), 1);
    EXPECT_EQ(windowPixels(), std::make_pair(1440, 180));
    // The hint came before the window, which opened at the right size, so there was nothing to ask
    // of the host.
    EXPECT_TRUE(callsOf(audioMasterSizeWindow).empty());

    dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, 1.5f);
    // 720 x 1.5 = 1080 and 90 x 1.5 = 135. The list is not cleared in between, so this is also the
    // first request of the test.
    EXPECT_EQ(callsOf(audioMasterSizeWindow), (std::vector<HostCall>{{audioMasterSizeWindow, 1080, 135}}));
    EXPECT_EQ(windowPixels(), std::make_pair(1080, 135));
    EXPECT_EQ(hostRect(), std::make_pair(1080, 135));

    // Not a scale: no hint, so the window goes back to 1.
    dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, std::nanf(""));
    EXPECT_EQ(windowPixels(), std::make_pair(720, 90));
    EXPECT_EQ(callsOf(audioMasterSizeWindow).back(), (HostCall{audioMasterSizeWindow, 720, 90}));

    // Other vendor-specific messages still go to the host.
    dispatch(effVendorSpecific, 0x61626364, 7, nullptr, 2.0f);
    EXPECT_EQ(callsOf(audioMasterVendorSpecific), (std::vector<HostCall>{{audioMasterVendorSpecific, 0x61626364, 7}}));
    dispatch(effEditClose);
}

TEST_F(WindowSize, AHostThatCannotResizeKeepsTheWindowAsItIs)
{
    ASSERT_EQ(dispatch(effEditOpen), 1);
    sizeAnswer = 0;
    dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, 2.0f);
    // The host is asked once and says no; window and reported rectangle must then both stay at the
    // old size.
    EXPECT_EQ(callsOf(audioMasterSizeWindow).size(), 1u);
    EXPECT_EQ(windowPixels(), std::make_pair(720, 90));
    EXPECT_EQ(hostRect(), std::make_pair(720, 90));
    clickSizeSwitch(); // automatic (1) -> 1: nothing to ask
    clickSizeSwitch(); // 1 -> 1.5: refused, not remembered
    EXPECT_EQ(windowPixels(), std::make_pair(720, 90));
    EXPECT_EQ(settingsText(), "scale=1\n");
    dispatch(effEditClose);
}

// 1x, 1.5x, 2x, automatic: each click asks the host for the new size, and
// the choice is written to the settings file and counts over the host hint.
TEST_F(WindowSize, ClickOnTheMarkCyclesTheSizeAndRemembersIt)
{
    // With a hint of 2, automatic differs from 1x, so the first click makes a visible change.
    dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, 2.0f);
    ASSERT_EQ(dispatch(effEditOpen), 1);
    EXPECT_EQ(windowPixels(), std::make_pair(1440, 180));
    // Starts from automatic; the fifth click shows that the cycle begins again.
    const struct {
        std::pair<int, int> size;
        const char* file;
    } steps[] = {{{720, 90}, "scale=1\n"}, {{1080, 135}, "scale=1.5\n"}, {{1440, 180}, "scale=2\n"},
                 {{1440, 180}, "scale=auto\n"}, {{720, 90}, "scale=1\n"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.file);
        clickSizeSwitch();
        EXPECT_EQ(windowPixels(), step.size);
        EXPECT_EQ(hostRect(), step.size);
        EXPECT_EQ(settingsText(), step.file);
    }
    // Five clicks but four requests: going from 2x to automatic under a hint of 2 leaves 1440 by
    // 180 as it is.
    EXPECT_EQ(callsOf(audioMasterSizeWindow),
              (std::vector<HostCall>{{audioMasterSizeWindow, 720, 90},
                                     {audioMasterSizeWindow, 1080, 135},
                                     {audioMasterSizeWindow, 1440, 180},
                                     {audioMasterSizeWindow, 720, 90}}));
    // Clicks on controls and on the bare panel elsewhere change nothing.
    gt::click(*editor->getFrame(), 705, 5);
    gt::click(*editor->getFrame(), 600, 85);
    dispatch(effEditIdle);
    // Had either click counted as one on the mark, the file would now say 1.5.
    EXPECT_EQ(settingsText(), "scale=1\n");
    dispatch(effEditClose);

    // The choice belongs to the user: a new instance opens at it, and a
    // closed editor follows a choice made elsewhere when the host asks.
    writeSettings("scale=1.5\n");
    // Destroyed first, since makeEffect builds the new effect before it lets go of the old one.
    effect.reset();
    makeEffect();
    // The new instance has had no hint and would report 720 by 90 without the file.
    EXPECT_EQ(hostRect(), std::make_pair(1080, 135));
    writeSettings("scale=2\n");
    EXPECT_EQ(hostRect(), std::make_pair(1440, 180));
    ASSERT_EQ(dispatch(effEditOpen), 1);
    EXPECT_EQ(windowPixels(), std::make_pair(1440, 180));
    dispatch(effEditClose);
    EXPECT_TRUE(std::filesystem::exists(folder / "config" / "Tessarel")) << "beside Tessarel.dat";
}

TEST_F(WindowSize, DamagedOrUnreadableSettingsAreNoChoice)
{
    // A hint of 1.5 makes the fallback recognisable: it is neither the plain 720 by 90 nor a size
    // the damaged texts name.
    dispatch(effVendorSpecific, kScaleIndex, kScaleValue, nullptr, 1.5f);
    // The explicit length 8 keeps the NUL after the 2. The last text begins with a valid line, yet
    // its 5008 bytes are to count as no choice.
    const std::string damaged[] = {"scale=3\n", "scale=\n", "scale=1.5x\n", std::string("scale=2\0", 8),
                                   "scale=2\n" + std::string(5000, '#')};
    for (const std::string& text : damaged) {
        writeSettings(text);
        EXPECT_EQ(hostRect(), std::make_pair(1080, 135)) << "the host hint, for " << text.substr(0, 12);
    }
    std::filesystem::remove(settingsFile());
    std::filesystem::create_directory(settingsFile()); // a folder where the file should be
    EXPECT_EQ(hostRect(), std::make_pair(1080, 135));
    ASSERT_EQ(dispatch(effEditOpen), 1);
    clickSizeSwitch(); // cannot be written: the window still changes
    // The click leads from automatic, 1.5 by the hint, to 1x.
    EXPECT_EQ(windowPixels(), std::make_pair(720, 90));
    dispatch(effEditClose);
}

TEST(EditorSettings, TextRoundTripAndDamage)
{
    using tessarel::EditorSettings;
    // Steps 0, 1 and 2 stand for 1, 1.5 and 2; an empty step means automatic. In the last case a
    // bad second line also cancels the good first one.
    const struct {
        const char* text;
        std::optional<int32_t> step;
    } cases[] = {
        {"scale=1\n", 0},        {"scale=1.5\n", 1},          {"scale=2", 2},
        {"scale=auto\n", {}},    {" scale = 2 \r\n", 2},      {"other=5\nscale=1.5\n", 1},
        {"", {}},                {"garbage", {}},            {"scale=3\n", {}},
        {"scale=2\nscale=x\n", {}},
    };
    for (const auto& c : cases) {
        const EditorSettings s = tessarel::parseEditorSettings(c.text);
        EXPECT_EQ(s.scale.has_value(), c.step.has_value()) << c.text;
        // The values are compared only when both exist; a mismatch in presence was already
        // reported above.
        if (s.scale && c.step) {
            EXPECT_EQ(s.scale->step(), *c.step) << c.text;
        }
    }
    // Each fixed scale must survive writing and reading back; automatic, which has no step, is
    // checked after the loop.
    for (int32_t step = 0; step < UiScale::kSteps; ++step) {
        const EditorSettings s{UiScale::fromStep(step)};
        EXPECT_EQ(tessarel::parseEditorSettings(tessarel::formatEditorSettings(s)).scale, s.scale);
    }
    EXPECT_EQ(tessarel::formatEditorSettings(EditorSettings{}), "scale=auto\n");
}
