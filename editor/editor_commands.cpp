// What the editor does beyond its controls: the undo history, the pattern
// commands, the playing-step mark, the window's shortcut keys and the
// status line's messages. The controls' own behaviour is in
// tessarel_editor.cpp, their layout in window_layout.cpp.
#include <cctype>

#include "editor/pattern_text.h"
#include "editor/tessarel_editor.h"
#include "params/parameter_ids.h"

namespace tessarel {

using namespace editor;

// ---- undo -------------------------------------------------------------------

void TessarelEditor::noteWrite(int32_t index, float before)
{
    // The value the effect took (a switch holds 0 or 1, whatever was sent).
    pendingStep.note(index, before, owner->getParameter(index));
}

// The old value is read before the set, because afterwards the effect holds only the new one.
// noteWrite then adds both to the pending undo step. The caller supplies the beginEdit and endEdit
// around it, as applyPattern does.
void TessarelEditor::writeParameter(int32_t index, float value)
{
    const float before = owner->getParameter(index);
    owner->setParameterAutomated(index, value);
    noteWrite(index, before);
}

// Differs from writeParameter only in calling setParameter instead of setParameterAutomated. The
// write still goes into the pending step, so undo covers it too.
void TessarelEditor::writeQuietly(int32_t index, float value)
{
    const float before = owner->getParameter(index);
    owner->setParameter(index, value);
    noteWrite(index, before);
}

// Moves the writes gathered since the last commit into the history as one step. The program-load
// check must come first: it throws away writes noted before a load, which would otherwise be
// recorded into the new history.
void TessarelEditor::commitUndoStep()
{
    startNewHistoryAfterProgramLoad();
    pendingStep.dropUnchanged();
    history.record(pendingStep);
    pendingStep = UndoStep{};
}

// Compares the effect's load counter with the last one seen, so several loads between two calls
// clear the history once. Both the recorded and the pending values belong to the program that was
// replaced; undoing them would write its values over the new one.
void TessarelEditor::startNewHistoryAfterProgramLoad()
{
    const uint32_t loads = owner->programLoads();
    if (loads == programLoadsSeen)
        return;
    programLoadsSeen = loads;
    history.clear();
    pendingStep = UndoStep{};
}

// Not const, since asking may itself empty a history left from before a program load.
bool TessarelEditor::canUndo()
{
    startNewHistoryAfterProgramLoad();
    return history.canUndo();
}

bool TessarelEditor::canRedo()
{
    startNewHistoryAfterProgramLoad();
    return history.canRedo();
}

// Calls the effect directly and not through writeParameter; otherwise an undo would be noted in
// pendingStep as a fresh edit. Each parameter gets its own beginEdit and endEdit pair.
void TessarelEditor::writeStep(const UndoStep& step, bool after)
{
    for (int32_t i = 0; i < kNumParams; ++i) {
        // Parameters outside the step keep whatever value they have now.
        if (!step.changed.test(static_cast<size_t>(i)))
            continue;
        owner->beginEdit(i);
        owner->setParameterAutomated(i, after ? step.after[i] : step.before[i]);
        owner->endEdit(i);
    }
}

bool TessarelEditor::undo()
{
    // canUndo() has to be asked before history.undo() is dereferenced, and it also drops steps
    // from before a program load.
    if (gestureDepth != 0 || !canUndo())
        return false; // never in the middle of a drag
    writeStep(*history.undo(), false);
    return true;
}

bool TessarelEditor::redo()
{
    if (gestureDepth != 0 || !canRedo())
        return false;
    // Redo writes the values after the step, where undo writes those before it.
    writeStep(*history.redo(), true);
    return true;
}

// ---- pattern commands --------------------------------------------------------

StepPattern TessarelEditor::currentPattern()
{
    // Gate and tie switches count as on above 0.5, and step i + 1 becomes bit i: gates on at steps
    // 1 and 5 only give 0x11. The gate parameters must be numbered consecutively, and so must the
    // ties.
    StepPattern p;
    for (int32_t i = 0; i < kSteps; ++i) {
        if (owner->getParameter(kParamFirstGate + i) > 0.5f)
            p.gates |= 1u << i;
        if (owner->getParameter(kParamFirstTie + i) > 0.5f)
            p.ties |= 1u << i;
    }
    return p;
}

// With the link switch off this gives EachHalf: the commands then work within each 16-step half
// instead of across all 32.
PatternSpan TessarelEditor::wholePatternSpan()
{
    return owner->getParameter(kParamLink) > 0.5f ? PatternSpan::Whole : PatternSpan::EachHalf;
}

// Writes only the switches that differ from the target. With gates 0b0011 now and 0b0110 wanted,
// the exclusive or is 0b0101, so step 1 goes off, step 3 goes on and step 2 is not touched.
void TessarelEditor::applyPattern(const StepPattern& target)
{
    if (gestureDepth != 0)
        return; // not into a drag under way
    // Closes whatever was pending, so that earlier writes do not become part of this command's
    // undo step.
    commitUndoStep();
    const StepPattern now = currentPattern();
    for (int32_t i = 0; i < kSteps; ++i) {
        // Gates first, so a tie never lands on a step that is still off.
        const uint32_t bit = 1u << i;
        if (((now.gates ^ target.gates) & bit) != 0) {
            owner->beginEdit(kParamFirstGate + i);
            writeParameter(kParamFirstGate + i, (target.gates & bit) != 0 ? 1.0f : 0.0f);
            owner->endEdit(kParamFirstGate + i);
        }
    }
    for (int32_t i = 0; i < kSteps; ++i) {
        const uint32_t bit = 1u << i;
        if (((now.ties ^ target.ties) & bit) != 0) {
            owner->beginEdit(kParamFirstTie + i);
            writeParameter(kParamFirstTie + i, (target.ties & bit) != 0 ? 1.0f : 0.0f);
            owner->endEdit(kParamFirstTie + i);
        }
    }
    // Closes the step again: the whole command is taken back by a single undo.
    commitUndoStep();
}

// Computes the new pattern from the current one and leaves the writing to applyPattern. The amount
// counts only for EuclideanFill, as pulses, and for RandomDensity, as steps on. The half copies,
// the swap, RandomDensity and ClearTies ignore the span.
void TessarelEditor::runPatternCommand(PatternCommand command, PatternSpan span, int32_t amount)
{
    const StepPattern p = currentPattern();
    // Starting from the current pattern means a command without a case changes nothing, since
    // applyPattern then finds no differing bits.
    StepPattern next = p;
    switch (command) {
    case PatternCommand::RotateLeft:
        next = rotateLeft(p, span);
        break;
    case PatternCommand::RotateRight:
        next = rotateRight(p, span);
        break;
    case PatternCommand::Reverse:
        next = reversed(p, span);
        break;
    case PatternCommand::InvertGates:
        next = invertedGates(p, span);
        break;
    case PatternCommand::CopyLeftToRight:
        next = copyLowerToUpper(p);
        break;
    case PatternCommand::CopyRightToLeft:
        next = copyUpperToLower(p);
        break;
    case PatternCommand::SwapHalves:
        next = swapHalves(p);
        break;
    case PatternCommand::EuclideanFill:
        next = euclideanFill(p, span, amount);
        break;
    case PatternCommand::RandomDensity:
        next = randomWithDensity(randomState, amount);
        break;
    case PatternCommand::ClearTies:
        next = clearedTies(p);
        break;
    }
    applyPattern(next);
}

// ---- patterns as text ----------------------------------------------------------

void TessarelEditor::copyPattern()
{
    if (frame == nullptr)
        return;
    const bool copied = frame->copyToClipboard(writePatternText(currentPattern()));
    showMessage(copied ? "PATTERN COPIED" : "COPY FAILED");
}

void TessarelEditor::pastePattern()
{
    if (frame != nullptr)
        frame->pasteFromClipboard(); // the text arrives in onClipboardText
}

// A null text and a text that readPatternText rejects end in the same message, with the pattern
// left alone. Ties without a gate are masked off: gates 0b0101 with ties 0b0011 keep only the tie
// 0b0001.
void TessarelEditor::onClipboardText(const std::string* text)
{
    const std::optional<StepPattern> pattern = text != nullptr ? readPatternText(*text) : std::nullopt;
    if (!pattern) {
        showMessage("NOT A PATTERN");
        return;
    }
    // The editor's tie rule: a tie only where its gate is on.
    applyPattern({pattern->gates, pattern->ties & pattern->gates});
}

// ---- keys ---------------------------------------------------------------------

bool TessarelEditor::onShortcutKey(const CKeyEvent& key)
{
    // Either Control or Command will do. Alt rules the shortcut out, as Windows treats AltGr as
    // Ctrl+Alt and such keys may be meant as typed characters.
    const unsigned char ctrl = vkey::kModifierControl | vkey::kModifierCommand;
    if ((key.modifier & ctrl) == 0 || (key.modifier & vkey::kModifierAlternate) != 0)
        return false;
    const bool shift = (key.modifier & vkey::kModifierShift) != 0;
    if (key.virt == vkey::kLeft || key.virt == vkey::kRight) {
        if (shift)
            return false;
        runPatternCommand(key.virt == vkey::kLeft ? PatternCommand::RotateLeft : PatternCommand::RotateRight,
                          wholePatternSpan());
        return true;
    }
    // Any other virtual key is left to others, so the switch below sees only character keys.
    if (key.virt != 0)
        return false;
    // Lower case makes Z match z when Shift or Caps Lock is on. The cast is needed because
    // std::tolower is undefined for negative char values.
    switch (std::tolower(static_cast<unsigned char>(key.character))) {
    case 'z':
        // The key counts as handled even when there was nothing to undo or redo.
        shift ? redo() : undo();
        return true;
    case 'y':
        if (shift)
            return false;
        redo();
        return true;
    case 'c':
        if (shift)
            return false;
        copyPattern();
        return true;
    case 'v':
        if (shift)
            return false;
        pastePattern();
        return true;
    default:
        return false;
    }
}

// ---- the pattern menu -----------------------------------------------------------

namespace {

// The step rows, where a right press opens the menu.
constexpr CRect kUpperRows{216, 0, 504, 36};
// Between y 36 and 54 lies a band that belongs to neither rectangle, so a right press there opens
// no menu.
constexpr CRect kLowerRows{216, 54, 504, 90};

} // namespace

bool TessarelEditor::onObservedPress(const CPoint& where, CButtonState buttons)
{
    if (frame == nullptr || frame->getModalView() != nullptr)
        return false; // the menu or the about view takes the press
    // The mask removes modifier bits, and the comparison for equality refuses a right press made
    // together with another button.
    if ((buttons & kButtonMask) != kRButton || !(kUpperRows.pointInside(where) || kLowerRows.pointInside(where)))
        return false;
    openPatternMenu(where);
    return true; // the row under it flips nothing
}

bool TessarelEditor::openPatternMenu(const CPoint& where)
{
    if (frame == nullptr || gestureDepth != 0)
        return false;
    // A menu that closed itself after its last command may still be waiting here for deletion; it
    // must go before patternMenu is overwritten.
    closePatternMenu();
    PatternMenuState state;
    state.linked = owner->getParameter(kParamLink) > 0.5f;
    // canUndo() also clears a history made stale by a program load, so the menu does not offer
    // steps of the former program.
    state.canUndo = canUndo();
    state.canRedo = canRedo();
    MenuList items = patternMenuItems(state);
    if (menuExtension != nullptr)
        menuExtension->appendMenuItems(items);
    patternMenu = new CPopupMenu(CRect(0, 0, kWidth, kHeight), std::move(items), MenuFont{menuFont, 6, 11}, this);
    // A menu that could not open is deleted at once, leaving patternMenu null.
    if (!patternMenu->open(*frame, where)) {
        closePatternMenu();
        return false;
    }
    return true;
}

// The editor owns the menu, and this is where it is deleted. It must not be called from within
// menuCommand, while the menu's own code is still running. A second call finds null and does
// nothing.
void TessarelEditor::closePatternMenu()
{
    if (patternMenu == nullptr)
        return;
    patternMenu->close();
    delete patternMenu;
    patternMenu = nullptr;
}

void TessarelEditor::menuCommand(int32_t command)
{
    // The menu closed itself before telling, and is still on the call
    // stack: it is deleted at the next idle or open.
    struct Running {
        bool& flag;
        // The flag tells showMessage that the text comes from a menu item. The destructor resets
        // it on leaving menuCommand by whatever path.
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running{runningMenuCommand};
    const PatternSpan span = wholePatternSpan();
    // The ranges are open upwards, so they are tested from the highest base down: 1000 and above
    // go to the extension, 224 means a density of 24 steps, and 105 means five pulses.
    if (command >= kFirstExtensionCommand) {
        if (menuExtension != nullptr)
            menuExtension->menuCommand(command);
    } else if (command > kMenuFirstDensity) {
        runPatternCommand(PatternCommand::RandomDensity, span, command - kMenuFirstDensity);
    } else if (command > kMenuFirstEuclid) {
        runPatternCommand(PatternCommand::EuclideanFill, span, command - kMenuFirstEuclid);
    } else {
        switch (command) {
        case kMenuRotateLeft:
            runPatternCommand(PatternCommand::RotateLeft, span);
            break;
        case kMenuRotateRight:
            runPatternCommand(PatternCommand::RotateRight, span);
            break;
        case kMenuReverse:
            runPatternCommand(PatternCommand::Reverse, span);
            break;
        case kMenuInvertGates:
            runPatternCommand(PatternCommand::InvertGates, span);
            break;
        case kMenuCopyLeftToRight:
            runPatternCommand(PatternCommand::CopyLeftToRight, span);
            break;
        case kMenuCopyRightToLeft:
            runPatternCommand(PatternCommand::CopyRightToLeft, span);
            break;
        case kMenuSwapHalves:
            runPatternCommand(PatternCommand::SwapHalves, span);
            break;
        case kMenuClearTies:
            runPatternCommand(PatternCommand::ClearTies, span);
            break;
        case kMenuUndo:
            undo();
            break;
        case kMenuRedo:
            redo();
            break;
        case kMenuCopyPattern:
            copyPattern();
            break;
        case kMenuPastePattern:
            pastePattern();
            break;
        default:
            break;
        }
    }
}

// ---- the playing step and the status line's messages ---------------------------

void TessarelEditor::showPlayingStep()
{
    // Without a window there are no rows to mark. Only the first row is tested, so both must be
    // created and dropped together.
    if (stepRows[0] == nullptr)
        return;
    const StepMarks marks = stepWatch.update(owner->playingStep(), clock());
    stepRows[0]->setMarkedCell(marks.lower);
    stepRows[1]->setMarkedCell(marks.upper);
}

// Reads the marks back from the rows themselves, so it reports what they were last given, or
// default marks without a window.
StepMarks TessarelEditor::getStepMarks() const
{
    if (frame == nullptr || stepRows[0] == nullptr)
        return {};
    return {stepRows[0]->getMarkedCell(), stepRows[1]->getMarkedCell()};
}

// Ties the message to the control last hovered over, by its tag, so it can stay until the pointer
// moves on. Without a status display or hover observer the text is dropped.
void TessarelEditor::showMessage(const char* text)
{
    if (statusDisplay == nullptr || hoverObserver == nullptr)
        return;
    message = text;
    // A menu's item ran: the pointer is about to land on whatever lies
    // under the closed menu, and the message stays until it leaves that.
    messageTag = runningMenuCommand ? kMessageTagAfterMenu : hoverObserver->getLastTag();
    statusDisplay->setText(text);
}

} // namespace tessarel
