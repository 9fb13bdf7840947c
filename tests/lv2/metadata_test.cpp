// What a host learns from the bundle before it runs anything: identity,
// ports, ranges, features, the UI, and the binaries' exported symbols and
// libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include "params/parameter_table.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"

using namespace tessarel;
using namespace tessarel::lv2;
using namespace tessarel::lv2test;

namespace {

// Frees a lilv node at the end of the scope.
struct Node {
    // Owned by this wrapper and freed in its destructor, so pass only nodes the caller has to
    // free, not ones borrowed from a lilv collection. Do not copy a Node: both copies would free
    // the same pointer.
    LilvNode* node;
    explicit Node(LilvNode* n) : node(n) {}
    explicit Node(const char* uri) : node(world().uri(uri)) {}
    ~Node() { lilv_node_free(node); }
    // Lets a temporary Node stand as a lilv argument. The temporary lives until the end of the
    // full expression, so the node is freed only after the call has returned.
    operator const LilvNode*() const { return node; }
};

// Copies the nodes' strings into a set, so comparisons ignore order and the caller can free the
// collection right afterwards.
std::set<std::string> uris(const LilvNodes* nodes)
{
    std::set<std::string> result;
    LILV_FOREACH (nodes, i, nodes)
        result.insert(lilv_node_as_string(lilv_nodes_get(nodes, i)));
    return result;
}

// Runs the command through the shell and returns its standard output. The exit status is dropped,
// so a command that fails shows up only through what it printed, and a pipe that cannot be opened
// gives an empty string.
std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[512];
    // A line longer than 511 characters arrives in several pieces; appending them joins it again.
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    pclose(pipe);
    return output;
}

// Borrowed from the shared world, which keeps ownership. It can be null, so the tests assert on it
// before they pass it to lilv.
const LilvPlugin* plugin()
{
    return world().plugin();
}

} // namespace

TEST(Lv2Metadata, IdentityAndFeatures)
{
    ASSERT_NE(plugin(), nullptr) << "no " << kPluginUri << " in " << bundlePath();
    Node name(lilv_plugin_get_name(plugin()));
    EXPECT_STREQ(lilv_node_as_string(name), "Tessarel");
    Node type(LILV_NS_RDF "type");
    LilvNodes* types = lilv_plugin_get_value(plugin(), type);
    // Only asks for membership, so the bundle may list further types beside this one.
    EXPECT_TRUE(uris(types).count(LV2_CORE__AmplifierPlugin));
    lilv_nodes_free(types);
    Node maintainer(lilv_plugin_get_author_name(plugin()));
    ASSERT_NE(maintainer.node, nullptr);
    EXPECT_STREQ(lilv_node_as_string(maintainer), "Velmora Audio");

    // Versions come back as collections. Both are asserted non-null before their first node is
    // read.
    Node minor(LV2_CORE__minorVersion), micro(LV2_CORE__microVersion);
    LilvNodes* minors = lilv_plugin_get_value(plugin(), minor);
    LilvNodes* micros = lilv_plugin_get_value(plugin(), micro);
    ASSERT_NE(minors, nullptr);
    ASSERT_NE(micros, nullptr);
    // Exact numbers: raising the version in the bundle means changing them here too.
    EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(minors)), 4);
    EXPECT_EQ(lilv_node_as_int(lilv_nodes_get_first(micros)), 0);
    lilv_nodes_free(minors);
    lilv_nodes_free(micros);

    LilvNodes* required = lilv_plugin_get_required_features(plugin());
    // Equality, not membership: one more required feature would keep out hosts that lack it, so it
    // must fail here. The optional features below are only searched for the one that matters.
    EXPECT_EQ(uris(required), std::set<std::string>{LV2_URID__map});
    lilv_nodes_free(required);
    LilvNodes* optional = lilv_plugin_get_optional_features(plugin());
    EXPECT_TRUE(uris(optional).count(LV2_CORE__hardRTCapable));
    lilv_nodes_free(optional);

    // Neither instance access nor data access: the UI talks through the host.
    Node uiUri(kUiUri);
    LilvUIs* uis = lilv_plugin_get_uis(plugin());
    // Points into uis, so that collection may be freed only after the last use of ui.
    const LilvUI* ui = lilv_uis_get_by_uri(uis, uiUri);
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE(lilv_ui_is_a(ui, Node(LV2_UI__X11UI)));
    // The UI must live in a binary of its own, apart from the plug-in's library.
    EXPECT_STRNE(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), lilv_node_as_uri(lilv_plugin_get_library_uri(plugin())));
    // The UI's features are read straight from the world's data: the UI is the subject, the
    // feature kind the predicate, and the null object matches whatever value is there.
    LilvNodes* uiRequired =
        lilv_world_find_nodes(world().get(), lilv_ui_get_uri(ui), Node(LV2_CORE__requiredFeature), nullptr);
    // Both UI sets are compared whole, so an access feature added to either one fails. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(uris(uiRequired), (std::set<std::string>{LV2_URID__map, LV2_UI__parent}));
    lilv_nodes_free(uiRequired);
    LilvNodes* uiOptional =
        lilv_world_find_nodes(world().get(), lilv_ui_get_uri(ui), Node(LV2_CORE__optionalFeature), nullptr);
    EXPECT_EQ(uris(uiOptional), (std::set<std::string>{LV2_UI__resize, LV2_UI__noUserResize, LV2_UI__idleInterface}));
    lilv_nodes_free(uiOptional);
    lilv_uis_free(uis);
}

