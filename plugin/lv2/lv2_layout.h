#pragma once
// What the plug-in's description, its DSP binary, its UI binary and the
// tests agree on: the URIs and the port layout.
#include <cstdint>

#include "params/parameter_ids.h"

namespace tessarel::lv2 {

constexpr const char* kPluginUri = "urn:velmora-audio:tessarel";
constexpr const char* kUiUri = "urn:velmora-audio:tessarel#ui";

// State properties.
constexpr const char* kBankUri = "urn:velmora-audio:tessarel#bank";       // atom:Chunk, 2880 bytes
constexpr const char* kProgramUri = "urn:velmora-audio:tessarel#program"; // atom:Int, 0..59
// The MIDI pattern choice, saved only when it is not the default.
constexpr const char* kMidiNotesUri = "urn:velmora-audio:tessarel#midiNotes"; // atom:Int, 0..3
constexpr const char* kQuantiseUri = "urn:velmora-audio:tessarel#quantise";   // atom:Int, 0..2

// Messages between the UI and the DSP (atom:Object types and their keys).
// UI -> DSP, on the midi_in port:
constexpr const char* kLearnModeUri = "urn:velmora-audio:tessarel#LearnMode";       // value: Bool
constexpr const char* kLearnTargetUri = "urn:velmora-audio:tessarel#LearnTarget";   // index: Int
constexpr const char* kQuietChangeUri = "urn:velmora-audio:tessarel#QuietChange";   // index, value: Float
// A UI opened (it wants the program name) and, when it closes, went away:
// the DSP tells the UI of ports and the playing step only while one is open.
constexpr const char* kUiOpenedUri = "urn:velmora-audio:tessarel#UiOpened";
constexpr const char* kUiClosedUri = "urn:velmora-audio:tessarel#UiClosed";
// Both ways (the UI's choice; the DSP's choice when the UI opens, after a
// state and after a choice): index: Int, the MIDI notes mode 0..3; value:
// Int, the quantise mode 0..2.
constexpr const char* kPatternChoiceUri = "urn:velmora-audio:tessarel#PatternChoice";
// DSP -> UI, on the notify port:
constexpr const char* kProgramNameUri = "urn:velmora-audio:tessarel#ProgramName";   // name: String
constexpr const char* kLearnedChangeUri = "urn:velmora-audio:tessarel#LearnedChange"; // index, value: Float
constexpr const char* kPortChangeUri = "urn:velmora-audio:tessarel#PortChange"; // index, value: Float (the port's)
// The step played last (the engine's playing-step word, its block count
// left out): value: Int. Sent when it changes, and at least every 0.1 s
// of audio while the host runs the plug-in, so the UI knows processing
// goes on.
constexpr const char* kPlayingStepUri = "urn:velmora-audio:tessarel#PlayingStep";
// Keys.
constexpr const char* kIndexUri = "urn:velmora-audio:tessarel#index";
constexpr const char* kValueUri = "urn:velmora-audio:tessarel#value";
constexpr const char* kNameUri = "urn:velmora-audio:tessarel#name";

// Ports, in the order of the description.
enum Port : uint32_t {
    kPortInLeft = 0,
    kPortInRight = 1,
    kPortOutLeft = 2,
    kPortOutRight = 3,
    kPortTime = 4,    // atom input: time:Position
    kPortMidiIn = 5,  // atom input: MIDI, and the UI's messages
    kPortFirstControl = 6, // the 71 parameters, in index order
    kPortNotify = static_cast<uint32_t>(kPortFirstControl) + static_cast<uint32_t>(kNumParams), // atom output: messages to the UI
    kPortCount,
};

constexpr bool isControlPort(uint32_t port)
{
    return port >= kPortFirstControl && port < kPortNotify;
}
constexpr int32_t parameterOfPort(uint32_t port)
{
    return static_cast<int32_t>(port - kPortFirstControl);
}
constexpr uint32_t portOfParameter(int32_t index)
{
    return kPortFirstControl + static_cast<uint32_t>(index);
}

} // namespace tessarel::lv2
