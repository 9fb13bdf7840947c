// The UI binary as a host loads it: embedded in a real parent window on a
// private Xvfb, pumped through its idle interface, talking to the DSP only
// through the host (port writes and atom messages). Checked: the window
// tree, the resize request, the writes that real pointer clicks make, the
// learned changes it records, the pixels against the VST 2.4 editor, and
// that many opens and closes leave nothing behind.
#include <gtest/gtest.h>


#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "engine/playing_step.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"
#include "tests/support/test_host.h"

// After the LV2 headers: Xlib defines Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include "tests/gui/x11_children.h"
#include "tests/support/xvfb_environment.h"

using namespace tessarel;
using namespace tessarel::lv2;
using namespace tessarel::lv2test;

namespace {

// The size of the editor at scale 1, in pixels. The parent windows and the pixel grabs use it as
// it is, whatever scale a test asks for.
constexpr int kWidth = 720;
constexpr int kHeight = 90;

// One X server for all tests in this program, alive from the environment's SetUp to its TearDown.
// Each test opens its own connection to it.
guitest::XvfbServer* server = nullptr;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new guitest::XvfbEnvironment(server));

const LV2UI_Descriptor* uiDescriptor()
{
    // Loaded on the first call and kept until the process ends, so descriptor pointers stay valid
    // from one test to the next. Null means that the library, its entry point or its first
    // descriptor is absent.
    static void* library = dlopen(TESSAREL_LV2_UI_BINARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
    return entry != nullptr ? entry(0) : nullptr;
}

// One write from the UI to the host, with its bytes copied. Protocol 0 marks a plain float for a
// control port; atom messages carry the eventTransfer URID instead.
struct Write {
    uint32_t port;
    uint32_t protocol;
    std::vector<uint8_t> bytes;
    // Gives 0 when the write is not exactly one float in size, as with an atom message.
    float value() const
    {
        float v = 0.0f;
        if (bytes.size() == sizeof v)
            std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
    // The object type of an atom message, 0 for anything else.
    uint32_t messageType() const
    {
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(bytes.data());
        // The size is tested first, so the header is not read from a write too short to hold one.
        return bytes.size() >= sizeof(LV2_Atom_Object) && object->atom.type == urids().map(LV2_ATOM__Object)
                   ? object->body.otype
                   : 0;
    }
};

// One UI in a host window at (0, top).
class HostedUi {
public:
    HostedUi(Display* display, int top) : x(display)
    {
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, top, kWidth, kHeight, 0, 0, 0);
        XMapWindow(x, window);
        // Waits until the server has handled the requests, so that the parent window exists before
        // the plug-in refers to it, even from another connection.
        XSync(x, False);
    }
    ~HostedUi()
    {
        // The UI goes first: destroying the parent would destroy the embedded child window while
        // the UI still used it.
        close();
        XDestroyWindow(x, window);
        XSync(x, False);
    }

    bool open()
    {
        // The features, the resize struct and the options are members, so the pointers given to
        // the plug-in stay valid after open() returns. Only the array that lists them is local.
        mapFeature = {LV2_URID__map, urids().feature()};
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(window)};
        // The handle is this object, so a resize request ends up in `requested`, where the tests
        // read it. Returning 0 reports success.
        resize = {this, [](LV2UI_Feature_Handle self, int w, int h) {
                      static_cast<HostedUi*>(self)->requested = {w, h};
                      return 0;
                  }};
        resizeFeature = {LV2_UI__resize, &resize};
        // Read once, here: a test that wants another scale must set scaleHint before it calls
        // open().
        scale = scaleHint;
        options[0] = {LV2_OPTIONS_INSTANCE, 0, urids().map(LV2_UI__scaleFactor), sizeof scale,
                      urids().map(LV2_ATOM__Float), &scale};
        // A zeroed entry ends the option list.
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        optionsFeature = {LV2_OPTIONS__options, options};
        const LV2_Feature* features[] = {&mapFeature, &parentFeature, &resizeFeature, &optionsFeature, nullptr};
        const LV2UI_Descriptor* descriptor = uiDescriptor();
        if (descriptor == nullptr)
            return false;
        // Passes this object as the controller, so writes made during instantiation are already
        // recorded. `writes` must therefore be ready before this call, and tests that look only at
        // later writes clear it first.
        handle = descriptor->instantiate(descriptor, kPluginUri, TESSAREL_LV2_BUNDLE_PATH, writeFunction, this,
                                         &widget, features);
        if (handle == nullptr)
            return false;
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        // Hosts send every control port's value after instantiation.
        const auto defaults = factoryPortValues(0);
        // Sends the values of factory program 0, the state in which each test finds the UI after
        // open().
        for (int32_t index = 0; index < kNumParams; ++index)
            portEvent(portOfParameter(index), defaults[index]);
        return true;
    }
    void close()
    {
        // Makes close() harmless when nothing is open or when it is called twice, as happens when
        // the destructor follows an explicit close. Clearing the handle also turns later idle()
        // calls into no-ops.
        if (handle != nullptr)
            uiDescriptor()->cleanup(handle);
        handle = nullptr;
    }
    void idle()
    {
        if (idleInterface != nullptr && handle != nullptr)
            idleInterface->idle(handle);
    }
    void portEvent(uint32_t port, float value)
    {
        // Format 0 with a size of four bytes is how LV2 hands a UI a control port's float.
        uiDescriptor()->port_event(handle, port, sizeof value, 0, &value);
    }
    void message(const std::vector<uint8_t>& atom)
    {
        // Sends the atom whole, header included, as the eventTransfer protocol expects. The bytes
        // need not form a valid atom; a test uses this to send garbage.
        uiDescriptor()->port_event(handle, kPortNotify, static_cast<uint32_t>(atom.size()),
                                   urids().map(LV2_ATOM__eventTransfer), atom.data());
    }
    Window child() const { return guitest::firstChildWindow(x, window); }

    Display* x;
    Window window = 0;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    std::vector<Write> writes;
    std::pair<int, int> requested{0, 0};
    float scaleHint = 1.0f; // the ui:scaleFactor the host passes

private:
    // Static, to fit the C callback type; the controller leads back to the object. The buffer
    // belongs to the UI and is copied before returning.
    static void writeFunction(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                              const void* buffer)
    {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        static_cast<HostedUi*>(controller)->writes.push_back({port, protocol, std::vector<uint8_t>(bytes, bytes + size)});
    }
    LV2_Feature mapFeature{}, parentFeature{}, resizeFeature{}, optionsFeature{};
    LV2UI_Resize resize{};
    LV2_Options_Option options[2]{};
    float scale = 1.0f;
};

