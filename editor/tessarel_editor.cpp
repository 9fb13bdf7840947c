#include "editor/tessarel_editor.h"

#include <chrono>
#include <thread>

#include "editor/editor_settings.h"
#include "editor/shape_preview.h"
#include "editor/status_text.h"
#include "params/parameter_ids.h"

namespace tessarel {

using namespace editor;

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

TessarelEditor::TessarelEditor(EditController& controllerToUse, AudioEffect* vstEffect)
    : AEffGUIEditor(vstEffect), owner(&controllerToUse), programLoadsSeen(controllerToUse.programLoads()),
      clock(steadySeconds), randomState(seedRandomStateFromClock())
{
    rect = CRect(0, 0, kWidth, kHeight);
    setUserScale(readEditorSettings().scale);
    // The MIDI pattern choice: its items show where the format's editor
    // reaches the effect's choice (the LV2 UI once the DSP told it).
    midiPatternMenu = std::make_unique<MidiPatternMenu>(*owner, [this](const char* text) { showMessage(text); });
    menuExtension = midiPatternMenu.get();
}

TessarelEditor::~TessarelEditor()
{
    // A host may delete the effect with the window still open: take it
    // down while everything it refers to still exists.
    if (frame != nullptr)
        close();
}

int32_t TessarelEditor::parameterIndexForTag(int32_t tag) const
{
    return parameterForTag(tag);
}

void TessarelEditor::beginEdit(int32_t tag)
{
    ++gestureDepth; // a whole gesture is one undo step
    const int32_t index = parameterIndexForTag(tag);
    if (index >= 0)
        owner->beginEdit(index);
}

void TessarelEditor::endEdit(int32_t tag)
{
    const int32_t index = parameterIndexForTag(tag);
    if (index >= 0)
        owner->endEdit(index);
    // A row's release ends no gesture when its press began none (right button).
    if (gestureDepth > 0 && --gestureDepth == 0)
        commitUndoStep();
}

bool TessarelEditor::open(void* parentWindow)
{
    AEffGUIEditor::open(parentWindow); // closes a window still open
    sizeSwitchPending = false;
    bool built = false;
    try {
        built = build(parentWindow);
    } catch (...) {
        // out of memory: no window rather than an exception into the host
    }
    if (!built) {
        // Nothing stays half-open: a later open with a good parent works.
        tearDown();
        AEffGUIEditor::close();
        return false;
    }
    controlsLive.store(true, std::memory_order_seq_cst);
    gestureDepth = 0;
    stepWatch.reset();
    showPlayingStep();
    confirmWindowSize();
    // Paint once now: a host may show the window before its first idle call.
    if (frame != nullptr)
        frame->idle();
    return true;
}

CRect TessarelEditor::getWindowRect()
{
    // Closed, the size the window would open at: another instance may have
    // changed the user's choice since. (Open, the window's own size.)
    if (frame == nullptr)
        setUserScale(readEditorSettings().scale);
    return AEffGUIEditor::getWindowRect();
}

void TessarelEditor::close()
{
    commitUndoStep(); // a gesture the closing window cut short
    gestureDepth = 0;
    message = nullptr;
    controlsLive.store(false, std::memory_order_seq_cst);
    while (callsInside.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield(); // a parameter call is storing a value right now
    tearDown();
    AEffGUIEditor::close();
}

void TessarelEditor::tearDown()
{
    closePatternMenu();
    if (menuFont != nullptr)
        menuFont->forget();
    menuFont = nullptr;
    if (frame != nullptr)
        frame->setMouseObserver(nullptr);
    delete hoverObserver;
    hoverObserver = nullptr;
    delete[] statusText;
    statusText = nullptr;
    delete frame; // deletes every control and ends the window
    frame = nullptr;
    for (CRadioButtons*& row : stepRows)
        row = nullptr;
}

void TessarelEditor::idle()
{
    if (frame == nullptr)
        return;
    startNewHistoryAfterProgramLoad();
    if (patternMenu != nullptr && !patternMenu->isOpen())
        closePatternMenu(); // closed by a choice or a press outside it
    showStatusOfHoveredControl();
    if (inIdleStuff)
        return;
    showPlayingStep();
    frame->idle();
    // The input just handled may have moved the pointer onto another
    // control or changed a value: show that now rather than one idle later.
    showStatusOfHoveredControl();
    frame->idle();
    if (sizeSwitchPending) {
        sizeSwitchPending = false;
        switchToNextSize();
    }
}

void TessarelEditor::onBackgroundMouseDown(const CPoint& where, CButtonState buttons)
{
    if ((buttons & kButtonMask) == kLButton && kSizeSwitchArea.pointInside(where))
        sizeSwitchPending = true;
}

void TessarelEditor::switchToNextSize()
{
    // 1x, 1.5x, 2x, then automatic (no choice), then 1x again.
    const std::optional<gui::UiScale> now = getUserScale();
    std::optional<gui::UiScale> next;
    if (!now)
        next = gui::UiScale::fromStep(0);
    else if (now->step() + 1 < gui::UiScale::kSteps)
        next = gui::UiScale::fromStep(now->step() + 1);
    // A host that refuses the new size keeps the window as it is, and the
    // choice is not remembered.
    if (setUserScale(next))
        writeEditorSettings(EditorSettings{next});
}

void TessarelEditor::showStatusOfHoveredControl()
{
    if (hoverObserver == nullptr)
        return;
    const int32_t tag = hoverObserver->getLastTag();
    if (message != nullptr) {
        if (messageTag == kMessageTagAfterMenu)
            messageTag = tag; // the control under the pointer once the menu has closed
        if (tag == messageTag) {
            statusDisplay->setText(message);
            return;
        }
        message = nullptr;
    }
    float value;
    if (tag == kTagLearn)
        value = learnActive ? 1.0f : 0.0f;
    else
        value = owner->getParameter(tag == kTagMix ? kParamMix : tag); // 0 for tags that are no parameter
    updateStatus(tag, value);
}

float TessarelEditor::tieSum() const
{
    float sum = 0.0f;
    for (int32_t i = 0; i < kSteps; ++i)
        sum += owner->getParameter(kParamFirstTie + i);
    return sum;
}

void TessarelEditor::updateStatus(int32_t tag, float value)
{
    if (frame == nullptr || statusText == nullptr)
        return;
    StatusInputs inputs;
    if (isStepRowTag(tag)) {
        const CRadioButtons& row = *stepRows[tag - kTagGatesLow];
        inputs.pointerStep = row.getPointerStep();
        inputs.stepOn = row.getStep(inputs.pointerStep) != 0.0f;
    } else if (tag == kTagAllTies) {
        inputs.tieSum = tieSum();
    }
    composeStatusText(statusText, kStatusTextSize, tag, value, inputs);
    statusDisplay->setText(statusText);
}

void TessarelEditor::setParameter(int32_t index, float value)
{
    callsInside.fetch_add(1, std::memory_order_seq_cst);
    if (controlsLive.load(std::memory_order_seq_cst))
        applyToControls(index, value);
    callsInside.fetch_sub(1, std::memory_order_seq_cst);
}

void TessarelEditor::applyToControls(int32_t index, float value)
{
    switch (index) {
    case kParamMix:
        mixKnob->setValue(value);
        break;
    case kParamRate:
        rateKnob->setValue(value);
        break;
    case kParamSwing:
        swingKnob->setValue(value);
        break;
    case kParamShape: {
        const float position = shapeSwitchPosition(value);
        shapeSwitch->setValue(position);
        shapePreview->setValue(previewValue(position, owner->getParameter(kParamAdjust)));
        break;
    }
    case kParamAdjust:
        adjustKnob->setValue(value);
        shapePreview->setValue(previewValue(owner->getParameter(kParamShape), value));
        break;
    case kParamLink:
        linkButton->setValue(value > 0.5f ? 1.0f : 0.0f);
        break;
    case kParamTiedMode:
        tiedModeButton->setValue(value > 0.5f ? 1.0f : 0.0f);
        break;
    default:
        if (index >= kParamFirstGate && index < kNumParams) {
            const int32_t offset = index - kParamFirstGate;
            stepRows[offset / kCellsPerRow]->setStep(offset % kCellsPerRow, value);
        }
        break;
    }
}

void TessarelEditor::valueChanged(CControl* control)
{
    if (control == nullptr)
        return;
    dispatchChange(control);
    // A change outside a gesture (a key on a focused knob) is a step of its own.
    if (gestureDepth == 0)
        commitUndoStep();
}

void TessarelEditor::dispatchChange(CControl* control)
{
    const float value = control->getValue();
    const int32_t tag = control->getTag();

    if (isStepRowTag(tag)) {
        stepChanged(*static_cast<CRadioButtons*>(control), tag);
        return;
    }
    const int32_t parameter = parameterForTag(tag);
    if (parameter >= 0) {
        parameterChanged(parameter, value);
        return;
    }
    if (tag == kTagLearn) {
        learnButtonChanged(value);
        return;
    }
    if (!(value > 0.5f))
        return; // a command fires on its 1 only
    switch (tag) {
    case kTagRandomise:
        randomise();
        break;
    case kTagAllGatesOn:
        allGatesOn();
        break;
    case kTagAllGatesOff:
        allGatesOff();
        break;
    case kTagAllTies:
        allTies();
        break;
    default:
        break;
    }
}

void TessarelEditor::stepChanged(CRadioButtons& row, int32_t tag)
{
    const int32_t r = tag - kTagGatesLow;
    const int32_t cell = row.getPointerStep();
    const float state = row.getStep(cell); // the cell as it is now, not the control's value
    const int32_t p = stepParameter(r, cell);

    writeParameter(p, state);
    owner->setLearnTarget(p);
    if (isGateRow(r)) {
        if (state < 0.5f)
            writeParameter(p + kTieOffset, 0.0f); // a gate switched off loses its tie
    } else if (state > 0.5f) {
        writeParameter(p - kTieOffset, 1.0f); // a tie switched on needs its gate
    }
}

void TessarelEditor::parameterChanged(int32_t index, float value)
{
    if (learnActive) {
        // Learning: name the target; the host is not told of this change.
        owner->setLearnTarget(index);
        writeQuietly(index, value);
    } else {
        writeParameter(index, value);
    }
}

void TessarelEditor::learnButtonChanged(float value)
{
    learnActive = value > 0.5f;
    // Switching off saves the controller map to the per-user file; a failed
    // save changes nothing here.
    owner->setLearnMode(learnActive);
}

void TessarelEditor::randomise()
{
    const RandomPattern pattern = randomisePattern(randomState);
    for (int32_t i = 0; i < kSteps; ++i)
        writeParameter(kParamFirstGate + i, (pattern.gates >> i) & 1u ? 1.0f : 0.0f);
    for (int32_t i = 0; i < kSteps; ++i)
        writeParameter(kParamFirstTie + i, (pattern.ties >> i) & 1u ? 1.0f : 0.0f);
}

void TessarelEditor::allGatesOn()
{
    for (int32_t i = 0; i < kSteps; ++i)
        writeParameter(kParamFirstGate + i, 1.0f);
}

void TessarelEditor::allGatesOff()
{
    for (int32_t p = kParamFirstGate; p < kNumParams; ++p)
        writeParameter(p, 0.0f); // every gate, then every tie
}

void TessarelEditor::allTies()
{
    const float w = tieSum() == 32.0f ? 0.0f : 1.0f;
    for (int32_t i = 0; i < kSteps; ++i)
        writeParameter(kParamFirstTie + i, w);
}

} // namespace tessarel