TEST(Lv2Metadata, PortsBySymbolInParameterOrder)
{
    ASSERT_NE(plugin(), nullptr);
    // Stops the test on a wrong count, since everything below looks ports up by index.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin()), kPortCount);
    const char* audio[] = {"in_l", "in_r", "out_l", "out_r"};
    for (uint32_t index = 0; index < 4; ++index) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin(), index);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin(), port)), audio[index]);
        EXPECT_TRUE(lilv_port_is_a(plugin(), port, Node(LV2_CORE__AudioPort)));
        EXPECT_TRUE(lilv_port_is_a(plugin(), port, Node(index < 2 ? LV2_CORE__InputPort : LV2_CORE__OutputPort)));
    }
    // Two atom inputs: time and MIDI apart, or Ardour treats the shared port as MIDI only.
    const struct {
        uint32_t index;
        const char* symbol;
        const char* supports;
    } atomInputs[] = {{kPortTime, "time", LV2_TIME__Position}, {kPortMidiIn, "midi_in", LV2_MIDI__MidiEvent}};
    for (const auto& expected : atomInputs) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin(), expected.index);
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin(), port)), expected.symbol);
        EXPECT_TRUE(lilv_port_is_a(plugin(), port, Node(LV2_ATOM__AtomPort)));
        EXPECT_TRUE(lilv_port_is_a(plugin(), port, Node(LV2_CORE__InputPort)));
        LilvNodes* supports = lilv_port_get_value(plugin(), port, Node(LV2_ATOM__supports));
        EXPECT_EQ(uris(supports), std::set<std::string>{expected.supports}) << expected.symbol;
        lilv_nodes_free(supports);
    }

    const auto defaults = factoryPortValues(0);
    for (int32_t index = 0; index < kNumParams; ++index) {
        SCOPED_TRACE(index);
        const ParameterInfo& info = parameterInfo(index);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin(), portOfParameter(index));
        EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin(), port)), info.symbol);
        EXPECT_TRUE(lilv_port_is_a(plugin(), port, Node(LV2_CORE__ControlPort)));
        EXPECT_TRUE(lilv_port_is_a(plugin(), port, Node(LV2_CORE__InputPort)));
        // lilv allocates one node for each bound it finds and leaves the others null, hence the
        // assertion before they are read and the three frees after.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range(plugin(), port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        // A fraction runs from 0 to 1. The other kinds count their choices from zero, so the 13
        // rates give a maximum of 12 and the 3 shapes a maximum of 2.
        const float expectedMax = info.kind == ParameterKind::fraction ? 1.0f : static_cast<float>(info.choiceCount - 1);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), expectedMax);
        // Compared without tolerance: the decimal text in the bundle must parse back to the very
        // same float as the factory value.
        EXPECT_EQ(lilv_node_as_float(def), defaults[index]); // program 0, "Tripped Up"
        EXPECT_LE(lilv_node_as_float(min), lilv_node_as_float(def));
        EXPECT_LE(lilv_node_as_float(def), lilv_node_as_float(max));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);

        Node portName(lilv_port_get_name(plugin(), port));
        // Steps count from zero in the code and from one in the port names, so step 2 is "Gate 3"
        // or "Tied 3". These ports must also be marked as toggles.
        if (info.kind == ParameterKind::gateBit || info.kind == ParameterKind::tieBit) {
            const std::string expected =
                (info.kind == ParameterKind::gateBit ? "Gate " : "Tied ") + std::to_string(stepOf(index) + 1);
            EXPECT_EQ(lilv_node_as_string(portName), expected);
            EXPECT_TRUE(lilv_port_has_property(plugin(), port, Node(LV2_CORE__toggled)));
        } else {
            EXPECT_STREQ(lilv_node_as_string(portName), info.name);
        }
        if (info.choiceCount > 2) {
            // Rate and Shape: their names as scale points, in order.
            LilvScalePoints* points = lilv_port_get_scale_points(plugin(), port);
            ASSERT_NE(points, nullptr);
            EXPECT_EQ(static_cast<int32_t>(lilv_scale_points_size(points)), info.choiceCount);
            // Each label is looked up by the point's own value, so the order of the collection
            // does not matter: on the Rate port, value 1 must carry choiceNames[1], "1/2T". The
            // two assertions keep that lookup inside the table.
            LILV_FOREACH (scale_points, i, points) {
                const LilvScalePoint* point = lilv_scale_points_get(points, i);
                const int choice = lilv_node_as_int(lilv_scale_point_get_value(point));
                ASSERT_GE(choice, 0);
                ASSERT_LT(choice, info.choiceCount);
                EXPECT_STREQ(lilv_node_as_string(lilv_scale_point_get_label(point)), info.choiceNames[choice]);
            }
            lilv_scale_points_free(points);
            EXPECT_TRUE(lilv_port_has_property(plugin(), port, Node(LV2_CORE__integer)));
        }
    }
    const LilvPort* notify = lilv_plugin_get_port_by_index(plugin(), kPortNotify);
    EXPECT_TRUE(lilv_port_is_a(plugin(), notify, Node(LV2_CORE__OutputPort)));
    EXPECT_TRUE(lilv_port_is_a(plugin(), notify, Node(LV2_ATOM__AtomPort)));
}

