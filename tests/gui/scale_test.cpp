// Scales: the mapping between window and device pixels, the scale the
// editor chooses (user, host hint, desktop, 1) and how a change reaches the
// host, and that controls keep their logical behaviour at every scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "controls/anim_knob.h"
#include "controls/radio_buttons.h"
#include "gui_test_support.h"
#include "guikit/desktop_scale.h"

using namespace guitest;
using tessarel::gui::UiScale;

namespace {

const UiScale kAllScales[] = {UiScale::fromStep(0), UiScale::fromStep(1), UiScale::fromStep(2)};

// The window's own size (720 x 90 logical) and one knob.
class ScaledEditor : public AEffGUIEditor {
public:
    explicit ScaledEditor(AudioEffect* e) : AEffGUIEditor(e) { rect = CRect(0, 0, 720, 90); }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 720, 90), parent, this);
        return true;
    }
};

struct Resizes : AEffGUIEditor::WindowResizer {
    bool resizeWindow(int32_t width, int32_t height) override
    {
        asked.emplace_back(width, height);
        return accept;
    }
    bool accept = true;
    std::vector<std::pair<int32_t, int32_t>> asked;
};

// No desktop scale on Linux: no display and no GDK_SCALE, unless a test
// sets one. (Windows: the system's DPI, 96 in the test's Wine prefix.)
void setEnvironment(const char* name, const char* value)
{
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}
struct NoDesktop {
    NoDesktop()
    {
        setEnvironment("DISPLAY", "");
        setEnvironment("GDK_SCALE", nullptr);
    }
    ~NoDesktop() { setEnvironment("GDK_SCALE", nullptr); }
};
#if defined(_WIN32)
constexpr double kDesktop = 1.0; // GDK_SCALE means nothing there
#else
constexpr double kDesktop = 2.0;
#endif

std::pair<int, int> rectSize(AEffGUIEditor& editor)
{
    ERect* r = nullptr;
    EXPECT_TRUE(editor.getRect(&r));
    return {r->right - r->left, r->bottom - r->top};
}

} // namespace

// Every device pixel belongs to exactly the logical pixel whose device span
// holds it, so drawing (toDevice) and hit testing (toLogical) agree.
TEST(UiScale, DevicePixelsAndLogicalPixelsMapOntoEachOther)
{
    for (const UiScale s : kAllScales) {
        for (CCoord logical = -50; logical < 800; ++logical) {
            const CCoord first = s.toDevice(logical), next = s.toDevice(logical + 1);
            ASSERT_GE(next - first, 1) << logical;
            for (CCoord device = first; device < next; ++device)
                ASSERT_EQ(s.toLogical(device), logical) << "device " << device << " at " << s.value();
        }
        EXPECT_EQ(s.toDevice(CRect(0, 0, 720, 90)),
                  CRect(0, 0, static_cast<CCoord>(720 * s.value()), static_cast<CCoord>(90 * s.value())));
    }
    // Even lengths keep their exact size wherever they start (every control).
    const UiScale half = UiScale::fromStep(1);
    EXPECT_EQ(half.toDevice(CRect(9, 9, 45, 27)), CRect(14, 14, 68, 41));
    EXPECT_EQ(half.toDevice(CRect(9, 27, 45, 45)), CRect(14, 41, 68, 68));
}

