#include "editor/tessarel_editor.h"

#include <new>
#include <thread>

#include "editor/editor_settings.h"
#include "editor/shape_preview.h"
#include "editor/status_text.h"
#include "params/parameter_ids.h"
#include "resources/picture_ids.h"

namespace tessarel {

using namespace editor;

namespace {

// The window's pictures, by resource number; the editor holds one
// reference to each while it builds the window, the controls their own.
class WindowBitmaps {
public:
    WindowBitmaps()
    {
        for (int32_t id = kFirst; id <= kLast; ++id)
            if (id != kUnusedPicture)
                slots[id - kFirst] = new CBitmap(id);
    }
    ~WindowBitmaps()
    {
        for (CBitmap* bitmap : slots)
            if (bitmap != nullptr)
                bitmap->forget();
    }
    WindowBitmaps(const WindowBitmaps&) = delete;
    WindowBitmaps& operator=(const WindowBitmaps&) = delete;

    CBitmap* operator[](int32_t id) const { return slots[id - kFirst]; }

private:
    static constexpr int32_t kFirst = kFirstPicture;
    static constexpr int32_t kLast = kLastPicture;
    CBitmap* slots[kLast - kFirst + 1] = {};
};

// Frame sizes of the film strips and picture heights of the vertical strips.
constexpr int32_t kKnobFrame = 72;
constexpr int32_t kKickHeight = 18;
constexpr int32_t kToggleHeight = 36;
constexpr int32_t kShapeHeight = 54;
constexpr int32_t kPreviewPictures = 99;
constexpr int32_t kStatusPitch = 18;

} // namespace

TessarelEditor::TessarelEditor(EditController& controllerToUse, AudioEffect* vstEffect)
    : AEffGUIEditor(vstEffect), owner(&controllerToUse), randomState(seedRandomStateFromClock())
{
    rect = CRect(0, 0, kWidth, kHeight);
    setUserScale(readEditorSettings().scale);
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
    const int32_t index = parameterIndexForTag(tag);
    if (index >= 0)
        owner->beginEdit(index);
}

void TessarelEditor::endEdit(int32_t tag)
{
    const int32_t index = parameterIndexForTag(tag);
    if (index >= 0)
        owner->endEdit(index);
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

bool TessarelEditor::build(void* parentWindow)
{
    const WindowBitmaps bitmaps;

    frame = new CFrame(CRect(0, 0, kWidth, kHeight), parentWindow, this);
    if (!frame->hasWindow())
        return false; // the host's window cannot hold ours (no display, a stale parent)
    frame->setBackground(bitmaps[kPicturePanel]);

    hoverObserver = new CMouseObserver;
    frame->setMouseObserver(hoverObserver);

    statusText = new char[kStatusTextSize];
    statusText[0] = '\0';

    EditController& e = *owner;
    const auto add = [this](auto* control) {
        frame->addView(control);
        return control;
    };
    const auto knob = [&](const CRect& r, int32_t tag, CBitmap* bitmap, int32_t frames, CCoord frameSize,
                          int32_t parameter, float defaultValue) {
        auto* k = new CAnimKnob(r, this, tag, bitmap, frames, frameSize);
        k->setValue(e.getParameter(parameter));
        k->setDefaultValue(defaultValue);
        k->setZoomFactor(5.0f);
        return add(k);
    };

    statusDisplay = add(new CDisplay(CRect(220, 40, 467, 52), this, kTagStatus, bitmaps[kPictureStatusFont], kStatusPitch));
    randomiseButton = add(new CKickButton(CRect(9, 9, 45, 27), this, kTagRandomise, kKickHeight, bitmaps[kPictureRandomiseKey]));
    allGatesOnButton = add(new CKickButton(CRect(9, 27, 45, 45), this, kTagAllGatesOn, kKickHeight, bitmaps[kPictureAllGatesOnKey]));
    allGatesOffButton =
        add(new CKickButton(CRect(9, 45, 45, 63), this, kTagAllGatesOff, kKickHeight, bitmaps[kPictureAllGatesOffKey]));
    allTiesButton = add(new CKickButton(CRect(9, 63, 45, 81), this, kTagAllTies, kKickHeight, bitmaps[kPictureAllTiesKey]));
    mixKnob = knob(CRect(45, 9, 117, 81), kTagMix, bitmaps[kPictureMixKnob], 55, kKnobFrame, kParamMix, 1.0f);
    rateKnob = knob(CRect(117, 9, 189, 81), kTagRate, bitmaps[kPictureRateKnob], 13, kKnobFrame, kParamRate, 0.5f);

    linkButton = new CMovieButton(CRect(189, 18, 207, 54), this, kTagLink, kToggleHeight, bitmaps[kPictureLinkKey]);
    linkButton->setValue(e.getParameter(kParamLink));
    add(linkButton);

    stepRows[0] = add(new CRadioButtons(CRect(216, 18, 504, 36), this, kTagGatesLow, bitmaps[kPictureGateCell], 0));
    stepRows[1] = add(new CRadioButtons(CRect(216, 54, 504, 72), this, kTagGatesHigh, bitmaps[kPictureGateCell], 0));
    stepRows[2] = add(new CRadioButtons(CRect(216, 0, 504, 18), this, kTagTiesLow, bitmaps[kPictureTieCells], 1));
    stepRows[3] = add(new CRadioButtons(CRect(216, 72, 504, 90), this, kTagTiesHigh, bitmaps[kPictureTieCells], 1));
    for (int32_t i = 0; i < kSteps; ++i) {
        stepRows[i / kCellsPerRow]->setStep(i % kCellsPerRow, e.getParameter(kParamFirstGate + i));
        stepRows[2 + i / kCellsPerRow]->setStep(i % kCellsPerRow, e.getParameter(kParamFirstTie + i));
    }

    learnButton = add(new CMovieButton(CRect(468, 36, 504, 54), this, kTagLearn, kKickHeight, bitmaps[kPictureLearnKey]));

    tiedModeButton = new CMovieButton(CRect(513, 36, 531, 72), this, kTagTiedMode, kToggleHeight, bitmaps[kPictureTiedModeKey]);
    tiedModeButton->setValue(e.getParameter(kParamTiedMode));
    add(tiedModeButton);

    swingKnob = knob(CRect(531, 9, 603, 81), kTagSwing, bitmaps[kPictureSwingKnob], 55, kKnobFrame, kParamSwing, 0.5f);

    shapeSwitch = new CVerticalSwitch(CRect(612, 18, 648, 72), this, kTagShape, 3, kShapeHeight, 3, bitmaps[kPictureShapeSwitch]);
    shapeSwitch->setValue(e.getParameter(kParamShape));
    add(shapeSwitch);

    shapePreview =
        new CMovieBitmap(CRect(648, 18, 702, 72), this, kTagPreview, kPreviewPictures, kShapeHeight, bitmaps[kPictureShapePreview]);
    shapePreview->setValue(previewValue(e.getParameter(kParamShape), e.getParameter(kParamAdjust)));
    add(shapePreview);

    // No picture of its own: it lies over the preview and takes its mouse.
    adjustKnob = knob(CRect(648, 18, 702, 72), kTagAdjust, nullptr, kPreviewPictures, kShapeHeight, kParamAdjust,
                      0.5f);

    // Lies over the left part of the status line: a click there shows the
    // about view over the whole window.
    aboutSplash = add(new CSplashScreen(CRect(216, 36, 459, 54), this, kTagSplash, bitmaps[kPictureAbout],
                                        CRect(0, 0, kWidth, kHeight), CPoint(0, 0)));

    setKnobMode(kLinearMode); // knobs follow vertical mouse movement
    return true;
}

void TessarelEditor::close()
{
    controlsLive.store(false, std::memory_order_seq_cst);
    while (callsInside.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield(); // a parameter call is storing a value right now
    tearDown();
    AEffGUIEditor::close();
}

void TessarelEditor::tearDown()
{
    if (frame != nullptr)
        frame->setMouseObserver(nullptr);
    delete hoverObserver;
    hoverObserver = nullptr;
    delete[] statusText;
    statusText = nullptr;
    delete frame; // deletes every control and ends the window
    frame = nullptr;
}

void TessarelEditor::idle()
{
    if (frame == nullptr)
        return;
    showStatusOfHoveredControl();
    if (inIdleStuff)
        return;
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

    owner->setParameterAutomated(p, state);
    owner->setLearnTarget(p);
    if (isGateRow(r)) {
        if (state < 0.5f)
            owner->setParameterAutomated(p + kTieOffset, 0.0f); // a gate switched off loses its tie
    } else if (state > 0.5f) {
        owner->setParameterAutomated(p - kTieOffset, 1.0f); // a tie switched on needs its gate
    }
}

void TessarelEditor::parameterChanged(int32_t index, float value)
{
    if (learnActive) {
        // Learning: name the target; the host is not told of this change.
        owner->setLearnTarget(index);
        owner->setParameter(index, value);
    } else {
        owner->setParameterAutomated(index, value);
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
        owner->setParameterAutomated(kParamFirstGate + i, (pattern.gates >> i) & 1u ? 1.0f : 0.0f);
    for (int32_t i = 0; i < kSteps; ++i)
        owner->setParameterAutomated(kParamFirstTie + i, (pattern.ties >> i) & 1u ? 1.0f : 0.0f);
}

void TessarelEditor::allGatesOn()
{
    for (int32_t i = 0; i < kSteps; ++i)
        owner->setParameterAutomated(kParamFirstGate + i, 1.0f);
}

void TessarelEditor::allGatesOff()
{
    for (int32_t p = kParamFirstGate; p < kNumParams; ++p)
        owner->setParameterAutomated(p, 0.0f); // every gate, then every tie
}

void TessarelEditor::allTies()
{
    const float w = tieSum() == 32.0f ? 0.0f : 1.0f;
    for (int32_t i = 0; i < kSteps; ++i)
        owner->setParameterAutomated(kParamFirstTie + i, w);
}

} // namespace tessarel
