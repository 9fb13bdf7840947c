#pragma once
// The plug-in window: a 720 by 90 panel of 19 controls over a background
// picture. It turns the user's changes into parameter changes and pattern
// commands, mirrors every parameter change of the effect in its controls,
// arms MIDI learn and keeps a one-line status read-out of the control under
// the pointer.
//
// Threads: open, close, idle and valueChanged run on the host's
// user-interface thread; setParameter on whichever thread changed the
// parameter (often the audio thread).
#include <atomic>
#include <cstdint>
#include <memory>

#include "controls/anim_knob.h"
#include "controls/display.h"
#include "controls/mouse_observer.h"
#include "controls/radio_buttons.h"
#include "editor/control_tags.h"
#include "editor/edit_controller.h"
#include "editor/pattern_commands.h"
#include "editor/pattern_menu.h"
#include "editor/midi_pattern_menu.h"
#include "editor/pattern_menu_extension.h"
#include "editor/pattern_randomiser.h"
#include "editor/playing_step_watch.h"
#include "editor/undo_history.h"
#include "guikit/control.h"
#include "guikit/gui_editor.h"
#include "guikit/kick_button.h"
#include "guikit/movie_bitmap.h"
#include "guikit/movie_button.h"
#include "guikit/popup_menu.h"
#include "guikit/splash_screen.h"
#include "guikit/vertical_switch.h"

namespace tessarel {

class TessarelEditor : public AEffGUIEditor, public CControlListener, public MenuListener {
public:
    static constexpr int32_t kWidth = 720;
    static constexpr int32_t kHeight = 90;

    // Edits through `controller`. In the VST 2.4 build `vstEffect` is the
    // effect, and the editor registers itself with it; other formats pass
    // null. The randomiser is seeded from the calendar time.
    explicit TessarelEditor(EditController& controller, AudioEffect* vstEffect = nullptr);
    // Closes a window still open first.
    ~TessarelEditor() override;

    // parentWindow: the host's window (X11: its XID), or null for a window
    // without a screen (tests, screenshots). A second open without close
    // acts as close-then-open.
    bool open(void* parentWindow) override;
    void close() override;
    // The window's size at its scale (see AEffGUIEditor). While closed it
    // reads the user's size choice again first.
    CRect getWindowRect() override;
    // Status line, then the window's input and redrawing. Never blocks.
    void idle() override;
    // From the effect after it accepted a change (value already 0..1): moves
    // the matching control. Stores values only; any thread.
    void setParameter(int32_t index, float value) override;
    // From the controls, after a user change.
    void valueChanged(CControl* control) override;
    // Gestures reach the host with the parameter a control is bound to;
    // controls that name no single parameter send none.
    int32_t parameterIndexForTag(int32_t tag) const override;
    void beginEdit(int32_t tag) override;
    void endEdit(int32_t tag) override;
    // A left click on the TESSAREL mark at the right edge, which no control
    // covers, switches the window size: 1x, 1.5x, 2x, automatic, 1x, ...
    // The choice is kept in the per-user settings (editor_settings.h), read
    // when the editor is made and whenever the host asks for the size of the
    // closed window. Applied at the end of the idle in which the click
    // arrived.
    void onBackgroundMouseDown(const CPoint& where, CButtonState buttons) override;
    static constexpr CRect kSizeSwitchArea{705, 12, 720, 78};

    // Composes the status text for `tag` and `value` and shows it.
    void updateStatus(int32_t tag, float value);

    // Ctrl+Z undo; Ctrl+Shift+Z, Ctrl+Y redo; Ctrl+Left/Right rotate the
    // whole pattern; Ctrl+C/V copy and paste it. True for these keys only.
    bool onShortcutKey(const CKeyEvent& key) override;

    // Copy pattern puts the gates and ties on the system clipboard as a
    // pattern text (editor/pattern_text.h); paste reads it back, one undo
    // step, and a text that is no pattern changes nothing and says so in
    // the status line.
    void copyPattern();
    void pastePattern();
    void onClipboardText(const std::string* text) override;

    // The undo history (editor_commands.cpp): every change made in the
    // editor is one step, kept for the editor's life; a program change or a
    // loaded state starts a new one. Undo and redo write the parameters
    // back through the host as edits; with nothing to do they change nothing
    // and answer false.
    bool undo();
    bool redo();
    bool canUndo();
    bool canRedo();

    // The pattern commands, each one undo step; every changed gate and tie
    // reaches the host as an edit with begin and end.
    enum class PatternCommand {
        RotateLeft, RotateRight, Reverse, InvertGates, CopyLeftToRight, CopyRightToLeft, SwapHalves,
        EuclideanFill, RandomDensity, ClearTies,
    };
    // `span`: the steps a command works on (ignored by the commands on
    // halves and by the random fill); `amount`: the Euclidean pulses, or the
    // steps the random fill switches on.
    void runPatternCommand(PatternCommand command, editor::PatternSpan span, int32_t amount = 0);
    // The span the menu and the keys use: all 32 steps linked, else each half.
    editor::PatternSpan wholePatternSpan();
    editor::StepPattern currentPattern();

