#pragma once
// What the --plot picture shows, gathered while the audio streams past: per
// column of the picture the minima, maxima, squares and gain of both
// channels, so that memory does not grow with the file.
#include <cstdint>
#include <vector>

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

} // namespace tessarel::render