// Reads a parent window with whatever its child shows, row by row from the top left. Only the low
// 24 bits of a pixel are kept, so unused high bits cannot make two pictures differ. The result is
// empty when the image cannot be read.
std::vector<uint32_t> pixelsOf(Display* x, Window window)
{
    std::vector<uint32_t> out;
    XImage* image = XGetImage(x, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (image == nullptr)
        return out;
    for (int y = 0; y < kHeight; ++y)
        for (int i = 0; i < kWidth; ++i)
            out.push_back(static_cast<uint32_t>(XGetPixel(image, i, y) & 0xFFFFFF));
    XDestroyImage(image);
    return out;
}

class Lv2Ui : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a running X server the tests are skipped, not failed. TearDown still runs after
        // a skip, which is why it checks the display for null.
        if (server == nullptr || !server->running())
            GTEST_SKIP() << (server != nullptr ? server->failure() : "no server");
        x = XOpenDisplay(server->display().c_str());
        ASSERT_NE(x, nullptr);
        ASSERT_NE(uiDescriptor(), nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (x != nullptr)
            XCloseDisplay(x);
    }
    // Pumps `idle` every 20 ms until `done` or 3 s.
    bool idleUntil(const std::function<void()>& idle, const std::function<bool()>& done)
    {
        // Idles before each check, so `done` is asked at least once after an idle. A `done` that
        // is always false turns this into a plain pump of three seconds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            idle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void click(int px, int py)
    {
        // The coordinates are those of the screen, not of a window. They equal window coordinates
        // only for a HostedUi placed at top 0, as in the test that clicks.
        XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
    Display* x = nullptr;
};

} // namespace

TEST_F(Lv2Ui, EmbedsInTheParentAsksForItsSizeAndAsksTheDspForWhatPortsCannotCarry)
{
    HostedUi ui(x, 0);
    ASSERT_TRUE(ui.open());
    ASSERT_NE(ui.idleInterface, nullptr);
    // The widget an X11 UI returns is its window id in pointer form, and that window must be the
    // child of the parent it was given.
    EXPECT_EQ(reinterpret_cast<Window>(ui.widget), ui.child());
    EXPECT_EQ(ui.requested, std::make_pair(kWidth, kHeight));
    ASSERT_FALSE(ui.writes.empty());
    EXPECT_EQ(ui.writes[0].port, kPortMidiIn);
    EXPECT_EQ(ui.writes[0].protocol, urids().map(LV2_ATOM__eventTransfer));
    // Being the first write, this message must come before anything the UI might send in answer to
    // the port values from open().
    EXPECT_EQ(ui.writes[0].messageType(), urids().map(kUiOpenedUri));
    XWindowAttributes attributes{};
    // Viewable means that the window and all its ancestors are mapped. The last successful poll
    // leaves its result in `attributes`, which the size checks below use.
    ASSERT_TRUE(idleUntil([&] { ui.idle(); }, [&] {
        return XGetWindowAttributes(x, ui.child(), &attributes) != 0 && attributes.map_state == IsViewable;
    }));
    EXPECT_EQ(attributes.width, kWidth);
    EXPECT_EQ(attributes.height, kHeight);
}

// The DSP tells a UI of port changes and the playing step only between its
// hello and its goodbye: the goodbye is the last thing a closing UI writes.
TEST_F(Lv2Ui, ClosingTellsTheDspTheUiIsGone)
{
    HostedUi ui(x, 0);
    ASSERT_TRUE(ui.open());
    ASSERT_FALSE(ui.writes.empty());
    EXPECT_EQ(ui.writes[0].messageType(), urids().map(kUiOpenedUri));
    ui.writes.clear();
    ui.close();
    ASSERT_FALSE(ui.writes.empty());
    EXPECT_EQ(ui.writes.back().port, kPortMidiIn);
    EXPECT_EQ(ui.writes.back().protocol, urids().map(LV2_ATOM__eventTransfer));
    EXPECT_EQ(ui.writes.back().messageType(), urids().map(kUiClosedUri));
}

TEST_F(Lv2Ui, TheHostsScaleFactorSizesTheWindowAndTheHostIsAskedForIt)
{
    HostedUi ui(x, 0);
    ui.scaleHint = 2.0f;
    ASSERT_TRUE(ui.open());
    EXPECT_EQ(ui.requested, std::make_pair(2 * kWidth, 2 * kHeight));
    XWindowAttributes attributes{};
    ASSERT_TRUE(idleUntil([&] { ui.idle(); }, [&] {
        return XGetWindowAttributes(x, ui.child(), &attributes) != 0 && attributes.map_state == IsViewable;
    }));
    // The parent stays at 720 by 90 here. The attributes give the child's own size, which clipping
    // by the parent does not change.
    EXPECT_EQ(attributes.width, 2 * kWidth);
    EXPECT_EQ(attributes.height, 2 * kHeight);
}

TEST_F(Lv2Ui, ClicksWritePortsAndLearnGoesAsMessages)
{
    HostedUi ui(x, 0);
    ASSERT_TRUE(ui.open());
    // Never satisfied on purpose: the UI is pumped for the full three seconds, so that it is on
    // screen and its opening writes are done before they are cleared.
    idleUntil([&] { ui.idle(); }, [] { return false; });
    ui.writes.clear();

    // Gate 6 off (all gates are on in "Tripped Up", and tie 6 is on): the
    // gate and its tie are written, as the host records them.
    // (Between the two, the step is armed for learning: a message.)
    auto portWrites = [&] {
        std::vector<Write> ports;
        for (const Write& w : ui.writes)
            if (w.protocol == 0)
                ports.push_back(w);
        return ports;
    };
    // The middle of the sixth cell: 216 + 5 * 18 + 9 = 315 across and 18 + 9 = 27 down.
    click(216 + 5 * 18 + 9, 18 + 9);
    ASSERT_TRUE(idleUntil([&] { ui.idle(); }, [&] { return portWrites().size() >= 2; }));
    // (The row reports the press and the release of a click alike.)
    for (const Write& w : portWrites()) {
        // Checks each port write, however many there are: each must go to gate 6 or tie 6, and
        // with the value 0.
        EXPECT_TRUE(w.port == portOfParameter(kParamFirstGate + 5) || w.port == portOfParameter(kParamFirstTie + 5))
            << w.port;
        EXPECT_EQ(w.value(), 0.0f);
    }
    EXPECT_EQ(portWrites().front().port, portOfParameter(kParamFirstGate + 5));
    // Fixes the order as well: the gate's port write comes first and the learn target directly
    // after it.
    EXPECT_EQ(ui.writes[1].messageType(), urids().map(kLearnTargetUri));

    // The learn button: a message, not a port.
    ui.writes.clear();
    click(486, 45);
    ASSERT_TRUE(idleUntil([&] { ui.idle(); }, [&] { return !ui.writes.empty(); }));
    EXPECT_EQ(ui.writes[0].port, kPortMidiIn);
    EXPECT_EQ(ui.writes[0].messageType(), urids().map(kLearnModeUri));
}

TEST_F(Lv2Ui, LearnedChangesFromTheDspAreWrittenToTheirPorts)
{
    HostedUi ui(x, 0);
    ASSERT_TRUE(ui.open());
    ui.writes.clear();
    // Carries the value as 0..1, whereas the Rate port takes a choice index, so the UI has to
    // convert it before writing. No idle() follows, so the write must happen inside port_event
    // itself.
    ui.message(objectAtom(kLearnedChangeUri, {{kIndexUri, kParamRate}}, {{kValueUri, 0.5f}}));
    ui.message(objectAtom(kLearnedChangeUri, {{kIndexUri, 99}}, {{kValueUri, 0.5f}})); // no parameter: ignored
    // Exactly one write after two messages: the one with index 99 added none.
    ASSERT_EQ(ui.writes.size(), 1u);
    EXPECT_EQ(ui.writes[0].port, portOfParameter(kParamRate));
    EXPECT_EQ(ui.writes[0].value(), 6.0f); // rate index of 0.5: 1/16
    // Garbage on the notify port changes nothing.
    ui.message({1, 2, 3});
    ui.message(objectAtom("urn:example:other", {{kIndexUri, 1}}));
    EXPECT_EQ(ui.writes.size(), 1u);
}

TEST_F(Lv2Ui, HostileLearnedChangesAreDroppedOrClampedBeforeTheHostSeesThem)
{
    HostedUi ui(x, 0);
    ASSERT_TRUE(ui.open());
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float sent;
        bool written;
        float port; // what the fraction's port gets
    };
    const Case cases[] = {{std::nanf(""), false, 0.0f}, {inf, false, 0.0f}, {-inf, false, 0.0f},
                          {1e30f, true, 1.0f},          {-3.0f, true, 0.0f}, {1.5f, true, 1.0f},
                          {0.25f, true, 0.25f}};
    for (int32_t index : {kParamMix, kParamSwing, kParamAdjust}) {
        for (const Case& c : cases) {
            ui.writes.clear();
            ui.message(objectAtom(kLearnedChangeUri, {{kIndexUri, index}}, {{kValueUri, c.sent}}));
            ASSERT_EQ(ui.writes.size(), c.written ? 1u : 0u) << "parameter " << index << ", value " << c.sent;
            if (c.written) {
                EXPECT_EQ(ui.writes[0].port, portOfParameter(index));
                EXPECT_EQ(ui.writes[0].value(), c.port) << "parameter " << index << ", value " << c.sent;
            }
        }
    }
    // A choice gets no value that is no number either.
    ui.writes.clear();
    ui.message(objectAtom(kLearnedChangeUri, {{kIndexUri, kParamRate}}, {{kValueUri, std::nanf("")}}));
    EXPECT_TRUE(ui.writes.empty());
}

