/*
 * Streams the Turtle texts of an LV2 bundle: the manifest, the plugin and UI description, and the
 * factory presets. The three public writers can run in any order, as they share only constant
 * tables and the helpers here. What ties their output together is spelling: the preset URIs in the
 * manifest must be the subjects written by writePresets, and the symbols in the presets must be
 * those of the control ports. Parameter values go from the program record through
 * portValueOfProgram to turtleNumber, so defaults and presets use the same units.
 */
#include "plugin/lv2/bundle/turtle_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "params/factory_presets.h"
#include "params/gate_program.h"
#include "params/parameter_table.h"
#include "plugin/core/product_identity.h"
#include "plugin/lv2/control_values.h"
#include "plugin/lv2/lv2_layout.h"

namespace tessarel::lv2 {

namespace {

// Leaves out rdf:, which only the scale points need (rdf:value); writePluginDescription declares
// it right after these. A prefix has to be declared before its first use.
constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
    "\n";

// Turtle string literal: the texts are ASCII; quote and backslash escaped.
std::string quoted(const std::string& text)
{
    // The text must be a single line, because a short Turtle string cannot hold a raw line break.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string presetUri(int program)
{
    // Numbers are zero-based and padded: program 7 ends in "#preset-07". That suffix and the
    // terminator take 11 of the 64 bytes, so a plugin URI of up to 53 characters fits uncut.
    char uri[64];
    std::snprintf(uri, sizeof uri, "%s#preset-%02d", kPluginUri, program);
    return uri;
}

// The port value of one parameter of a program, read from its record.
float portValueOfProgram(const GateProgram& program, int32_t index)
{
    // The record gives the effect's normalised value; the conversion turns it into port units,
    // such as a choice index for a selector, to agree with the range in writeControlPort.
    return portValueOfEffect(index, parameterValueOf(program, index));
}

// The names the host shows while Link is on ("Gate 1".."Gate 32",
// "Tied 1".."Tied 32"): LV2 port names are fixed, so they cannot follow Link.
std::string portName(int32_t index)
{
    char name[kParameterTextSize] = {};
    parameterNameText(index, true, name);
    return name;
}

const char* stepGroupOf(int32_t index)
{
    // Steps count from 0 here: 15 is still in the first group, 16 opens the second. Both names
    // must match the groups declared in writePluginDescription.
    return stepOf(index) < 16 ? "steps_1_16" : "steps_17_32";
}

// Writes one entry of the lv2:port list with nothing after its bracket; the caller supplies the
// comma or the final dot.
void writeControlPort(std::ostream& out, int32_t index, const GateProgram& defaults)
{
    const ParameterInfo& info = parameterInfo(index);
    out << "    [\n"
        << "      a lv2:InputPort, lv2:ControlPort ;\n"
        << "      lv2:index " << portOfParameter(index) << " ;\n"
        << "      lv2:symbol " << quoted(info.symbol) << " ;\n"
        << "      lv2:name " << quoted(portName(index)) << " ;\n"
        << "      lv2:default " << turtleNumber(portValueOfProgram(defaults, index)) << " ;\n"
        << "      lv2:minimum 0 ;\n";
    if (info.kind == ParameterKind::fraction) {
        out << "      lv2:maximum 1.0\n";
    } else if (info.kind == ParameterKind::gateBit || info.kind == ParameterKind::tieBit) {
        out << "      lv2:maximum 1 ;\n"
            << "      lv2:portProperty lv2:integer, lv2:toggled ;\n"
            << "      pg:group <" << kPluginUri << "#" << stepGroupOf(index) << ">\n";
    } else {
        // Any other kind becomes an enumeration, so its table entry needs choiceCount names.
        // Choices count from 0: with four of them the maximum is 3.
        out << "      lv2:maximum " << info.choiceCount - 1 << " ;\n"
            << "      lv2:portProperty lv2:integer, lv2:enumeration ;\n"
            << "      lv2:scalePoint";
        // The value of each scale point is the choice index, which is what the port itself
        // carries.
        for (int32_t choice = 0; choice < info.choiceCount; ++choice)
            out << (choice == 0 ? " " : ", ") << "[ rdfs:label " << quoted(info.choiceNames[choice])
                << " ; rdf:value " << choice << " ]";
        out << "\n";
    }
    out << "    ]";
}

// The group must be "in" or "out", as declared in writePluginDescription, and the channel a term
// of the port-groups vocabulary, since it is written bare after "pg:".
void writeAudioPort(std::ostream& out, uint32_t index, bool input, const char* symbol, const char* name,
                    const char* group, const char* channel)
{
    out << "    [\n"
        << "      a lv2:AudioPort, " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "      lv2:index " << index << " ;\n"
        << "      lv2:symbol " << quoted(symbol) << " ;\n"
        << "      lv2:name " << quoted(name) << " ;\n"
        << "      pg:group <" << kPluginUri << "#" << group << "> ;\n"
        << "      lv2:designation pg:" << channel << "\n"
        << "    ]";
}

} // namespace

// The value must be finite, as Turtle's bare numbers have no form for NaN or infinity.
std::string turtleNumber(float value)
{
    // The shortest decimal that reads back as the same float (nine
    // significant digits always do). Written with printf, not to_chars:
    // the release build's compiler has no floating-point to_chars.
    char text[64];
    // Without this case 100 would come out of the loop below as "1e+02", which reads back
    // correctly at one digit.
    if (value == std::trunc(value) && std::fabs(value) < 1e9f) {
        std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value)); // whole numbers without exponent
    } else {
        // 0.1f stops at one digit with "0.1"; a third needs eight, "0.33333334". If no shorter
        // text matches, the nine-digit one stands.
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
            if (std::strtof(text, nullptr) == value)
                break;
        }
    }
    std::string number(text);
    // 1 becomes "1.0", so that it reads as a decimal and not an integer; "0.5" and "1e-05" stay as
    // they are.
    if (number.find_first_of(".e") == std::string::npos)
        number += ".0";
    return number;
}

