#pragma once
// The editor's pictures by resource number (resources/png/<number>.png).
// The editor, the generator's tests and the artwork tests name them here.
#include <cstdint>

namespace tessarel {

enum PictureId : int32_t {
    kPicturePanel = 128,
    kPictureRandomiseKey = 129,
    kPictureAllGatesOnKey = 130,
    kPictureAllGatesOffKey = 131,
    kPictureAllTiesKey = 132,
    kPictureMixKnob = 133,
    kPictureRateKnob = 134,
    kPictureLinkKey = 135,
    kPictureGateCell = 136,
    kPictureTieCells = 137,
    kPictureLearnKey = 138,
    kPictureTiedModeKey = 139,
    kPictureSwingKnob = 140,
    kPictureShapeSwitch = 141,
    kPictureShapePreview = 142,
    kPictureAbout = 143,
    // 144 is not used.
    kPictureStatusFont = 145,
    kPicturePlayingStep = 146, // laid over the gate cell of the playing step
    kPictureMenuFont = 147,    // the pattern menu's letters
};

constexpr int32_t kFirstPicture = kPicturePanel;
constexpr int32_t kLastPicture = kPictureMenuFont;
constexpr int32_t kUnusedPicture = 144;

} // namespace tessarel