// A host that sets the ports (a preset from its menu) and tells the UI
// nothing: the DSP's port-change messages make the window follow, while its
// own writes coming back late do not pull it back.
TEST_F(Lv2Ui, FollowsPortChangesTheDspSawButNotItsOwnWritesComingBack)
{
    XTestFakeMotionEvent(x, -1, 1000, 900, CurrentTime);
    XSync(x, False);
    HostedUi ui(x, 0);
    HostedUi told(x, 200); // a UI the host told through port events
    ASSERT_TRUE(ui.open());
    ASSERT_TRUE(told.open());
    ui.writes.clear(); // its UiOpened message
    auto sameAsTold = [&] {
        std::vector<uint32_t> a, b;
        return idleUntil(
            [&] {
                ui.idle();
                told.idle();
            },
            [&] {
                a = pixelsOf(x, ui.window);
                b = pixelsOf(x, told.window);
                return !a.empty() && a == b;
            });
    };
    auto portChange = [](int32_t index, float value) {
        return objectAtom(kPortChangeUri, {{kIndexUri, index}}, {{kValueUri, value}});
    };

    const auto values = factoryPortValues(13);
    for (int32_t index = 0; index < kNumParams; ++index) {
        told.portEvent(portOfParameter(index), values[index]);
        ui.message(portChange(index, values[index]));
    }
    EXPECT_TRUE(sameAsTold()) << "a preset the host did not tell the UI about";
    EXPECT_TRUE(ui.writes.empty()); // following is not editing

    // Two writes of its own (a learned controller moving Mix), then the DSP
    // reports the first of them: the window stays at the second.
    ui.writes.clear();
    ui.message(objectAtom(kLearnedChangeUri, {{kIndexUri, kParamMix}}, {{kValueUri, 0.2f}}));
    ui.message(objectAtom(kLearnedChangeUri, {{kIndexUri, kParamMix}}, {{kValueUri, 0.9f}}));
    ASSERT_EQ(ui.writes.size(), 2u);
    ui.message(portChange(kParamMix, ui.writes[0].value()));
    told.portEvent(portOfParameter(kParamMix), ui.writes[1].value());
    EXPECT_TRUE(sameAsTold()) << "an own write coming back late";
    ui.message(portChange(kParamMix, ui.writes[1].value()));
    EXPECT_TRUE(sameAsTold());

    // A change by the host after that is followed again.
    ui.message(portChange(kParamMix, 0.35f));
    told.portEvent(portOfParameter(kParamMix), 0.35f);
    EXPECT_TRUE(sameAsTold()) << "a host change after the UI's own";
    EXPECT_EQ(ui.writes.size(), 2u);
}

