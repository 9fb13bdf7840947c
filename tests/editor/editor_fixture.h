#pragma once
// An effect with its editor, opened without a screen and driven as a user
// drives it: the host side records every callback (automation, edit
// gestures), the user side injects pointer input at window coordinates.
// The per-user controller file lives in a private folder for the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/display.h"
#include "editor/tessarel_editor.h"
#include "guikit/testing.h"
#include "plugin/tessarel.h"

namespace editortest {

namespace gt = tessarel::gui::testing;

struct Call {
    int32_t opcode;
    int32_t index;
    float value;
    bool operator==(const Call&) const = default;
};

// The host's side: answers the version request and records the rest.
class HostRecord {
public:
    static HostRecord& instance();
    static intptr_t VSTCALLBACK callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                         float opt);
    std::vector<Call> callsOf(int32_t opcode) const;
    void clear();

private:
    mutable std::mutex mutex;
    std::vector<Call> calls;
};

// HOME and XDG_CONFIG_HOME point into a fresh folder for the whole run.
class PrivateConfigFolder : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    static std::filesystem::path userFile();

private:
    static std::filesystem::path folder;
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    // The host's own parameter change (automation playback).
    void hostSet(int32_t index, float value);
    float param(int32_t index) { return effect->getParameter(index); }
    // Opens the editor offscreen through the dispatcher and paints it once.
    void openWindow();
    CFrame& frame() { return *editor->getFrame(); }
    CControl* control(int32_t tag) const;
    template <class T>
    T* controlOf(int32_t tag) const
    {
        return dynamic_cast<T*>(control(tag));
    }
    // One idle call from the host.
    void idle() { dispatch(effEditIdle); }
    // The status line after the pointer rests on (x, y).
    std::string statusAt(int x, int y);
    std::string status();

    std::vector<Call> automations() const { return HostRecord::instance().callsOf(audioMasterAutomate); }
    std::vector<Call> gestures() const;
    void clearCalls() { HostRecord::instance().clear(); }
    // The step pattern's menu while it is open, else null.
    CPopupMenu* menu() { return editor->getPatternMenu(); }
    // The pointer onto item `item` of the open menu's level `level`, and a click there.
    void clickItem(int level, int item);
    // A MIDI control change from the host's audio thread.
    void controlChange(int channel, int controller, int value);

    std::unique_ptr<tessarel::vst2::Tessarel> effect;
    tessarel::TessarelEditor* editor = nullptr;
};

// Window coordinates of the centre of cell `cell` of step row `row`.
CPoint stepCell(int row, int cell);

} // namespace editortest
