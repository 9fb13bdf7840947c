// Every control drawn from the window's own pictures in each of its states,
// in its place on the window background, at every scale. Each state must
// look different from the others, and every piece of a control shows the
// pixels of one frame of its picture drawn for that scale; the pictures are
// written as PNG files for looking at (to $TESSAREL_GUI_SHOTS if set, else
// to a temporary folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "controls/anim_knob.h"
#include "controls/display.h"
#include "controls/radio_buttons.h"
#include "gui_test_support.h"
#include "guikit/kick_button.h"
#include "guikit/movie_bitmap.h"
#include "guikit/movie_button.h"
#include "guikit/splash_screen.h"
#include "guikit/vertical_switch.h"

using namespace guitest;

namespace {

// Walks a table of controls, each with a factory, a picture number and named states, once per
// scale. Every state gets a new window: the control is drawn, put into the state and drawn again.
// The resulting device pixels are then compared with the earlier states of the same control and,
// if the control is built from whole frames, with the picture itself. Rectangles in the table are
// logical; crop and showsOneFrame turn them into device pixels with the frame's scale.
std::string shotFolder()
{
    const char* env = std::getenv("TESSAREL_GUI_SHOTS");
    // A variable that is set but empty counts as unset here, so the pictures then go to the
    // temporary folder.
    std::filesystem::path dir = env != nullptr && *env != '\0'
                                    ? std::filesystem::path(env)
                                    : std::filesystem::path(::testing::TempDir()) / "tessarel-gui-shots";
    // An existing folder is fine; a folder that cannot be created throws and fails the test.
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct State {
    // Becomes part of a file name, so it must not hold characters such as a slash; hence "1_16".
    std::string name;
    // Runs after the first redraw. It gets the frame as well as the control because some states
    // are reached by mouse events, which go through the frame.
    std::function<void(CFrame&, CControl&)> apply;
};

struct Gallery {
    std::string name;
    // Returns a new control that the test hands to the frame and does not delete itself.
    std::function<CControl*(CBitmap*)> make;
    int32_t picture;
    std::vector<State> states;
    // The size of one frame of the picture (a step row: one cell); none for
    // controls whose pieces are not whole frames (the font, the about view).
    CCoord pieceWidth = 0, pieceHeight = 0;
};

using tessarel::gui::UiScale;

// Whether the device pixels of `piece` (logical) in the window equal those of
// some whole frame of `picture` at the frame's scale.
bool showsOneFrame(const CFrame& frame, const CBitmap& picture, const CRect& piece, CCoord fw, CCoord fh)
{
    const UiScale scale = frame.getScale();
    const CRect device = scale.toDevice(piece);
    const CCoord dw = scale.toDevice(fw), dh = scale.toDevice(fh);
    // Steps through the picture by whole frames in device pixels. At 1.5x an 18 pixel frame is 27
    // wide, so frames start at 0, 27, 54 and so on; a remainder smaller than a frame is not tried.
    for (CCoord fy = 0; fy + dh <= scale.toDevice(picture.getHeight()); fy += dh)
        for (CCoord fx = 0; fx + dw <= scale.toDevice(picture.getWidth()); fx += dw) {
            // The first differing pixel ends both loops through `same`. Alpha is masked off the
            // picture's pixel because the window's pixel is plain RGB, so the comparison suits
            // frames that are drawn opaque.
            bool same = true;
            for (CCoord y = 0; same && y < device.height(); ++y)
                for (CCoord x = 0; same && x < device.width(); ++x)
                    same = gt::pixel(frame, device.left + x, device.top + y) ==
                           (picture.getPixel(fx + x, fy + y, scale) & 0xFFFFFFu);
            if (same)
                return true;
        }
    return false;
}

std::function<void(CFrame&, CControl&)> value(float v)
{
    // v is captured by value, since the function is called long after value() has returned.
    return [v](CFrame&, CControl& c) { c.setValue(v); };
}

// The device pixels of the logical rectangle r.
std::vector<uint32_t> crop(const CFrame& frame, const CRect& logical)
{
    const CRect r = frame.getScale().toDevice(logical);
    // Filled row by row, so two crops are equal only if they have the same number of pixels and
    // agree at each position.
    std::vector<uint32_t> out;
    for (CCoord y = r.top; y < r.bottom; ++y)
        for (CCoord x = r.left; x < r.right; ++x)
            out.push_back(gt::pixel(frame, x, y));
    return out;
}

} // namespace

TEST(ControlGallery, EveryStateOfEveryControlIsDrawnAndDistinct)
{
    const std::string folder = shotFolder();
    auto kick = [](int32_t tag, CCoord top) {
        // The inner lambda outlives the call to kick, so it keeps copies of tag and top. With a
        // height of 18, the tops 9, 27, 45 and 63 stack the four buttons without gaps.
        return [tag, top](CBitmap* b) { return new CKickButton(CRect(9, top, 45, top + 18), nullptr, tag, 18, b); };
    };
    const State kickStates[] = {{"released", value(0.0f)},
                                {"pressed", [](CFrame& f, CControl& c) {
                                     // Pressed and not released, so the button is still held down
                                     // when the next idle draws it.
                                     gt::mouseDown(f, c.getViewSize().left + 5, c.getViewSize().top + 5, kLButton);
                                 }}};
    auto row = [](CCoord top, int32_t numbered, uint32_t mask) {
        return State{"cells_" + std::to_string(mask), [mask](CFrame&, CControl& c) {
                         // Bit i of the mask is step i: 0x5555 switches on the even steps 0, 2 ..
                         // 14. The cast is unchecked, so this state may be used with CRadioButtons
                         // only.
                         auto& r = static_cast<CRadioButtons&>(c);
                         for (int i = 0; i < 16; ++i)
                             r.setStep(i, (mask >> i) & 1u ? 1.0f : 0.0f);
                     }};
    };
    // The two numbers closing an entry are the frame size; entries without them skip the
    // comparison with the picture. The shape preview's 5346 pixels hold 99 frames of 54, which is
    // why its values are written as n / 98, the frame index over the last index.
    const std::vector<Gallery> galleries = {
        {"randomise", kick(1006, 9), 129, {kickStates[0], kickStates[1]}, 36, 18},
        {"all_gates_on", kick(1007, 27), 130, {kickStates[0], kickStates[1]}, 36, 18},
        {"all_gates_off", kick(1008, 45), 131, {kickStates[0], kickStates[1]}, 36, 18},
        {"all_ties", kick(1009, 63), 132, {kickStates[0], kickStates[1]}, 36, 18},
        {"mix_knob", [](CBitmap* b) { return new CAnimKnob(CRect(45, 9, 117, 81), nullptr, 100, b); }, 133,
         {{"0", value(0.0f)}, {"0.5", value(0.5f)}, {"1", value(1.0f)}}, 72, 72},
        {"rate_knob", [](CBitmap* b) { return new CAnimKnob(CRect(117, 9, 189, 81), nullptr, 1, b); }, 134,
         {{"bypass", value(0.0f)}, {"1_16", value(0.5f)}, {"1_128", value(1.0f)}}, 72, 72},
        {"link", [](CBitmap* b) { return new CMovieButton(CRect(189, 18, 207, 54), nullptr, 5, 36, b); }, 135,
         {{"off", value(0.0f)}, {"on", value(1.0f)}}, 18, 36},
        {"gate_row", [](CBitmap* b) { return new CRadioButtons(CRect(216, 18, 504, 36), nullptr, 1001, b, 0); }, 136,
         {row(18, 0, 0x0000), row(18, 0, 0x5555), row(18, 0, 0xFFFF)}, 18, 18},
        {"tie_row", [](CBitmap* b) { return new CRadioButtons(CRect(216, 0, 504, 18), nullptr, 1003, b, 1); }, 137,
         {row(0, 1, 0x0000), row(0, 1, 0x00F3), row(0, 1, 0xFFFF)}, 18, 18},
        {"learn", [](CBitmap* b) { return new CMovieButton(CRect(468, 36, 504, 54), nullptr, 1010, 18, b); }, 138,
         {{"off", value(0.0f)}, {"on", value(1.0f)}}, 36, 18},
        {"tied_mode", [](CBitmap* b) { return new CMovieButton(CRect(513, 36, 531, 72), nullptr, 6, 36, b); }, 139,
         {{"fill", value(0.0f)}, {"stretch", value(1.0f)}}, 18, 36},
        {"swing_knob", [](CBitmap* b) { return new CAnimKnob(CRect(531, 9, 603, 81), nullptr, 2, b); }, 140,
         {{"0", value(0.0f)}, {"0.5", value(0.5f)}, {"1", value(1.0f)}}, 72, 72},
        {"shape_switch",
         [](CBitmap* b) { return new CVerticalSwitch(CRect(612, 18, 648, 72), nullptr, 3, 3, 54, 3, b); }, 141,
         {{"gate", value(0.0f)}, {"ramp", value(0.5f)}, {"trapez", value(1.0f)}}, 36, 54},
        {"shape_preview",
         [](CBitmap* b) { return new CMovieBitmap(CRect(648, 18, 702, 72), nullptr, 1005, 99, 54, b); }, 142,
         {{"gate_0", value(0.0f)}, {"gate_1", value(32.0f / 98.0f)}, {"ramp_half", value(49.0f / 98.0f)},
          {"trapez_1", value(1.0f)}}, 54, 54},
        {"status_line", [](CBitmap* b) { return new CDisplay(CRect(220, 40, 467, 52), nullptr, 1000, b, 18); }, 145,
         {{"name", [](CFrame&, CControl& c) { static_cast<CDisplay&>(c).setText("TESSAREL 4.0"); }},
          {"fifteen", [](CFrame&, CControl& c) { static_cast<CDisplay&>(c).setText("SHAPE:TRAPEZOID"); }},
          {"punctuation", [](CFrame&, CControl& c) { static_cast<CDisplay&>(c).setText("SWING:-99.0%"); }}}},
        {"about", [](CBitmap* b) {
             // The first rectangle is the part of the window to click, the last one the area of
             // the opened view. The click at (300, 45) in the "shown" state has to stay inside the
             // first.
             return new CSplashScreen(CRect(216, 36, 459, 54), nullptr, 1011, b, CRect(0, 0, 720, 90));
         }, 143,
         {{"hidden", value(0.0f)}, {"shown", [](CFrame& f, CControl&) { gt::click(f, 300, 45); }}}},
    };

    for (int32_t step = 0; step < UiScale::kSteps; ++step) {
        const UiScale scale = UiScale::fromStep(step);
        const std::string suffix = step == 0 ? "" : step == 1 ? "@1.5x" : "@2x";
        for (const Gallery& g : galleries) {
            // Starts empty for each control and scale, so states are never compared across
            // controls or sizes.
            std::vector<std::vector<uint32_t>> seen;
            for (const State& s : g.states) {
                SCOPED_TRACE(::testing::Message() << g.name << ": " << s.name << " at scale " << scale.value());
                FrameFixture f(CRect(0, 0, 720, 90), scale);
                BitmapRef back(new CBitmap(128));
                BitmapRef picture(new CBitmap(g.picture));
                ASSERT_TRUE(picture.get()->isLoaded()) << g.picture;
                ASSERT_TRUE(picture.get()->hasOwnPixels(scale)) << "drawn for the scale, not enlarged";
                f.frame->setBackground(back);
                CControl* control = g.make(picture);
                f.frame->addView(control);
                // Draws the control in its initial state first. The second idle then shows the new
                // state only if the change itself marked the control dirty.
                f.frame->idle();
                s.apply(*f.frame, *control);
                f.frame->idle();
                // An open modal view is drawn outside the control, so the whole window is taken.
                // Otherwise the draw bounds are used, which may be larger than the view size, as
                // with the text line.
                const CRect area =
                        f.frame->getModalView() != nullptr ? CRect(0, 0, 720, 90) : control->getDrawBounds();
                seen.push_back(crop(*f.frame, area.intersected(CRect(0, 0, 720, 90))));
                // Compares the newest state with each earlier one; over the loop this covers every
                // pair, for three states 0-1, 0-2 and 1-2.
                for (size_t i = 0; i + 1 < seen.size(); ++i)
                    EXPECT_NE(seen[i], seen.back()) << "looks like state " << i;
                if (g.pieceWidth > 0) {
                    const CRect r = control->getViewSize();
                    // Cuts the control into frame-sized pieces that are matched one by one. A knob
                    // is a single piece, while a 288 pixel row has 16 cells that may each show a
                    // different frame.
                    for (CCoord y = r.top; y < r.bottom; y += g.pieceHeight)
                        for (CCoord x = r.left; x < r.right; x += g.pieceWidth)
                            EXPECT_TRUE(showsOneFrame(*f.frame, *picture.get(),
                                                      CRect(x, y, x + g.pieceWidth, y + g.pieceHeight),
                                                      g.pieceWidth, g.pieceHeight))
                                    << "piece at " << x << "," << y;
                }
                if (step == 0 || std::getenv("TESSAREL_GUI_SHOTS") != nullptr) { // larger ones on request
                    EXPECT_TRUE(gt::savePng(*f.frame, folder + "/" + g.name + "_" + s.name + suffix + ".png"));
                }
            }
        }
    }
}