TEST(Lv2Metadata, RateAndShapeNamesMatchTheirValues)
{
    // The rate names as scale points: 0 BYPASS, 1 1/2T, 2 1/4 ... 12 1/128.
    const ParameterInfo& rate = parameterInfo(kParamRate);
    // The port test compares the bundle with this table, so a mistake present in both would pass
    // there. The literal names here pin the table itself.
    ASSERT_EQ(rate.choiceCount, 13);
    EXPECT_STREQ(rate.choiceNames[0], "BYPASS");
    EXPECT_STREQ(rate.choiceNames[1], "1/2T");
    EXPECT_STREQ(rate.choiceNames[12], "1/128");
    const ParameterInfo& shape = parameterInfo(kParamShape);
    ASSERT_EQ(shape.choiceCount, 3);
    EXPECT_STREQ(shape.choiceNames[2], "TRAPEZ");
}

TEST(Lv2Metadata, BinariesExportOnlyTheirDescriptorAndTheDspLinksNoGui)
{
    const std::string dsp = TESSAREL_LV2_DSP_BINARY;
    const std::string ui = TESSAREL_LV2_UI_BINARY;
    // The posix format prints the symbol's name first, so cutting at the first space leaves one
    // name per line. Imported symbols are left out, and the quotes keep a path with spaces whole.
    auto exported = [](const std::string& path) {
        return commandOutput("nm -D --defined-only --format=posix '" + path + "' | cut -d' ' -f1");
    };
    // The whole output is compared, so a single extra exported symbol adds a line and fails.
    // Plug-ins share the host's process, where stray symbols can clash.
    EXPECT_EQ(exported(dsp), "lv2_descriptor\n");
    EXPECT_EQ(exported(ui), "lv2ui_descriptor\n");

    const std::string dspLibraries = commandOutput("objdump -p '" + dsp + "' | grep NEEDED");
    // Without this, a failed objdump would give an empty string, and the searches below would all
    // pass on it.
    ASSERT_FALSE(dspLibraries.empty());
    // Matched as substrings, so a library is found whatever version suffix follows its name.
    for (const char* gui : {"libX11", "libXext", "libxcb", "libpng", "libGL"})
        EXPECT_EQ(dspLibraries.find(gui), std::string::npos) << dspLibraries;
    // The DSP binary holds no editor code either.
    EXPECT_EQ(commandOutput("nm -C '" + dsp + "' | grep -c TessarelEditor"), "0\n");
    // grep -c prints 0 when nothing matches, though it then exits with an error, which
    // commandOutput ignores.
    EXPECT_EQ(commandOutput("nm -C '" + ui + "' | grep -c 'GateEngine'"), "0\n");
}
