#pragma once
// The --plot picture: input and output waveforms of both channels over
// time, the gate's gain as a line, bar, beat and step grid lines with the
// step numbers, drawn from what a PlotRecorder gathered.
#include <string>
#include <vector>

#include "tools/render/plot_recorder.h"
#include "tools/render/step_grid.h"

namespace tessarel::render {

struct PlotLabels {
    std::string title;
    std::vector<std::string> captions;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    double startBeat = 0.0;
    StepGrid grid;
};

// Width of the waveform area the recorder should be sized for.
int plotColumns();

// Throws RenderError when the picture cannot be written.
void writePlot(const std::string& path, const PlotRecorder& recorder, const PlotLabels& labels);

} // namespace tessarel::render