    // The pattern menu: a right press on a step row opens it at the
    // pointer (and flips nothing). Items as patternMenuItems, then the
    // extension's.
    bool openPatternMenu(const CPoint& where);
    CPopupMenu* getPatternMenu() const { return patternMenu != nullptr && patternMenu->isOpen() ? patternMenu : nullptr; }
    void menuCommand(int32_t command) override;
    void setMenuExtension(PatternMenuExtension* extension) { menuExtension = extension; }

    // The steady clock, in seconds, the playing-step mark is timed by (tests
    // give their own).
    using Clock = double (*)();
    void setClock(Clock now) { clock = now; }
    editor::StepMarks getStepMarks() const;

    // Inspection and seeding, for tests and tools.
    editor::RandomState getRandomState() const { return randomState; }
    void setRandomState(const editor::RandomState& state) { randomState = state; }
    bool getLearnActive() const { return learnActive; }
    const CMouseObserver* getHoverObserver() const { return hoverObserver; }

private:
    void applyToControls(int32_t index, float value);
    void dispatchChange(CControl* control);
    void stepChanged(CRadioButtons& row, int32_t tag);
    void parameterChanged(int32_t index, float value);
    void learnButtonChanged(float value);
    void randomise();
    void allGatesOn();
    void allGatesOff();
    void allTies();
    float tieSum() const;
    void showStatusOfHoveredControl();
    // Makes the window and its controls (window_layout.cpp). False when no
    // window could be made in the host's parent window.
    bool build(void* parentWindow);
    void tearDown();

    void switchToNextSize();

    // Every parameter change the user makes passes here, so that it
    // becomes part of the undo step under way.
    void writeParameter(int32_t index, float value);
    void writeQuietly(int32_t index, float value);
    void noteWrite(int32_t index, float before);
    void commitUndoStep();
    void startNewHistoryAfterProgramLoad();
    // Writes the values `step` holds before (or after) through the host.
    void writeStep(const editor::UndoStep& step, bool after);
    // Gates and ties to `target`, each change an edit, all one undo step.
    void applyPattern(const editor::StepPattern& target);
    void showPlayingStep();
    void showMessage(const char* text);
    bool onObservedPress(const CPoint& where, CButtonState buttons);
    void closePatternMenu();

    EditController* owner;
    editor::UndoHistory history;
    editor::UndoStep pendingStep;
    int32_t gestureDepth = 0;
    uint32_t programLoadsSeen = 0;
    editor::PlayingStepWatch stepWatch;
    Clock clock;
    // A message in the status line (a paste that found no pattern) until
    // the pointer moves to another control; null: none.
    const char* message = nullptr;
    int32_t messageTag = 0;
    static constexpr int32_t kMessageTagAfterMenu = -1;
    bool runningMenuCommand = false;
    CPopupMenu* patternMenu = nullptr;
    CBitmap* menuFont = nullptr;
    PatternMenuExtension* menuExtension = nullptr;
    std::unique_ptr<MidiPatternMenu> midiPatternMenu; // the menu's MIDI pattern items
    bool sizeSwitchPending = false;

    CMouseObserver* hoverObserver = nullptr;
    CDisplay* statusDisplay = nullptr;
    CKickButton* randomiseButton = nullptr;
    CKickButton* allGatesOnButton = nullptr;
    CKickButton* allTiesButton = nullptr;
    CKickButton* allGatesOffButton = nullptr;
    CAnimKnob* mixKnob = nullptr;
    CAnimKnob* rateKnob = nullptr;
    CMovieButton* linkButton = nullptr;
    CRadioButtons* stepRows[editor::kStepRows] = {};
    CMovieButton* learnButton = nullptr;
    CMovieButton* tiedModeButton = nullptr;
    CAnimKnob* swingKnob = nullptr;
    CVerticalSwitch* shapeSwitch = nullptr;
    CAnimKnob* adjustKnob = nullptr;
    CMovieBitmap* shapePreview = nullptr;
    CSplashScreen* aboutSplash = nullptr;
    editor::RandomState randomState;
    bool learnActive = false;
    char* statusText = nullptr;

    // setParameter may come from another thread while close() tears the
    // controls down: close clears `controlsLive` and waits for the calls
    // already inside to leave (they only store a few values), so no call
    // touches a deleted control. setParameter itself never waits.
    std::atomic<bool> controlsLive{false};
    std::atomic<int32_t> callsInside{0};
};

} // namespace tessarel