TEST_F(Lv2Ui, PlayingStepMessagesMarkTheStepUntilTheyStop)
{
    XTestFakeMotionEvent(x, -1, 1000, 900, CurrentTime);
    XSync(x, False);
    HostedUi ui(x, 0);
    ASSERT_TRUE(ui.open());
    std::vector<uint32_t> still;
    ASSERT_TRUE(idleUntil([&] { ui.idle(); }, [&] {
        still = pixelsOf(x, ui.window);
        return !still.empty() && still[27 * kWidth + 216 + 9] != 0;
    }));
    // Step 6 of the linked pattern (cell 5 of the upper gate row), as the
    // DSP sends it while the host runs the plug-in.
    const int32_t step = static_cast<int32_t>(engine::PlayingStep::make(5, true, false, 0).word);
    std::vector<uint32_t> marked;
    ASSERT_TRUE(idleUntil(
        [&] {
            ui.message(objectAtom(kPlayingStepUri, {{kValueUri, step}}));
            ui.idle();
        },
        [&] {
            marked = pixelsOf(x, ui.window);
            return marked != still;
        }));
    // Only that cell changed.
    for (int y = 0; y < kHeight; ++y)
        for (int i = 0; i < kWidth; ++i) {
            const bool inCell = y >= 18 && y < 36 && i >= 216 + 5 * 18 && i < 216 + 6 * 18;
            if (!inCell) {
                ASSERT_EQ(marked[y * kWidth + i], still[y * kWidth + i]) << i << "," << y;
            }
        }
    // No more messages: gone a quarter second later, the picture as before.
    EXPECT_TRUE(idleUntil([&] { ui.idle(); }, [&] { return pixelsOf(x, ui.window) == still; }));
}

