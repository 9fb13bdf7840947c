// Where every control of the window sits and which pictures it shows: the
// layout table, and build(), which makes the controls from it. What the
// controls do is in tessarel_editor.cpp.
#include "editor/shape_preview.h"
#include "editor/status_text.h"
#include "editor/tessarel_editor.h"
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

// Where each control sits, in panel pixels, in the order the controls are
// added (later ones lie above earlier ones).
constexpr CRect kStatusArea{220, 40, 467, 52};
constexpr CRect kRandomiseArea{9, 9, 45, 27};
constexpr CRect kAllGatesOnArea{9, 27, 45, 45};
constexpr CRect kAllGatesOffArea{9, 45, 45, 63};
constexpr CRect kAllTiesArea{9, 63, 45, 81};
constexpr CRect kMixArea{45, 9, 117, 81};
constexpr CRect kRateArea{117, 9, 189, 81};
constexpr CRect kLinkArea{189, 18, 207, 54};
constexpr CRect kGatesLowArea{216, 18, 504, 36};
constexpr CRect kGatesHighArea{216, 54, 504, 72};
constexpr CRect kTiesLowArea{216, 0, 504, 18};
constexpr CRect kTiesHighArea{216, 72, 504, 90};
constexpr CRect kLearnArea{468, 36, 504, 54};
constexpr CRect kTiedModeArea{513, 36, 531, 72};
constexpr CRect kSwingArea{531, 9, 603, 81};
constexpr CRect kShapeArea{612, 18, 648, 72};
// The Adjust knob has no picture of its own: it lies over the preview and
// takes its mouse.
constexpr CRect kPreviewArea{648, 18, 702, 72};
constexpr CRect kAdjustArea = kPreviewArea;
// Over the left part of the status line: a click there shows the about
// view over the whole window.
constexpr CRect kAboutClickArea{216, 36, 459, 54};

} // namespace

bool TessarelEditor::build(void* parentWindow)
{
    const WindowBitmaps bitmaps;

    frame = new CFrame(CRect(0, 0, kWidth, kHeight), parentWindow, this);
    if (!frame->hasWindow())
        return false; // the host's window cannot hold ours (no display, a stale parent)
    frame->setBackground(bitmaps[kPicturePanel]);

    hoverObserver = new CMouseObserver;
    hoverObserver->setPressHandler(
        [this](const CPoint& where, CButtonState buttons) { return onObservedPress(where, buttons); });
    menuFont = bitmaps[kPictureMenuFont];
    menuFont->remember();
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

    statusDisplay = add(new CDisplay(kStatusArea, this, kTagStatus, bitmaps[kPictureStatusFont], kStatusPitch));
    randomiseButton = add(new CKickButton(kRandomiseArea, this, kTagRandomise, kKickHeight, bitmaps[kPictureRandomiseKey]));
    allGatesOnButton = add(new CKickButton(kAllGatesOnArea, this, kTagAllGatesOn, kKickHeight, bitmaps[kPictureAllGatesOnKey]));
    allGatesOffButton =
        add(new CKickButton(kAllGatesOffArea, this, kTagAllGatesOff, kKickHeight, bitmaps[kPictureAllGatesOffKey]));
    allTiesButton = add(new CKickButton(kAllTiesArea, this, kTagAllTies, kKickHeight, bitmaps[kPictureAllTiesKey]));
    mixKnob = knob(kMixArea, kTagMix, bitmaps[kPictureMixKnob], 55, kKnobFrame, kParamMix, 1.0f);
    rateKnob = knob(kRateArea, kTagRate, bitmaps[kPictureRateKnob], 13, kKnobFrame, kParamRate, 0.5f);

    linkButton = new CMovieButton(kLinkArea, this, kTagLink, kToggleHeight, bitmaps[kPictureLinkKey]);
    linkButton->setValue(e.getParameter(kParamLink));
    add(linkButton);

    stepRows[0] = add(new CRadioButtons(kGatesLowArea, this, kTagGatesLow, bitmaps[kPictureGateCell], 0));
    stepRows[1] = add(new CRadioButtons(kGatesHighArea, this, kTagGatesHigh, bitmaps[kPictureGateCell], 0));
    stepRows[2] = add(new CRadioButtons(kTiesLowArea, this, kTagTiesLow, bitmaps[kPictureTieCells], 1));
    stepRows[3] = add(new CRadioButtons(kTiesHighArea, this, kTagTiesHigh, bitmaps[kPictureTieCells], 1));
    stepRows[0]->setMarkPicture(bitmaps[kPicturePlayingStep]);
    stepRows[1]->setMarkPicture(bitmaps[kPicturePlayingStep]);
    for (int32_t i = 0; i < kSteps; ++i) {
        stepRows[i / kCellsPerRow]->setStep(i % kCellsPerRow, e.getParameter(kParamFirstGate + i));
        stepRows[2 + i / kCellsPerRow]->setStep(i % kCellsPerRow, e.getParameter(kParamFirstTie + i));
    }

    learnButton = add(new CMovieButton(kLearnArea, this, kTagLearn, kKickHeight, bitmaps[kPictureLearnKey]));

    tiedModeButton = new CMovieButton(kTiedModeArea, this, kTagTiedMode, kToggleHeight, bitmaps[kPictureTiedModeKey]);
    tiedModeButton->setValue(e.getParameter(kParamTiedMode));
    add(tiedModeButton);

    swingKnob = knob(kSwingArea, kTagSwing, bitmaps[kPictureSwingKnob], 55, kKnobFrame, kParamSwing, 0.5f);

    shapeSwitch = new CVerticalSwitch(kShapeArea, this, kTagShape, 3, kShapeHeight, 3, bitmaps[kPictureShapeSwitch]);
    shapeSwitch->setValue(e.getParameter(kParamShape));
    add(shapeSwitch);

    shapePreview =
        new CMovieBitmap(kPreviewArea, this, kTagPreview, kPreviewPictures, kShapeHeight, bitmaps[kPictureShapePreview]);
    shapePreview->setValue(previewValue(e.getParameter(kParamShape), e.getParameter(kParamAdjust)));
    add(shapePreview);

    adjustKnob = knob(kAdjustArea, kTagAdjust, nullptr, kPreviewPictures, kShapeHeight, kParamAdjust,
                      0.5f);

    aboutSplash = add(new CSplashScreen(kAboutClickArea, this, kTagSplash, bitmaps[kPictureAbout],
                                        CRect(0, 0, kWidth, kHeight), CPoint(0, 0)));

    setKnobMode(kLinearMode); // knobs follow vertical mouse movement
    return true;
}

} // namespace tessarel
