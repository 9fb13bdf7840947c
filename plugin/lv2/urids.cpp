/*
 * Asks the host's urid:map for the number of each URI and keeps the answers as plain members, so
 * that code on the audio thread can compare integers and need not call the map or compare strings.
 * The standard URIs come from the LV2 headers, the plug-in's own from lv2_layout.h. A member
 * declared in the header but not assigned here would hold an indeterminate value, so both lists
 * must grow together.
 */
#include "plugin/lv2/urids.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include "plugin/lv2/lv2_layout.h"

namespace tessarel::lv2 {

Urids::Urids(const LV2_URID_Map& map)
{
    auto id = [&map](const char* uri) { return map.map(map.handle, uri); };
    atomBlank = id(LV2_ATOM__Blank);
    atomBool = id(LV2_ATOM__Bool);
    atomChunk = id(LV2_ATOM__Chunk);
    atomDouble = id(LV2_ATOM__Double);
    atomEventTransfer = id(LV2_ATOM__eventTransfer);
    atomFloat = id(LV2_ATOM__Float);
    atomFrameTime = id(LV2_ATOM__frameTime);
    atomInt = id(LV2_ATOM__Int);
    atomLong = id(LV2_ATOM__Long);
    atomObject = id(LV2_ATOM__Object);
    atomSequence = id(LV2_ATOM__Sequence);
    atomString = id(LV2_ATOM__String);
    midiEvent = id(LV2_MIDI__MidiEvent);
    timePosition = id(LV2_TIME__Position);
    timeBar = id(LV2_TIME__bar);
    timeBarBeat = id(LV2_TIME__barBeat);
    timeBeat = id(LV2_TIME__beat);
    timeBeatUnit = id(LV2_TIME__beatUnit);
    timeBeatsPerBar = id(LV2_TIME__beatsPerBar);
    timeBeatsPerMinute = id(LV2_TIME__beatsPerMinute);
    timeSpeed = id(LV2_TIME__speed);
    // These constants are shared with the UI binary, so both sides ask for the same strings and
    // agree on messages and keys.
    bank = id(kBankUri);
    program = id(kProgramUri);
    midiNotes = id(kMidiNotesUri);
    quantise = id(kQuantiseUri);
    patternChoice = id(kPatternChoiceUri);
    learnMode = id(kLearnModeUri);
    learnTarget = id(kLearnTargetUri);
    quietChange = id(kQuietChangeUri);
    uiOpened = id(kUiOpenedUri);
    uiClosed = id(kUiClosedUri);
    programName = id(kProgramNameUri);
    learnedChange = id(kLearnedChangeUri);
    portChange = id(kPortChangeUri);
    playingStep = id(kPlayingStepUri);
    index = id(kIndexUri);
    value = id(kValueUri);
    name = id(kNameUri);
}

} // namespace tessarel::lv2
