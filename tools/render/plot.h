#pragma once
// The --plot picture: input and output waveforms of both channels over
// time, the gate's gain as a line, bar, beat and step grid lines with the
// step numbers. The recorder keeps only per-column minima and maxima while
// the audio streams past, so its memory does not grow with the file.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/render/step_grid.h"

namespace tessarel::render {

struct PlotColumn {
    float inMin[2], inMax[2];
    float outMin[2], outMax[2];
    float gainMin[2], gainMax[2], gainLast[2];
    double inSquares[2], outSquares[2], gainSum[2]; // for RMS levels and the mean gain
    int64_t frames;
};

class PlotRecorder {
public:
    // `expectedFrames` (-1 when unknown) spread over about `columns` columns.
    PlotRecorder(int64_t expectedFrames, int columns);

    // One block; `gainLeft`/`gainRight` may be null (no gain line).
    template <typename Sample>
    void add(const Sample* inLeft, const Sample* inRight, const Sample* outLeft, const Sample* outRight,
             const Sample* gainLeft, const Sample* gainRight, int frames);

    int64_t frames() const { return frames_; }
    int64_t framesPerColumn() const { return framesPerColumn_; }
    const std::vector<PlotColumn>& columns() const { return columns_; }
    bool hasGain() const { return hasGain_; }
    // Minimum and maximum over the frames [first, last) of the recording.
    PlotColumn range(int64_t first, int64_t last) const;

private:
    void halve();

    int target_;
    int64_t framesPerColumn_;
    int64_t frames_ = 0;
    bool hasGain_ = false;
    std::vector<PlotColumn> columns_;
};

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
