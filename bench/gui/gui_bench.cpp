// Toolkit speed at each scale (argument: 0 for 1x, 1 for 1.5x, 2 for 2x):
// decoding all of the window's 17 pictures (at the larger scales every
// frame of the strips, which the editor itself never needs at once),
// opening the window (pictures, frame, controls and its first full paint:
// what effEditOpen costs), a full repaint of the window laid out like the
// editor's, and idles in which one step cell or the status text changed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "controls/anim_knob.h"
#include "controls/display.h"
#include "controls/radio_buttons.h"
#include "guikit/frame.h"
#include "guikit/kick_button.h"
#include "guikit/movie_bitmap.h"
#include "guikit/movie_button.h"
#include "guikit/splash_screen.h"
#include "guikit/vertical_switch.h"

namespace {

constexpr int32_t kPictureIds[] = {128, 129, 130, 131, 132, 133, 134, 135, 136,
                                   137, 138, 139, 140, 141, 142, 143, 145};

using tessarel::gui::UiScale;

UiScale scaleOf(const benchmark::State& state)
{
    return UiScale::fromStep(static_cast<int32_t>(state.range(0)));
}

void loadAllPictures(benchmark::State& state)
{
    const UiScale scale = scaleOf(state);
    for (auto _ : state) {
        for (int32_t id : kPictureIds) {
            CBitmap* bitmap = new CBitmap(id);
            benchmark::DoNotOptimize(bitmap->view(scale).pixels);
            bitmap->forget();
        }
    }
}
BENCHMARK(loadAllPictures)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The editor's window: background and 19 controls in their places.
struct Window {
    std::unique_ptr<CFrame> frame;
    CRadioButtons* gateRow = nullptr;
    CDisplay* status = nullptr;

    explicit Window(UiScale scale)
    {
        std::vector<CBitmap*> b;
        for (int32_t id : kPictureIds)
            b.push_back(new CBitmap(id));
        auto pic = [&](int32_t id) {
            for (CBitmap* bitmap : b)
                if (bitmap->getResourceID() == id)
                    return bitmap;
            return static_cast<CBitmap*>(nullptr);
        };
        frame = std::make_unique<CFrame>(CRect(0, 0, 720, 90), nullptr, nullptr, scale);
        frame->setBackground(pic(128));
        status = new CDisplay(CRect(220, 40, 467, 52), nullptr, 1000, pic(145), 18);
        frame->addView(status);
        for (int i = 0; i < 4; ++i)
            frame->addView(new CKickButton(CRect(9, 9 + 18 * i, 45, 27 + 18 * i), nullptr, 1006 + i, 18, pic(129 + i)));
        frame->addView(new CAnimKnob(CRect(45, 9, 117, 81), nullptr, 100, pic(133)));
        frame->addView(new CAnimKnob(CRect(117, 9, 189, 81), nullptr, 1, pic(134)));
        frame->addView(new CMovieButton(CRect(189, 18, 207, 54), nullptr, 5, 36, pic(135)));
        const CCoord rowTops[] = {18, 54, 0, 72};
        for (int r = 0; r < 4; ++r) {
            auto* row = new CRadioButtons(CRect(216, rowTops[r], 504, rowTops[r] + 18), nullptr, 1001 + r,
                                          pic(r < 2 ? 136 : 137), r < 2 ? 0 : 1);
            frame->addView(row);
            if (r == 0)
                gateRow = row;
        }
        frame->addView(new CMovieButton(CRect(468, 36, 504, 54), nullptr, 1010, 18, pic(138)));
        frame->addView(new CMovieButton(CRect(513, 36, 531, 72), nullptr, 6, 36, pic(139)));
        frame->addView(new CAnimKnob(CRect(531, 9, 603, 81), nullptr, 2, pic(140)));
        frame->addView(new CVerticalSwitch(CRect(612, 18, 648, 72), nullptr, 3, 3, 54, 3, pic(141)));
        frame->addView(new CMovieBitmap(CRect(648, 18, 702, 72), nullptr, 1005, 99, 54, pic(142)));
        frame->addView(new CAnimKnob(CRect(648, 18, 702, 72), nullptr, 4, nullptr, 99, 54));
        frame->addView(new CSplashScreen(CRect(216, 36, 459, 54), nullptr, 1011, pic(143), CRect(0, 0, 720, 90)));
        for (CBitmap* bitmap : b)
            bitmap->forget();
        status->setText("TESSAREL 4.0");
        for (int i = 0; i < 16; i += 2)
            gateRow->setStep(i, 1.0f);
        frame->idle();
    }
};

// Everything the editor's open does, and its first paint; the pictures
// are decoded anew each time (nothing else holds them).
void openWindow(benchmark::State& state)
{
    for (auto _ : state) {
        Window window(scaleOf(state));
        benchmark::DoNotOptimize(window.frame->getBackBuffer().pixels[0]);
    }
}
BENCHMARK(openWindow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void fullRepaint(benchmark::State& state)
{
    Window window(scaleOf(state));
    for (auto _ : state) {
        window.frame->redrawAll();
        window.frame->idle();
        benchmark::DoNotOptimize(window.frame->getBackBuffer().pixels[0]);
    }
}
BENCHMARK(fullRepaint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void idleWithOneCellChanged(benchmark::State& state)
{
    Window window(scaleOf(state));
    float on = 1.0f;
    for (auto _ : state) {
        window.gateRow->setStep(5, on);
        on = 1.0f - on;
        window.frame->idle();
        benchmark::DoNotOptimize(window.frame->getBackBuffer().pixels[0]);
    }
}
BENCHMARK(idleWithOneCellChanged)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void idleWithStatusTextSet(benchmark::State& state)
{
    Window window(scaleOf(state));
    for (auto _ : state) {
        window.status->setText("SWING:+12.3%");
        window.frame->idle();
    }
}
BENCHMARK(idleWithStatusTextSet)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
