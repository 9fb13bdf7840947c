// Editors of two Tessarel modules in one host process, as GTK and Qt hosts
// show them: the host installs its own Xlib error handler, opens editor A
// from one module and editor B from another, closes and unloads them in
// either order. Whatever the order, the host's handler must stay installed
// between our calls and keep receiving the host's own X errors, also after
// both modules are gone (a handler of an unloaded module left installed
// would be a jump into unmapped memory).
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "plugin/lv2/lv2_layout.h"
#include "tests/clap/clap_test_host.h"
#include "tests/support/test_host.h"

// After the LV2 headers: Xlib defines Bool and Status as macros.
#include <X11/Xlib.h>
#include "tests/support/xvfb_environment.h"

namespace {

using tessarel::testing::ClapTestHost;
using tessarel::testing::TestHost;

guitest::XvfbServer* server = nullptr;

const auto* const environment = ::testing::AddGlobalTestEnvironment(new guitest::XvfbEnvironment(server));

// The host's own handler: counts the errors it is given.
int hostErrors = 0;
int hostHandler(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// One editor of one module, embedded in `parent`; the destructor closes it
// and unloads the module.
class ModuleEditor {
public:
    virtual ~ModuleEditor() = default;
    virtual bool open(Window parent) = 0;
    virtual void idle() = 0;
};

class VstEditor final : public ModuleEditor {
public:
    ~VstEditor() override
    {
        if (plugin != nullptr && opened)
            plugin->dispatch(effEditClose);
    }
    bool open(Window parent) override
    {
        opened = plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1;
        return opened;
    }
    void idle() override { plugin->dispatch(effEditIdle); }

private:
    std::unique_ptr<TestHost> plugin = std::make_unique<TestHost>();
    bool opened = false;
};

class ClapEditor final : public ModuleEditor {
public:
    ~ClapEditor() override
    {
        if (created)
            gui()->destroy(host->plugin());
    }
    bool open(Window parent) override
    {
        if (gui() == nullptr || !gui()->create(host->plugin(), "x11", false))
            return false;
        created = true;
        clap::Window window{};
        window.api = "x11";
        window.x11 = parent;
        return gui()->setParent(host->plugin(), &window) && gui()->show(host->plugin());
    }
    void idle() override { host->fireTimers(); }

private:
    const clap::PluginGui* gui() const { return host->extension<clap::PluginGui>(clap::kExtGui); }
    std::unique_ptr<ClapTestHost> host = std::make_unique<ClapTestHost>();
    bool created = false;
};

// The LV2 UI binary as suil handles it: loaded for the window, unloaded
// when it closes.
class Lv2Editor final : public ModuleEditor {
public:
    Lv2Editor() : library(dlopen(TESSAREL_LV2_UI_BINARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Lv2Editor() override
    {
        if (handle != nullptr)
            descriptor->cleanup(handle);
        if (library != nullptr)
            dlclose(library);
    }
    bool open(Window parent) override
    {
        if (library == nullptr)
            return false;
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor == nullptr)
            return false;
        LV2_Feature mapFeature{LV2_URID__map, &map};
        LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature* features[] = {&mapFeature, &parentFeature, nullptr};
        LV2UI_Widget widget = nullptr;
        handle = descriptor->instantiate(descriptor, tessarel::lv2::kPluginUri, TESSAREL_LV2_BUNDLE_PATH,
                                         [](LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, this,
                                         &widget, features);
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        return handle != nullptr;
    }
    void idle() override
    {
        if (idleInterface != nullptr)
            idleInterface->idle(handle);
    }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle self, const char* uri)
    {
        auto& uris = static_cast<Lv2Editor*>(self)->uris;
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    void* library;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle handle = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    std::vector<std::string> uris;
    LV2_URID_Map map{this, mapUri};
};

using MakeEditor = std::function<std::unique_ptr<ModuleEditor>()>;
struct Module {
    const char* name;
    MakeEditor make;
};
const Module kVst{"vst", [] { return std::make_unique<VstEditor>(); }};
const Module kClap{"clap", [] { return std::make_unique<ClapEditor>(); }};
const Module kLv2{"lv2", [] { return std::make_unique<Lv2Editor>(); }};

struct Order {
    Module first;
    Module second;
    bool closeFirstFirst; // close A before B, else B before A
};
std::string nameOf(const Order& order)
{
    return std::string(order.first.name) + "_then_" + order.second.name +
           (order.closeFirstFirst ? "_closing_first_first" : "_closing_last_first");
}
void PrintTo(const Order& order, std::ostream* out)
{
    *out << nameOf(order);
}

class MixedModules : public ::testing::TestWithParam<Order> {
protected:
    void SetUp() override
    {
        if (server == nullptr || !server->running())
            GTEST_SKIP() << (server != nullptr ? server->failure() : "no server");
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
        for (Window& w : parents) {
            w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 200, 0, 0, 0);
            XMapWindow(display, w);
        }
        XSync(display, False);
        previous = XSetErrorHandler(hostHandler);
        hostErrors = 0;
    }
    void TearDown() override
    {
        if (display == nullptr)
            return;
        XSetErrorHandler(previous);
        XCloseDisplay(display);
    }
    // An X error on the host's own connection: the host's handler must get it.
    void expectHostGetsItsError(const char* when)
    {
        const int before = hostErrors;
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, static_cast<Window>(0x7fffff0), &attributes); // no such window
        XSync(display, False);
        EXPECT_EQ(hostErrors, before + 1) << when;
        // And it is the handler installed now.
        EXPECT_EQ(XSetErrorHandler(hostHandler), &hostHandler) << when;
    }

    Display* display = nullptr;
    Window parents[2] = {};
    XErrorHandler previous = nullptr;
};

TEST_P(MixedModules, TheHostsErrorHandlerStaysItsOwn)
{
    const Order& order = GetParam();
    std::unique_ptr<ModuleEditor> a = order.first.make();
    ASSERT_TRUE(a->open(parents[0]));
    a->idle();
    expectHostGetsItsError("with A open");
    std::unique_ptr<ModuleEditor> b = order.second.make();
    ASSERT_TRUE(b->open(parents[1]));
    a->idle();
    b->idle();
    expectHostGetsItsError("with A and B open");

    // The host destroys B's parent before it closes B (an error for B's own
    // connection, which must not reach the host).
    XDestroyWindow(display, parents[1]);
    XSync(display, False);
    parents[1] = 0;
    b->idle();
    a->idle();
    expectHostGetsItsError("after B's parent went");

    std::unique_ptr<ModuleEditor>& firstClosed = order.closeFirstFirst ? a : b;
    std::unique_ptr<ModuleEditor>& lastClosed = order.closeFirstFirst ? b : a;
    firstClosed.reset(); // closed and unloaded
    expectHostGetsItsError("after the first editor closed and its module was unloaded");
    lastClosed->idle();
    lastClosed.reset();
    expectHostGetsItsError("after both closed and unloaded");
}

std::vector<Order> allOrders()
{
    std::vector<Order> orders;
    const Module modules[] = {kVst, kClap, kLv2};
    for (const Module& first : modules)
        for (const Module& second : modules)
            if (std::strcmp(first.name, second.name) != 0)
                for (bool closeFirstFirst : {true, false})
                    orders.push_back({first, second, closeFirstFirst});
    return orders;
}

INSTANTIATE_TEST_SUITE_P(EveryPairAndOrder, MixedModules, ::testing::ValuesIn(allOrders()),
                         [](const ::testing::TestParamInfo<Order>& param) { return nameOf(param.param); });

} // namespace
