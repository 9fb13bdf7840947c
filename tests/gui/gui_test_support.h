#pragma once
// Shared pieces of the toolkit tests: pictures made in the test, a listener
// that records every notification, and an effect that records edit
// gestures.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "controls/radio_buttons.h"
#include "guikit/bitmap.h"
#include "guikit/control.h"
#include "guikit/frame.h"
#include "guikit/gui_editor.h"
#include "guikit/testing.h"
#include "plugin/vst/audio_effect.h"

namespace guitest {

namespace gt = tessarel::gui::testing;

// A bitmap whose pixel (x, y) is colour(x, y) (straight alpha 0xAARRGGBB).
inline CBitmap* makeBitmap(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour)
{
    std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = colour(x, y);
    return new CBitmap(w, h, pixels.data());
}

inline CBitmap* solidBitmap(int32_t w, int32_t h, uint32_t argb)
{
    return makeBitmap(w, h, [argb](int32_t, int32_t) { return argb; });
}

// Drops the creator's reference when the test is done with it.
struct BitmapRef {
    explicit BitmapRef(CBitmap* b) : bitmap(b) {}
    ~BitmapRef()
    {
        if (bitmap != nullptr)
            bitmap->forget();
    }
    BitmapRef(const BitmapRef&) = delete;
    BitmapRef& operator=(const BitmapRef&) = delete;
    CBitmap* get() const { return bitmap; }
    operator CBitmap*() const { return bitmap; }
    CBitmap* bitmap;
};

struct Notification {
    int32_t tag;
    float value;
    int32_t pointerStep; // rows only, else -1
    float pointerCell;   // the row's getStep(pointerStep), else -1
};

class RecordingListener : public CControlListener {
public:
    void valueChanged(CControl* control) override
    {
        Notification n{control->getTag(), control->getValue(), -1, -1.0f};
        if (auto* row = dynamic_cast<CRadioButtons*>(control)) {
            n.pointerStep = row->getPointerStep();
            n.pointerCell = row->getStep(n.pointerStep);
        }
        events.push_back(n);
    }
    std::vector<Notification> events;
};

// Records beginEdit/endEdit as +index / -(index + 1000000) in order.
class GestureEffect : public AudioEffect {
public:
    GestureEffect() : AudioEffect(nullptr, 1, 71) {}
    bool beginEdit(int32_t index) override
    {
        gestures.emplace_back('b', index);
        return true;
    }
    bool endEdit(int32_t index) override
    {
        gestures.emplace_back('e', index);
        return true;
    }
    int32_t count(char kind) const
    {
        int32_t n = 0;
        for (const auto& g : gestures)
            n += g.first == kind ? 1 : 0;
        return n;
    }
    std::vector<std::pair<char, int32_t>> gestures;
};

// An offscreen frame of the window's size with an editor whose gestures are
// recorded; the frame is deleted before the effect (which deletes the
// editor). The scale is given (as a host hint), never the desktop's.
struct FrameFixture {
    explicit FrameFixture(CRect rect = CRect(0, 0, 720, 90), tessarel::gui::UiScale scale = {})
        : effect(std::make_unique<GestureEffect>()), editor(new AEffGUIEditor(effect.get())),
          frame((editor->setHostScale(scale.value()), std::make_unique<CFrame>(rect, nullptr, editor)))
    {
    }
    ~FrameFixture() { frame.reset(); }
    std::unique_ptr<GestureEffect> effect;
    AEffGUIEditor* editor; // owned by the effect
    std::unique_ptr<CFrame> frame;
    RecordingListener listener;
};

} // namespace guitest