TEST_F(Lv2Ui, ShowsTheSamePixelsAsTheVst2Editor)
{
    // The pointer away from both, so that no status line follows it.
    XTestFakeMotionEvent(x, -1, 1000, 900, CurrentTime);
    XSync(x, False);
    HostedUi ui(x, 0);
    ASSERT_TRUE(ui.open());
    // Placed at y 200, clear of the first window, which ends at y 90. An overlapped window could
    // not be read back in full.
    const Window vstWindow = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 200, kWidth, kHeight, 0, 0, 0);
    XMapWindow(x, vstWindow);
    XSync(x, False);
    auto vst2 = std::make_unique<tessarel::testing::TestHost>();
    ASSERT_EQ(vst2->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(vstWindow)), 1);

    // The same program in both: "Mind The Gap" (program 13).
    vst2->setProgram(13);
    const auto values = factoryPortValues(13);
    for (int32_t index = 0; index < kNumParams; ++index)
        ui.portEvent(portOfParameter(index), values[index]);
    std::vector<uint32_t> lv2Pixels, vst2Pixels;
    // Both editors are idled in each round and then compared, since they may finish drawing at
    // different times. The check for an empty picture matters because two failed grabs would
    // otherwise count as equal.
    const bool equal = idleUntil(
        [&] {
            ui.idle();
            vst2->dispatch(effEditIdle);
        },
        [&] {
            lv2Pixels = pixelsOf(x, ui.window);
            vst2Pixels = pixelsOf(x, vstWindow);
            return !lv2Pixels.empty() && lv2Pixels == vst2Pixels;
        });
    EXPECT_TRUE(equal);
    // The editor is closed before its plug-in is released, and its parent window goes last.
    vst2->dispatch(effEditClose);
    vst2.reset();
    XDestroyWindow(x, vstWindow);
    XSync(x, False);
}