// A host reads the manifest first and follows rdfs:seeAlso for the rest, so the output of the
// other two writers has to be stored as tessarel.ttl and presets.ttl.
void writeManifest(std::ostream& out, const BundleNames& names)
{
    out << kPrefixes;
    out << "<" << kPluginUri << ">\n"
        << "  a lv2:Plugin ;\n"
        << "  lv2:binary <" << names.dspBinary << "> ;\n"
        << "  rdfs:seeAlso <tessarel.ttl> .\n\n";
    out << "<" << kUiUri << ">\n"
        << "  a ui:X11UI ;\n"
        << "  ui:binary <" << names.uiBinary << "> ;\n"
        << "  rdfs:seeAlso <tessarel.ttl> .\n\n";
    // Covers the same program range as writePresets, so each preset announced here has its body
    // there.
    for (int program = 0; program < kNumPrograms; ++program)
        out << "<" << presetUri(program) << ">\n"
            << "  a pset:Preset ;\n"
            << "  lv2:appliesTo <" << kPluginUri << "> ;\n"
            << "  rdfs:seeAlso <presets.ttl> .\n";
}

void writePluginDescription(std::ostream& out, const BundleNames& names)
{
    const ProgramBank& bank = factoryBank();
    out << kPrefixes << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n";

    out << "<" << kPluginUri << "#in> a pg:StereoGroup, pg:InputGroup ;\n"
        << "  lv2:symbol \"in\" ; rdfs:label \"Input\" .\n"
        << "<" << kPluginUri << "#out> a pg:StereoGroup, pg:OutputGroup ;\n"
        << "  lv2:symbol \"out\" ; rdfs:label \"Output\" ; pg:source <" << kPluginUri << "#in> .\n"
        << "<" << kPluginUri << "#steps_1_16> a pg:Group ;\n"
        << "  lv2:symbol \"steps_1_16\" ; rdfs:label \"Steps 1-16 (left channel in stereo)\" .\n"
        << "<" << kPluginUri << "#steps_17_32> a pg:Group ;\n"
        << "  lv2:symbol \"steps_17_32\" ; rdfs:label \"Steps 17-32 (right channel in stereo)\" .\n\n";

    // The extension data listed here must be what extensionData in the DSP binary answers for.
    // work:schedule is optional because instantiate accepts a host without it.
    out << "<" << kPluginUri << ">\n"
        << "  a lv2:Plugin, lv2:AmplifierPlugin, doap:Project ;\n"
        << "  doap:name \"Tessarel\" ;\n"
        << "  doap:maintainer [ a foaf:Organization ; foaf:name \"" << kVendorName << "\" ] ;\n"
        << "  lv2:minorVersion " << names.minorVersion << " ;\n"
        << "  lv2:microVersion " << names.microVersion << " ;\n"
        << "  lv2:requiredFeature urid:map ;\n"
        << "  lv2:optionalFeature lv2:hardRTCapable, work:schedule ;\n"
        << "  lv2:extensionData state:interface, work:interface ;\n"
        << "  pg:mainInput <" << kPluginUri << "#in> ;\n"
        << "  pg:mainOutput <" << kPluginUri << "#out> ;\n"
        << "  ui:ui <" << kUiUri << "> ;\n"
        << "  lv2:port\n";
    // Each port's number comes from the layout constants, not from its place in this list; it is
    // the number the host passes to connectPort.
    writeAudioPort(out, kPortInLeft, true, "in_l", "In Left", "in", "left");
    out << ",\n";
    writeAudioPort(out, kPortInRight, true, "in_r", "In Right", "in", "right");
    out << ",\n";
    writeAudioPort(out, kPortOutLeft, false, "out_l", "Out Left", "out", "left");
    out << ",\n";
    writeAudioPort(out, kPortOutRight, false, "out_r", "Out Right", "out", "right");
    // With connectionOptional a host may leave these ports unconnected. The editor also sends its
    // own messages to the MIDI In port, as atom events.
    out << ",\n"
        << "    [\n"
        << "      a lv2:InputPort, atom:AtomPort ;\n"
        << "      lv2:index " << kPortTime << " ;\n"
        << "      lv2:symbol \"time\" ;\n"
        << "      lv2:portProperty lv2:connectionOptional ;\n"
        << "      lv2:name \"Time\" ;\n"
        << "      atom:bufferType atom:Sequence ;\n"
        << "      atom:supports time:Position\n"
        << "    ],\n"
        << "    [\n"
        << "      a lv2:InputPort, atom:AtomPort ;\n"
        << "      lv2:index " << kPortMidiIn << " ;\n"
        << "      lv2:symbol \"midi_in\" ;\n"
        << "      lv2:portProperty lv2:connectionOptional ;\n"
        << "      lv2:name \"MIDI In\" ;\n"
        << "      atom:bufferType atom:Sequence ;\n"
        << "      atom:supports midi:MidiEvent\n"
        << "    ]";
    // An audio or atom port has already been written, so each control port puts its separator
    // first. Program 0 supplies the defaults.
    for (int32_t index = 0; index < kNumParams; ++index) {
        out << ",\n";
        writeControlPort(out, index, bank.programs[0]);
    }
    // Last entry of the list: its closing dot ends the plugin's whole description, so further
    // ports must go before it.
    out << ",\n"
        << "    [\n"
        << "      a lv2:OutputPort, atom:AtomPort ;\n"
        << "      lv2:index " << kPortNotify << " ;\n"
        << "      lv2:symbol \"notify\" ;\n"
        << "      lv2:portProperty lv2:connectionOptional ;\n"
        << "      lv2:name \"Notify\" ;\n"
        << "      atom:bufferType atom:Sequence\n"
        << "    ] .\n\n";

    // The notification is bound by symbol, so "notify" must match the port above. The editor takes
    // messages from that port only under the eventTransfer protocol, and gets the program name and
    // playing step that way.
    out << "<" << kUiUri << ">\n"
        << "  a ui:X11UI ;\n"
        << "  lv2:requiredFeature urid:map, ui:parent ;\n"
        << "  lv2:optionalFeature ui:resize, ui:noUserResize, ui:idleInterface ;\n"
        << "  lv2:extensionData ui:idleInterface ;\n"
        << "  ui:portNotification [\n"
        << "    ui:plugin <" << kPluginUri << "> ;\n"
        << "    lv2:symbol \"notify\" ;\n"
        << "    ui:protocol atom:eventTransfer\n"
        << "  ] .\n";
}

void writePresets(std::ostream& out)
{
    const ProgramBank& bank = factoryBank();
    out << kPrefixes;
    for (int program = 0; program < kNumPrograms; ++program) {
        const GateProgram& record = bank.programs[program];
        out << "<" << presetUri(program) << ">\n"
            << "  a pset:Preset ;\n"
            << "  lv2:appliesTo <" << kPluginUri << "> ;\n"
            << "  rdfs:label " << quoted(record.name) << " ;\n"
            << "  lv2:port";
        // Ports are addressed by symbol, so renaming one in the table also changes the presets.
        // Each preset sets all the parameters, leaving none at the value of the one loaded before.
        for (int32_t index = 0; index < kNumParams; ++index)
            out << (index == 0 ? "\n    " : ",\n    ") << "[ lv2:symbol " << quoted(parameterInfo(index).symbol)
                << " ; pset:value " << turtleNumber(portValueOfProgram(record, index)) << " ]";
        out << " .\n\n";
    }
}

} // namespace tessarel::lv2