TEST(UiScale, NearestSupportedScale)
{
    const struct {
        double value;
        std::optional<double> expected;
    } cases[] = {
        {1.0, 1.0},   {0.5, 1.0},   {1.24, 1.0},  {1.25, 1.5}, {1.5, 1.5},
        {1.74, 1.5},  {1.75, 2.0},  {2.0, 2.0},   {3.0, 2.0},  {1e300, 2.0},
        {0.0, std::nullopt}, {-1.0, std::nullopt}, {std::nan(""), std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        UiScale s;
        const bool known = UiScale::nearest(c.value, s);
        EXPECT_EQ(known, c.expected.has_value()) << c.value;
        if (known && c.expected) {
            EXPECT_EQ(s.value(), *c.expected) << c.value;
        }
    }
}

TEST(DesktopScale, XftDpiAndGdkScaleTexts)
{
    const struct {
        const char* text;
        std::optional<double> dpi, gdk;
    } cases[] = {
        {"96", 1.0, 2.0},  {"144", 1.5, 2.0}, {"192", 2.0, 2.0}, {"120", 1.5, 2.0}, {"192.0", 2.0, 2.0},
        {" 144\n", 1.5, 2.0}, {"1", 1.0, 1.0},  {"2", 1.0, 2.0},  {"0", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},   {"-96", std::nullopt, std::nullopt},
        {"96dpi", std::nullopt, std::nullopt}, {"1,5", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt}, {"99999999999", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto dpi = tessarel::gui::scaleFromDpi(c.text);
        ASSERT_EQ(dpi.has_value(), c.dpi.has_value()) << c.text;
        if (dpi) {
            EXPECT_EQ(dpi->value(), *c.dpi) << c.text;
        }
        const auto gdk = tessarel::gui::scaleFromGdkScale(c.text);
        ASSERT_EQ(gdk.has_value(), c.gdk.has_value()) << c.text;
        if (gdk) {
            EXPECT_EQ(gdk->value(), *c.gdk) << c.text;
        }
    }
    EXPECT_FALSE(tessarel::gui::scaleFromDpi(nullptr).has_value());
    EXPECT_FALSE(tessarel::gui::scaleFromGdkScale(nullptr).has_value());
}

// The user's choice over the host's hint over the desktop over 1, and the
// rectangle the host is told is the window's real size at all times.
TEST(EditorScale, UserChoiceOverHostHintOverDesktop)
{
    NoDesktop noDesktop;
    setEnvironment("GDK_SCALE", "2");
    GestureEffect effect;
    auto* editor = new ScaledEditor(&effect);
    EXPECT_EQ(editor->getScale(), kDesktop) << "the desktop";
    editor->setHostScale(1.4);
    EXPECT_EQ(editor->getScale(), 1.5) << "the host's hint, rounded";
    EXPECT_EQ(rectSize(*editor), std::make_pair(1080, 135));
    editor->setUserScale(UiScale::fromStep(0));
    EXPECT_EQ(editor->getScale(), 1.0) << "the user's choice";
    EXPECT_EQ(rectSize(*editor), std::make_pair(720, 90));
    editor->setUserScale(std::nullopt);
    EXPECT_EQ(editor->getScale(), 1.5);
    for (double noHint : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        editor->setHostScale(1.5);
        editor->setHostScale(noHint);
        EXPECT_EQ(editor->getScale(), kDesktop) << noHint << " is no hint: the desktop again";
    }

    editor->setHostScale(2.0);
    editor->open(nullptr);
    EXPECT_EQ(rectSize(*editor), std::make_pair(1440, 180));
    EXPECT_EQ(editor->getFrame()->getBackBuffer().width, 1440);
    EXPECT_EQ(editor->getFrame()->getBackBuffer().height, 180);
    EXPECT_EQ(editor->getFrame()->getViewSize(), CRect(0, 0, 720, 90)) << "the frame stays logical";
}

TEST(EditorScale, WithoutAnyHintItIsOne)
{
    NoDesktop noDesktop;
    GestureEffect effect;
    auto* editor = new ScaledEditor(&effect);
    EXPECT_EQ(editor->getScale(), 1.0);
    EXPECT_EQ(rectSize(*editor), std::make_pair(720, 90));
}

// A change while the window is open asks the host first; the window takes
// the new size only when the host agrees, else nothing changes.
TEST(EditorScale, ChangeWhileOpenAsksTheHostFirst)
{
    NoDesktop noDesktop;
    GestureEffect effect;
    auto* editor = new ScaledEditor(&effect);
    Resizes resizes;
    editor->setWindowResizer(&resizes);
    editor->setHostScale(2.0); // closed: nobody is asked
    EXPECT_TRUE(resizes.asked.empty());
    editor->open(nullptr);
    EXPECT_EQ(editor->getFrame()->getBackBuffer().width, 1440);

    EXPECT_TRUE(editor->setUserScale(UiScale::fromStep(1)));
    ASSERT_EQ(resizes.asked.size(), 1u);
    EXPECT_EQ(resizes.asked[0], std::make_pair(1080, 135));
    EXPECT_EQ(editor->getFrame()->getBackBuffer().width, 1080);
    EXPECT_EQ(editor->getFrame()->getBackBuffer().height, 135);

    EXPECT_TRUE(editor->setUserScale(UiScale::fromStep(1)));
    EXPECT_EQ(resizes.asked.size(), 1u) << "no change, no question";

    resizes.accept = false;
    EXPECT_FALSE(editor->setUserScale(UiScale::fromStep(0)));
    EXPECT_EQ(resizes.asked.size(), 2u);
    EXPECT_EQ(editor->getScale(), 1.5) << "refused: as before";
    EXPECT_EQ(editor->getUserScale(), UiScale::fromStep(1));
    EXPECT_EQ(editor->getFrame()->getBackBuffer().width, 1080);
    EXPECT_EQ(rectSize(*editor), std::make_pair(1080, 135));

    editor->setWindowResizer(nullptr);
    EXPECT_FALSE(editor->setUserScale(std::nullopt)) << "nobody to ask: no change while open";
    EXPECT_EQ(editor->getScale(), 1.5);
}

// Without a resizer of its own, an editor of a VST 2.4 effect asks its host
// with audioMasterSizeWindow.
TEST(EditorScale, VstHostIsAskedWithSizeWindow)
{
    NoDesktop noDesktop;
    static std::vector<std::pair<int32_t, intptr_t>> asked;
    static intptr_t answer = 1;
    asked.clear();
    auto host = [](AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float) -> intptr_t {
        if (opcode == audioMasterSizeWindow) {
            asked.emplace_back(index, value);
            return answer;
        }
        return opcode == audioMasterVersion ? 2400 : 0;
    };
    AudioEffect effect(host, 1, 1);
    auto* editor = new ScaledEditor(&effect);
    editor->open(nullptr);
    editor->setHostScale(2.0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(1440, intptr_t{180}));
    EXPECT_EQ(editor->getFrame()->getBackBuffer().width, 1440);
    answer = 0; // a host that cannot resize
    editor->setHostScale(1.0);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(editor->getScale(), 2.0);
    EXPECT_EQ(editor->getFrame()->getBackBuffer().width, 1440);
    answer = 1;
}

// Input in device pixels (as the platform window sends it) reaches the
// controls as logical points: the same logical click hits the same cell,
// and a drag over the same logical distance moves a knob by the same amount,
// at every scale.
TEST(EditorScale, HitTestsAndDragsAreLogicalAtEveryScale)
{
    for (const UiScale scale : kAllScales) {
        SCOPED_TRACE(scale.value());
        FrameFixture f(CRect(0, 0, 720, 90), scale);
        auto* row = new CRadioButtons(CRect(216, 18, 504, 36), &f.listener, 1001, nullptr, 0);
        auto* knob = new CAnimKnob(CRect(45, 9, 117, 81), &f.listener, 100, nullptr);
        f.frame->addView(row);
        f.frame->addView(knob);
        f.frame->setKnobMode(kLinearMode);
        f.editor->setKnobMode(kLinearMode);
        tessarel::gui::EventSink& device = f.frame->getDeviceInput();
        auto at = [&](CCoord x, CCoord y) { return scale.toDevice(CPoint(x, y)); };

        // Cell 4 covers logical x 288..305: its first and last device pixels.
        for (const CCoord x : {288, 305}) {
            const CPoint last(scale.toDevice(x + 1) - 1, scale.toDevice(20));
            const CPoint p = x == 288 ? at(x, 20) : last;
            device.handleMouseMoved(p, 0);
            device.handleMouseDown(p, kLButton);
            device.handleMouseUp(p, kLButton);
            EXPECT_EQ(row->getPointerStep(), 4) << "device x " << p.h;
        }
        EXPECT_EQ(row->getStep(4), 0.0f) << "flipped twice";
        device.handleMouseMoved(at(287, 20), 0);
        EXPECT_EQ(row->getPointerStep(), 3);

        // 50 logical pixels up: a quarter of the 200-pixel range.
        knob->setValue(0.25f);
        device.handleMouseDown(at(80, 60), kLButton);
        device.handleMouseMoved(at(80, 10), kLButton);
        device.handleMouseUp(at(80, 10), kLButton);
        EXPECT_NEAR(knob->getValue(), 0.5f, 1e-6);
        device.handleWheel(at(80, 40), 1.0f, 0);
        EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6) << "a wheel notch is a tenth at any scale";
    }
}

// A bitmap without a picture drawn for the scale (here one made in the
// test) is enlarged: each device pixel shows its logical pixel.
TEST(EditorScale, PicturesWithoutAScaledSetAreEnlarged)
{
    BitmapRef bitmap(makeBitmap(3, 2, [](int32_t x, int32_t y) { return 0xFF000000u | (x << 16) | (y << 8); }));
    for (const UiScale scale : kAllScales) {
        SCOPED_TRACE(scale.value());
        EXPECT_EQ(bitmap.get()->hasOwnPixels(scale), scale.isOne());
        const ImageView view = bitmap.get()->view(scale);
        ASSERT_EQ(view.width, scale.toDevice(3));
        ASSERT_EQ(view.height, scale.toDevice(2));
        for (CCoord y = 0; y < view.height; ++y)
            for (CCoord x = 0; x < view.width; ++x)
                EXPECT_EQ(bitmap.get()->getPixel(x, y, scale),
                          0xFF000000u | (scale.toLogical(x) << 16) | (scale.toLogical(y) << 8));
    }
}

// The window at scale 1 is drawn exactly as before scales existed: the
// background's pixels one for one, and at 2 the background drawn for 2.
TEST(EditorScale, BackgroundAtEachScaleIsItsOwnPicture)
{
    for (const UiScale scale : kAllScales) {
        SCOPED_TRACE(scale.value());
        FrameFixture f(CRect(0, 0, 720, 90), scale);
        BitmapRef back(new CBitmap(128));
        f.frame->setBackground(back);
        f.frame->idle();
        const PixelSurface& buffer = f.frame->getBackBuffer();
        ASSERT_EQ(buffer.width, scale.toDevice(720));
        int differences = 0;
        for (CCoord y = 0; y < buffer.height; ++y)
            for (CCoord x = 0; x < buffer.width; ++x)
                differences += gt::pixel(*f.frame, x, y) != (back.get()->getPixel(x, y, scale) & 0xFFFFFFu);
        EXPECT_EQ(differences, 0);
    }
}
