/*
 * Condenses a stream of audio blocks into a bounded list of columns holding extremes, sums of
 * squares and frame counts. Samples are added in time order and fill the last column until it has
 * its share of frames; if the list grows past twice the wanted size, neighbours are merged and
 * each column covers twice the time. A range query merges the stored columns it touches, so its
 * precision is that of a column.
 */
#include "tools/render/plot_recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessarel::render {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The infinities are neutral for min and max: the first sample replaces them, and merging an empty
// column leaves the other's extremes alone.
PlotColumn emptyColumn()
{
    PlotColumn c{};
    for (int ch = 0; ch < 2; ++ch) {
        c.inMin[ch] = c.outMin[ch] = c.gainMin[ch] = kInf;
        c.inMax[ch] = c.outMax[ch] = c.gainMax[ch] = -kInf;
        c.gainLast[ch] = 0.0f;
        c.inSquares[ch] = c.outSquares[ch] = c.gainSum[ch] = 0.0;
    }
    c.frames = 0;
    return c;
}

void merge(PlotColumn& into, const PlotColumn& c)
{
    for (int ch = 0; ch < 2; ++ch) {
        into.inMin[ch] = std::min(into.inMin[ch], c.inMin[ch]);
        into.inMax[ch] = std::max(into.inMax[ch], c.inMax[ch]);
        into.outMin[ch] = std::min(into.outMin[ch], c.outMin[ch]);
        into.outMax[ch] = std::max(into.outMax[ch], c.outMax[ch]);
        into.gainMin[ch] = std::min(into.gainMin[ch], c.gainMin[ch]);
        into.gainMax[ch] = std::max(into.gainMax[ch], c.gainMax[ch]);
        // The later column's last gain wins, so c must follow into in time.
        into.gainLast[ch] = c.gainLast[ch];
        into.inSquares[ch] += c.inSquares[ch];
        into.outSquares[ch] += c.outSquares[ch];
        into.gainSum[ch] += c.gainSum[ch];
    }
    into.frames += c.frames;
}

// Non-finite samples (a misbehaving plug-in) must not poison the picture.
float finite(double v)
{
    return std::isfinite(v) ? static_cast<float>(v) : 0.0f;
}

} // namespace

// The division rounds up: 1000 frames over 300 columns give 4 frames each, hence 250 columns. An
// unknown length starts at one frame per column and relies on halve. target_ must be declared
// before framesPerColumn_, whose initialiser reads it.
PlotRecorder::PlotRecorder(int64_t expectedFrames, int columns)
    : target_(std::max(columns, 1)),
      framesPerColumn_(expectedFrames > 0 ? std::max<int64_t>(1, (expectedFrames + target_ - 1) / target_) : 1)
{
}

template <typename Sample>
void PlotRecorder::add(const Sample* inLeft, const Sample* inRight, const Sample* outLeft, const Sample* outRight,
                       const Sample* gainLeft, const Sample* gainRight, int frames)
{
    // Gain counts only when both channels are given; either pointer may be null.
    if (gainLeft != nullptr && gainRight != nullptr)
        hasGain_ = true;
    // frames_ runs on across calls, so block sizes do not affect the columns.
    for (int i = 0; i < frames; ++i, ++frames_) {
        const auto index = static_cast<size_t>(frames_ / framesPerColumn_);
        if (index >= columns_.size()) {
            columns_.push_back(emptyColumn());
            // An input longer than announced: keep at most twice the
            // wanted columns by merging neighbours.
            if (columns_.size() > 2 * static_cast<size_t>(target_)) {
                // With 100 wanted, the 201st column triggers this and 101 remain. The new one,
                // still empty, has no partner and stays last, ready for the current frame.
                halve();
            }
        }
        // The index is worked out again because halve changes framesPerColumn_, and the reference
        // is taken only now because growing or merging moves the columns.
        PlotColumn& c = columns_[static_cast<size_t>(frames_ / framesPerColumn_)];
        const float in[2] = {finite(inLeft[i]), finite(inRight[i])};
        const float out[2] = {finite(outLeft[i]), finite(outRight[i])};
        for (int ch = 0; ch < 2; ++ch) {
            c.inMin[ch] = std::min(c.inMin[ch], in[ch]);
            c.inMax[ch] = std::max(c.inMax[ch], in[ch]);
            c.outMin[ch] = std::min(c.outMin[ch], out[ch]);
            c.outMax[ch] = std::max(c.outMax[ch], out[ch]);
            c.inSquares[ch] += static_cast<double>(in[ch]) * in[ch];
            c.outSquares[ch] += static_cast<double>(out[ch]) * out[ch];
        }
        ++c.frames;
        if (gainLeft != nullptr && gainRight != nullptr) {
            const float g[2] = {finite(gainLeft[i]), finite(gainRight[i])};
            for (int ch = 0; ch < 2; ++ch) {
                c.gainMin[ch] = std::min(c.gainMin[ch], g[ch]);
                c.gainMax[ch] = std::max(c.gainMax[ch], g[ch]);
                c.gainLast[ch] = g[ch];
                c.gainSum[ch] += g[ch];
            }
        }
    }
}

// The template's body is visible only in this source file, so both sample types are instantiated
// here for other files to link to.
template void PlotRecorder::add<float>(const float*, const float*, const float*, const float*, const float*,
                                       const float*, int);
template void PlotRecorder::add<double>(const double*, const double*, const double*, const double*,
                                        const double*, const double*, int);

void PlotRecorder::halve()
{
    std::vector<PlotColumn> merged;
    merged.reserve(columns_.size() / 2 + 1);
    for (size_t i = 0; i < columns_.size(); i += 2) {
        PlotColumn c = columns_[i];
        if (i + 1 < columns_.size())
            merge(c, columns_[i + 1]);
        merged.push_back(c);
    }
    columns_ = std::move(merged);
    framesPerColumn_ *= 2;
}

// Takes whole columns: at 4 frames each, asking for 5 up to 6 returns frames 4 to 7. The frame
// count covers the same columns as the sums, so averages stay right.
PlotColumn PlotRecorder::range(int64_t first, int64_t last) const
{
    PlotColumn c = emptyColumn();
    if (columns_.empty())
        return c;
    const int64_t a = std::clamp<int64_t>(first / framesPerColumn_, 0, static_cast<int64_t>(columns_.size()) - 1);
    // last is exclusive, hence the - 1; the lower bound a makes sure at least one column is
    // merged.
    const int64_t b = std::clamp<int64_t>((last - 1) / framesPerColumn_, a, static_cast<int64_t>(columns_.size()) - 1);
    for (int64_t i = a; i <= b; ++i)
        merge(c, columns_[static_cast<size_t>(i)]);
    return c;
}

} // namespace tessarel::render
