// Every control drawn from the window's own pictures in each of its states,
// in its place on the window background. Each state must look different
// from the others; the pictures are written as PNG files for looking at
// (to $TESSAREL_GUI_SHOTS if set, else to a temporary folder).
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

std::string shotFolder()
{
    const char* env = std::getenv("TESSAREL_GUI_SHOTS");
    std::filesystem::path dir = env != nullptr && *env != '\0'
                                    ? std::filesystem::path(env)
                                    : std::filesystem::path(::testing::TempDir()) / "tessarel-gui-shots";
    std::filesystem::create_directories(dir);
    return dir.string();
}

struct State {
    std::string name;
    std::function<void(CFrame&, CControl&)> apply;
};

struct Gallery {
    std::string name;
    std::function<CControl*(CBitmap*)> make;
    int32_t picture;
    std::vector<State> states;
};

std::function<void(CFrame&, CControl&)> value(float v)
{
    return [v](CFrame&, CControl& c) { c.setValue(v); };
}

std::vector<uint32_t> crop(const CFrame& frame, const CRect& r)
{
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
        return [tag, top](CBitmap* b) { return new CKickButton(CRect(9, top, 45, top + 18), nullptr, tag, 18, b); };
    };
    const State kickStates[] = {{"released", value(0.0f)},
                                {"pressed", [](CFrame& f, CControl& c) {
                                     gt::mouseDown(f, c.getViewSize().left + 5, c.getViewSize().top + 5, kLButton);
                                 }}};
    auto row = [](CCoord top, int32_t numbered, uint32_t mask) {
        return State{"cells_" + std::to_string(mask), [mask](CFrame&, CControl& c) {
                         auto& r = static_cast<CRadioButtons&>(c);
                         for (int i = 0; i < 16; ++i)
                             r.setStep(i, (mask >> i) & 1u ? 1.0f : 0.0f);
                     }};
    };
    const std::vector<Gallery> galleries = {
        {"randomise", kick(1006, 9), 129, {kickStates[0], kickStates[1]}},
        {"all_gates_on", kick(1007, 27), 130, {kickStates[0], kickStates[1]}},
        {"all_gates_off", kick(1008, 45), 131, {kickStates[0], kickStates[1]}},
        {"all_ties", kick(1009, 63), 132, {kickStates[0], kickStates[1]}},
        {"mix_knob", [](CBitmap* b) { return new CAnimKnob(CRect(45, 9, 117, 81), nullptr, 100, b); }, 133,
         {{"0", value(0.0f)}, {"0.5", value(0.5f)}, {"1", value(1.0f)}}},
        {"rate_knob", [](CBitmap* b) { return new CAnimKnob(CRect(117, 9, 189, 81), nullptr, 1, b); }, 134,
         {{"bypass", value(0.0f)}, {"1_16", value(0.5f)}, {"1_128", value(1.0f)}}},
        {"link", [](CBitmap* b) { return new CMovieButton(CRect(189, 18, 207, 54), nullptr, 5, 36, b); }, 135,
         {{"off", value(0.0f)}, {"on", value(1.0f)}}},
        {"gate_row", [](CBitmap* b) { return new CRadioButtons(CRect(216, 18, 504, 36), nullptr, 1001, b, 0); }, 136,
         {row(18, 0, 0x0000), row(18, 0, 0x5555), row(18, 0, 0xFFFF)}},
        {"tie_row", [](CBitmap* b) { return new CRadioButtons(CRect(216, 0, 504, 18), nullptr, 1003, b, 1); }, 137,
         {row(0, 1, 0x0000), row(0, 1, 0x00F3), row(0, 1, 0xFFFF)}},
        {"learn", [](CBitmap* b) { return new CMovieButton(CRect(468, 36, 504, 54), nullptr, 1010, 18, b); }, 138,
         {{"off", value(0.0f)}, {"on", value(1.0f)}}},
        {"tied_mode", [](CBitmap* b) { return new CMovieButton(CRect(513, 36, 531, 72), nullptr, 6, 36, b); }, 139,
         {{"fill", value(0.0f)}, {"stretch", value(1.0f)}}},
        {"swing_knob", [](CBitmap* b) { return new CAnimKnob(CRect(531, 9, 603, 81), nullptr, 2, b); }, 140,
         {{"0", value(0.0f)}, {"0.5", value(0.5f)}, {"1", value(1.0f)}}},
        {"shape_switch",
         [](CBitmap* b) { return new CVerticalSwitch(CRect(612, 18, 648, 72), nullptr, 3, 3, 54, 3, b); }, 141,
         {{"gate", value(0.0f)}, {"ramp", value(0.5f)}, {"trapez", value(1.0f)}}},
        {"shape_preview",
         [](CBitmap* b) { return new CMovieBitmap(CRect(648, 18, 702, 72), nullptr, 1005, 99, 54, b); }, 142,
         {{"gate_0", value(0.0f)}, {"gate_1", value(32.0f / 98.0f)}, {"ramp_half", value(49.0f / 98.0f)},
          {"trapez_1", value(1.0f)}}},
        {"status_line", [](CBitmap* b) { return new CDisplay(CRect(220, 40, 467, 52), nullptr, 1000, b, 18); }, 145,
         {{"name", [](CFrame&, CControl& c) { static_cast<CDisplay&>(c).setText("TESSAREL 4.0"); }},
          {"fifteen", [](CFrame&, CControl& c) { static_cast<CDisplay&>(c).setText("SHAPE:TRAPEZOID"); }},
          {"punctuation", [](CFrame&, CControl& c) { static_cast<CDisplay&>(c).setText("SWING:-99.0%"); }}}},
        {"about", [](CBitmap* b) {
             return new CSplashScreen(CRect(216, 36, 459, 54), nullptr, 1011, b, CRect(0, 0, 720, 90));
         }, 143,
         {{"hidden", value(0.0f)}, {"shown", [](CFrame& f, CControl&) { gt::click(f, 300, 45); }}}},
    };

    for (const Gallery& g : galleries) {
        std::vector<std::vector<uint32_t>> seen;
        for (const State& s : g.states) {
            FrameFixture f;
            BitmapRef back(new CBitmap(128));
            BitmapRef picture(new CBitmap(g.picture));
            ASSERT_TRUE(picture.get()->isLoaded()) << g.picture;
            f.frame->setBackground(back);
            CControl* control = g.make(picture);
            f.frame->addView(control);
            f.frame->idle();
            s.apply(*f.frame, *control);
            f.frame->idle();
            const CRect area = f.frame->getModalView() != nullptr ? CRect(0, 0, 720, 90) : control->getDrawBounds();
            seen.push_back(crop(*f.frame, area.intersected(CRect(0, 0, 720, 90))));
            for (size_t i = 0; i + 1 < seen.size(); ++i)
                EXPECT_NE(seen[i], seen.back()) << g.name << ": " << s.name << " looks like state " << i;
            EXPECT_TRUE(gt::savePng(*f.frame, folder + "/" + g.name + "_" + s.name + ".png"));
        }
    }
}
