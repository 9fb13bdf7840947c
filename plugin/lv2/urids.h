#pragma once
// The URIs the DSP and the UI use, mapped once through the host's urid:map.
#include <lv2/urid/urid.h>

namespace tessarel::lv2 {

struct Urids {
    LV2_URID atomBlank, atomBool, atomChunk, atomDouble, atomEventTransfer, atomFloat, atomFrameTime, atomInt, atomLong,
        atomObject, atomSequence, atomString;
    LV2_URID midiEvent;
    LV2_URID timePosition, timeBar, timeBarBeat, timeBeat, timeBeatUnit, timeBeatsPerBar, timeBeatsPerMinute,
        timeSpeed;
    LV2_URID bank, program, midiNotes, quantise;
    LV2_URID learnMode, learnTarget, quietChange, uiOpened, uiClosed, programName, learnedChange, portChange,
        playingStep, patternChoice;
    LV2_URID index, value, name;

    explicit Urids(const LV2_URID_Map& map);
};

} // namespace tessarel::lv2