TEST_F(Lv2Ui, OpeningAndClosingManyTimesLeavesNothingBehind)
{
    // One parent serves all 40 rounds, so a child window left behind by any of them is found by
    // the check at the end of that round.
    HostedUi ui(x, 0);
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(ui.open()) << round;
        ui.idle();
        // Runs through 0, 0.25, 0.5, 0.75 and 1, so that the UI has a change to draw before it is
        // closed; round 7 sends 0.5.
        ui.portEvent(portOfParameter(kParamMix), 0.25f * static_cast<float>(round % 5));
        ui.idle();
        ui.close();
        XSync(x, False);
        EXPECT_EQ(ui.child(), 0u) << "the window stays after round " << round;
    }
}

TEST_F(Lv2Ui, RefusesAHostWithoutAParentWindowOrAnotherPlugin)
{
    const LV2UI_Descriptor* descriptor = uiDescriptor();
    LV2_Feature map{LV2_URID__map, urids().feature()};
    const LV2_Feature* onlyMap[] = {&map, nullptr};
    LV2UI_Widget widget = nullptr;
    auto write = [](LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
    // The right plug-in URI but no parent window, so the missing feature alone must cause the
    // refusal.
    EXPECT_EQ(descriptor->instantiate(descriptor, kPluginUri, "", write, nullptr, &widget, onlyMap), nullptr);
    const Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
    const LV2_Feature* both[] = {&map, &parentFeature, nullptr};
    // The reverse case: the parent is a real window and the URI is wrong, so the URI alone must
    // cause the refusal.
    EXPECT_EQ(descriptor->instantiate(descriptor, "urn:example:other", "", write, nullptr, &widget, both), nullptr);
    XDestroyWindow(x, parent);
}
