/*
 * Draws a finished recording as a PNG: a header with legend, one lane per channel and a shared
 * time axis. The picture's height follows from the number of captions, and a TimeAxis turns beats
 * and frames into x positions for the grid lines, step cells and axis labels, so these line up
 * with the waveforms. One peak value scales both lanes. Within a lane the order of drawing
 * matters, since the waveforms go over the grid lines and the gain line over the waveforms. How
 * many pixels a step or beat gets decides which details are drawn.
 */
#include "tools/render/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/render/canvas.h"

namespace tessarel::render {

namespace {

// Layout, in pixels.
constexpr int kWidth = 1600;
// The left margin holds the channel letter and the level scale, the right one the 0 and 1 of the
// gain line. That leaves 1600 - 70 - 44 = 1486 pixels for the waveforms.
constexpr int kLeft = 70;
constexpr int kRight = 44;
constexpr int kPlotWidth = kWidth - kLeft - kRight;
constexpr int kTop = 16;
constexpr int kStripHeight = 24;
constexpr int kWaveHeight = 220;
constexpr int kLaneGap = 18;
constexpr int kAxisHeight = 52;

constexpr Colour kBackground{255, 255, 255};
constexpr Colour kLaneBackground{246, 247, 250};
constexpr Colour kText{34, 36, 44};
constexpr Colour kFaintText{110, 114, 126};
constexpr Colour kBarLine{118, 122, 136};
constexpr Colour kBeatLine{196, 199, 210};
constexpr Colour kStepLine{214, 217, 226};
constexpr Colour kZeroLine{180, 183, 194};
constexpr Colour kInput{200, 205, 217};
constexpr Colour kInputRms{160, 166, 182};
constexpr Colour kOutput{70, 136, 222};
constexpr Colour kOutputRms{22, 72, 150};
constexpr Colour kGain{232, 86, 24};
constexpr Colour kStepOn{255, 208, 150};
constexpr Colour kStepOff{226, 229, 236};
constexpr Colour kStepOnText{120, 56, 0};
constexpr Colour kStepOffText{150, 154, 166};

constexpr double kMinStepPixels = 3.0; // narrower steps get no cells and a mean gain line

// fmod keeps the sign of x; this result lies in 0..m for positive m, so beats before 0 fall in the
// right place of their bar: floorMod(-1, 4) is 3.
double floorMod(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0.0 ? r + m : r;
}

std::string format(const char* pattern, double v)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, v);
    return text;
}

// The smallest "nice" interval from the list that is at least `minimum`.
double niceInterval(double minimum, std::initializer_list<double> choices)
{
    for (double c : choices) {
        if (c >= minimum)
            return c;
    }
    // Past the end of the list the last choice is doubled until it is enough: with 3600 last, a
    // minimum of 5000 gives 7200. The list must be ascending and not empty.
    double c = *(choices.end() - 1);
    while (c < minimum)
        c *= 2.0;
    return c;
}

std::string timeText(double seconds)
{
    if (seconds >= 60.0 || seconds <= -60.0) {
        // Rounding to whole seconds comes before the split, so the seconds part cannot show as 60:
        // 119.7 becomes 120 and prints as "2:00".
        const double whole = std::floor(seconds + 0.5);
        const int minutes = static_cast<int>(whole / 60.0);
        char text[32];
        std::snprintf(text, sizeof text, "%d:%02d", minutes, static_cast<int>(whole - minutes * 60.0));
        return text;
    }
    return format(seconds == std::floor(seconds) ? "%.0f s" : "%.1f s", seconds);
}

// Maps musical and audio time onto the picture's x axis.
struct TimeAxis {
    int64_t frames;
    double sampleRate, bpm, startBeat;

    double seconds() const { return static_cast<double>(frames) / sampleRate; }
    // Two seconds at 120 bpm are 2 * 120 / 60 = 4 beats past the start.
    double endBeat() const { return startBeat + seconds() * bpm / 60.0; }
    double xOfFrame(double frame) const
    {
        // With no frames there is nothing to divide by, and every position falls on the left edge.
        return frames > 0 ? kLeft + frame / static_cast<double>(frames) * kPlotWidth : kLeft;
    }
    double xOfBeat(double beat) const { return xOfFrame((beat - startBeat) * 60.0 / bpm * sampleRate); }
    double pixelsPerBeat() const
    {
        return frames > 0 ? kPlotWidth / std::max(endBeat() - startBeat, 1e-12) : 0.0;
    }
};

struct Lane {
    int channel;       // 0 left, 1 right
    int stripTop;      // step cells
    int waveTop;       // waveform area
    int waveBottom;
};

void drawGridLines(Canvas& canvas, const TimeAxis& axis, const StepGrid& grid, int top, int bottom)
{
    // Without frames pixelsPerBeat is 0 and gives no spacing to choose lines by.
    if (axis.frames <= 0)
        return;
    if (grid.known) {
        // u counts steps from beat 0, as does pair below: at 4 steps per quarter, beat 2.5 is u =
        // 10.
        const double u0 = axis.startBeat * grid.stepsPerQuarter, u1 = axis.endBeat() * grid.stepsPerQuarter;
        const double pixelsPerStep = axis.pixelsPerBeat() / grid.stepsPerQuarter;
        if (pixelsPerStep >= 5.0) {
            // Steps come in pairs two units wide. The first starts on the even unit and the second
            // swingSplit later, so a split of 1 places it halfway. Starting from the even unit at
            // or below u0 catches a pair that the left edge cuts; its lines outside the range are
            // skipped.
            for (double pair = std::floor(u0 / 2.0) * 2.0; pair <= u1; pair += 2.0) {
                for (double u : {pair, pair + grid.swingSplit}) {
                    if (u >= u0 && u <= u1)
                        canvas.dottedVerticalLine(static_cast<int>(axis.xOfBeat(u / grid.stepsPerQuarter)), top,
                                                  bottom, kStepLine);
                }
            }
        }
    }
    const double ppb = axis.pixelsPerBeat();
    if (ppb >= 6.0) {
        // Drawn after the step lines, so that a beat line covers the dotted line at the same
        // place.
        for (double beat = std::ceil(axis.startBeat); beat <= axis.endBeat(); beat += 1.0)
            canvas.verticalLine(static_cast<int>(axis.xOfBeat(beat)), top, bottom,
                                floorMod(beat, 4.0) == 0.0 ? kBarLine : kBeatLine);
        return;
    }
    // Too dense for beats: every bar, or every 2nd, 4th ... bar.
    double every = 4.0;
    // At half a pixel per beat, 4 beats make 2 pixels and 8 make 4, so it stops at 16 beats, a
    // line on every 4th bar.
    while (every * ppb < 5.0)
        every *= 2.0;
    // Multiples of the interval are counted from beat 0, not from the start beat, which keeps the
    // lines on bar starts.
    for (double beat = std::ceil(axis.startBeat / every) * every; beat <= axis.endBeat(); beat += every)
        canvas.verticalLine(static_cast<int>(axis.xOfBeat(beat)), top, bottom, kBarLine);
}

void drawStepCells(Canvas& canvas, const TimeAxis& axis, const StepGrid& grid, const Lane& lane)
{
    // The cells stop 4 pixels short of the strip's height, leaving a gap above the waveform.
    const int top = lane.stripTop, bottom = lane.stripTop + kStripHeight - 4;
    if (grid.rate.empty()) // a plug-in without steps
        return;
    canvas.fill(kLeft, top, kLeft + kPlotWidth, bottom, kLaneBackground);
    if (!grid.known || axis.frames <= 0) {
        if (!grid.rate.empty())
            canvas.text(kLeft + 6, top + 6, "Rate " + grid.rate + ": no steps", kFaintText);
        return;
    }
    const double pixelsPerStep = axis.pixelsPerBeat() / grid.stepsPerQuarter;
    if (pixelsPerStep < kMinStepPixels) {
        canvas.text(kLeft + 6, top + 6, "steps too short to draw at this length", kFaintText);
        return;
    }
    const int length = grid.patternLength();
    const double u0 = axis.startBeat * grid.stepsPerQuarter, u1 = axis.endBeat() * grid.stepsPerQuarter;
    // Numbers on every step when the widest fits, else on every 2nd, 4th
    // ... step, left-aligned so that they run into the unnumbered cells.
    const std::string widest = std::to_string(length);
    // The larger digits are used only if the widest number and 6 pixels of padding fit in 90 % of
    // an even step.
    const int scale = Canvas::textWidth(widest, 2) + 6 <= pixelsPerStep * 0.9 ? 2 : 1;
    int labelEvery = 1;
    while (labelEvery < length && labelEvery * pixelsPerStep * 0.9 < Canvas::textWidth(widest, scale) + 6)
        labelEvery *= 2;
    for (double pair = std::floor(u0 / 2.0) * 2.0; pair < u1; pair += 2.0) {
        for (int odd = 0; odd < 2; ++odd) {
            const double start = pair + (odd ? grid.swingSplit : 0.0);
            const double end = odd ? pair + 2.0 : pair + grid.swingSplit;
            // The pattern repeats from beat 0, backwards too: with 16 steps, pair -2 gives steps
            // 14 and 15. Because pair is even, adding odd stays inside the pattern as long as its
            // length is even.
            const int step = static_cast<int>(floorMod(pair, length)) + odd;
            // Unlinked channels have patterns of their own, the right one in the upper 16 bits:
            // its step 3 is bit 19. The printed number comes from step, so both lanes count from
            // 1.
            const int bit = (!grid.linked && lane.channel == 1) ? step + 16 : step;
            const bool on = (grid.gates >> bit) & 1u;
            const double xStart = axis.xOfBeat(start / grid.stepsPerQuarter);
            // Cells cut by either edge are clipped to the plot area, and those left with no width
            // are skipped.
            const int x0 = std::max(kLeft, static_cast<int>(std::lround(xStart)));
            const int x1 = std::min(kLeft + kPlotWidth,
                                    static_cast<int>(std::lround(axis.xOfBeat(end / grid.stepsPerQuarter))));
            if (x1 <= x0)
                continue;
            // Starting one pixel in leaves a thin line of background between neighbouring cells.
            canvas.fill(x0 + 1, top, x1, bottom, on ? kStepOn : kStepOff);
            // A cell that begins left of the plot gets no number, as its visible part may be too
            // narrow; half a pixel is allowed for rounding.
            if (step % labelEvery != 0 || xStart < kLeft - 0.5)
                continue;
            const std::string number = std::to_string(step + 1);
            const int w = Canvas::textWidth(number, scale);
            const int x = labelEvery == 1 ? (x0 + x1 - w) / 2 + 1 : x0 + 3;
            if (x + w < kLeft + kPlotWidth)
                canvas.text(x, (top + bottom - Canvas::textHeight(scale)) / 2 + 1, number,
                            on ? kStepOnText : kStepOffText, scale);
        }
    }
}

// Peaks as light bands with the RMS level darker inside; the gain as a
// line while single steps are wide enough to see, else its mean per pixel
// (how far the gate stood open there on average).
void drawWaves(Canvas& canvas, const PlotRecorder& recorder, const Lane& lane, float peak, bool meanGain)
{
    const int mid = (lane.waveTop + lane.waveBottom) / 2;
    const double half = (lane.waveBottom - lane.waveTop) / 2.0 - 2.0;
    // y grows downwards, so positive samples subtract from mid. In a lane 220 high, half is 108,
    // and a sample at half of peak lies 54 pixels above the zero line. peak must not be 0;
    // writePlot sees to that.
    auto yOf = [&](double v) { return static_cast<int>(std::lround(mid - v / peak * half)); };
    // Gain has its own scale, independent of peak: 0 lies 3 pixels above the lane's bottom and 1
    // lies 3 below its top.
    auto yOfGain = [&](double g) {
        const double clamped = std::clamp(g, 0.0, 1.0);
        return static_cast<int>(std::lround(lane.waveBottom - 3 - clamped * (lane.waveBottom - lane.waveTop - 6)));
    };
    canvas.horizontalLine(kLeft, kLeft + kPlotWidth - 1, mid, kZeroLine);
    const int64_t frames = recorder.frames();
    if (frames <= 0)
        return;
    const int ch = lane.channel;
    int previousGain = -1;
    for (int x = 0; x < kPlotWidth; ++x) {
        // Splits the recording evenly over the pixels in whole numbers. With fewer frames than
        // pixels several columns share a frame: of 100 frames, the first 15 columns show frame 0.
        // Forcing last past first keeps the range from being empty.
        const int64_t first = frames * x / kPlotWidth;
        const int64_t last = std::max(first + 1, frames * (x + 1) / kPlotWidth);
        const PlotColumn c = recorder.range(first, last);
        if (c.frames <= 0)
            continue;
        const double n = static_cast<double>(c.frames);
        const double inRms = std::sqrt(c.inSquares[ch] / n), outRms = std::sqrt(c.outSquares[ch] / n);
        const int px = kLeft + x;
        canvas.verticalLine(px, yOf(c.inMax[ch]), yOf(c.inMin[ch]), kInput);
        // The RMS level is held within the peaks so that the dark band stays inside the light one.
        // A signal that lies wholly below zero has a positive RMS above its maximum, which would
        // otherwise stick out.
        canvas.verticalLine(px, yOf(std::min<double>(inRms, c.inMax[ch])), yOf(std::max<double>(-inRms, c.inMin[ch])),
                            kInputRms);
        canvas.verticalLine(px, yOf(c.outMax[ch]), yOf(c.outMin[ch]), kOutput);
        canvas.verticalLine(px, yOf(std::min<double>(outRms, c.outMax[ch])),
                            yOf(std::max<double>(-outRms, c.outMin[ch])), kOutputRms);
        if (!recorder.hasGain())
            continue;
        int y0 = 0, y1 = 0, yLast = 0;
        if (meanGain) {
            y0 = y1 = yLast = yOfGain(c.gainSum[ch] / n);
        } else {
            // The highest gain has the smallest y, so y0 is the upper end of the line. yLast is
            // where the column ends in time, which is where the next one has to join.
            y0 = yOfGain(c.gainMax[ch]);
            y1 = yOfGain(c.gainMin[ch]);
            yLast = yOfGain(c.gainLast[ch]);
        }
        if (previousGain >= 0) { // join to the previous column without a gap
            y0 = std::min(y0, previousGain);
            y1 = std::max(y1, previousGain);
        }
        canvas.verticalLine(px, y0 - 1, y1 + 1, kGain);
        previousGain = yLast;
    }
}

void drawTimeAxis(Canvas& canvas, const TimeAxis& axis, int top)
{
    if (axis.frames <= 0) {
        canvas.text(kLeft, top + 8, "no audio", kFaintText, 2);
        return;
    }
    // Bar numbers (bar 1 starts at beat 0), spaced so that they never touch.
    const double ppb = axis.pixelsPerBeat();
    // Bars are 4 beats long: an end at beat 32 gives 32 / 4 + 1 = 9.
    const double lastBar = std::floor(axis.endBeat() / 4.0) + 1.0;
    // The width is measured on the largest number expected; the second value takes care of starts
    // far before beat 0, whose bar numbers are negative.
    const int labelWidth = Canvas::textWidth("bar " + format("%.0f", std::max(lastBar, 1.0 - axis.startBeat / 4.0)), 2) + 14;
    int labelEvery = 1;
    // If a bar is 20 pixels wide and a label needs 100, the interval doubles from 1 to 8 bars, 160
    // pixels. The cap ends the doubling on extremely long renders.
    while (labelEvery * 4 * ppb < labelWidth && labelEvery < (1 << 20))
        labelEvery *= 2;
    for (double bar = std::ceil(axis.startBeat / 4.0); bar * 4.0 <= axis.endBeat(); bar += 1.0) {
        // Counting from beat 0, an interval of 8 labels bars 1, 9 and 17.
        if (floorMod(bar, labelEvery) != 0.0)
            continue;
        const int x = static_cast<int>(axis.xOfBeat(bar * 4.0));
        const std::string label = "bar " + format("%.0f", bar + 1.0);
        canvas.verticalLine(x, top, top + 5, kBarLine);
        // A label that would run off the right edge is left out, while its tick stays.
        if (x + 3 + Canvas::textWidth(label, 2) <= kWidth - 4)
            canvas.text(x + 3, top + 3, label, kText, 2);
    }
    // Seconds.
    const double pixelsPerSecond = kPlotWidth / axis.seconds();
    // Marks are at least 90 pixels apart. Ten seconds give 148.6 pixels per second, so at least
    // 0.61 s is needed and the interval becomes 1 s.
    const double every = niceInterval(90.0 / pixelsPerSecond,
                                      {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30,
                                       60, 120, 300, 600, 900, 1800, 3600});
    // The small tolerance keeps the mark at the very end, which the rounding errors of repeated
    // adding could push past it.
    for (double s = 0.0; s <= axis.seconds() + 1e-9; s += every) {
        const int x = static_cast<int>(axis.xOfFrame(s * axis.sampleRate));
        canvas.verticalLine(x, top + 24, top + 30, kFaintText);
        const std::string t = every < 0.1 ? format("%.3f s", s) : timeText(s);
        if (x + 3 + Canvas::textWidth(t, 2) <= kWidth - 4)
            canvas.text(x + 3, top + 26, t, kFaintText, 2);
    }
}

// Works leftwards from the right edge and takes the items in reverse, so they read input, output,
// gain. Each takes its text, a 20 pixel swatch with a gap of 6, and 24 pixels before the next.
void drawLegend(Canvas& canvas, int right, int y, bool gain, bool meanGain)
{
    struct Item {
        Colour outer, inner;
        const char* name;
        bool line;
    };
    std::vector<Item> items = {{kInput, kInputRms, "input", false}, {kOutput, kOutputRms, "output", false}};
    if (gain)
        items.push_back({kGain, kGain, meanGain ? "mean gain (0..1)" : "gain (0..1)", true});
    int x = right;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        x -= Canvas::textWidth(it->name, 2);
        canvas.text(x, y, it->name, kText, 2);
        x -= 26;
        if (it->line) {
            canvas.fill(x, y + 6, x + 20, y + 9, it->outer);
        } else { // peak band with the RMS level inside
            canvas.fill(x, y, x + 20, y + 14, it->outer);
            canvas.fill(x, y + 4, x + 20, y + 10, it->inner);
        }
        x -= 24;
    }
}

} // namespace

int plotColumns()
{
    return kPlotWidth;
}

void writePlot(const std::string& path, const PlotRecorder& recorder, const PlotLabels& labels)
{
    const int captionHeight = 18 * static_cast<int>(labels.captions.size());
    // Two captions make 16 + 24 + 36 + 12 = 88 pixels, and the picture is then 88 + 2 * 244 + 18 +
    // 52 = 646 high.
    const int headerHeight = kTop + 24 + captionHeight + 12;
    const int laneHeight = kStripHeight + kWaveHeight;
    const int height = headerHeight + 2 * laneHeight + kLaneGap + kAxisHeight;
    Canvas canvas(kWidth, height, kBackground);

    const TimeAxis axis{recorder.frames(), labels.sampleRate, labels.bpm, labels.startBeat};
    // Without a known grid, sixteenth notes stand in to decide how the gain is drawn. At 4 steps
    // per quarter the mean takes over beyond about 123 beats, roughly 62 seconds at 120 bpm. The
    // legend and the lanes get the same flag, so the wording matches the line.
    const double stepsPerQuarter = labels.grid.known ? labels.grid.stepsPerQuarter : 4.0;
    const bool meanGain = axis.pixelsPerBeat() / stepsPerQuarter < kMinStepPixels;

    canvas.text(kLeft, kTop, labels.title, kText, 2);
    drawLegend(canvas, kLeft + kPlotWidth, kTop, recorder.hasGain(), meanGain);
    for (size_t i = 0; i < labels.captions.size(); ++i)
        canvas.text(kLeft, kTop + 26 + 18 * static_cast<int>(i), labels.captions[i], kFaintText, 2);

    // One scale for both channels and for input and output, so that levels
    // compare at a glance; quiet files are enlarged to fill the lanes.
    float peak = 0.0f;
    for (const PlotColumn& c : recorder.columns()) {
        for (int ch = 0; ch < 2; ++ch) {
            for (float v : {c.inMin[ch], c.inMax[ch], c.outMin[ch], c.outMax[ch]}) {
                // A column without samples has infinite bounds, which would ruin the scale.
                if (std::isfinite(v))
                    peak = std::max(peak, std::fabs(v));
            }
        }
    }
    // Leaves 5 % of headroom. Near silence the scale is 1 instead, which avoids dividing by zero
    // and blowing noise up to full height.
    peak = peak > 1e-6f ? peak * 1.05f : 1.0f;

    for (int ch = 0; ch < 2; ++ch) {
        const int top = headerHeight + ch * (laneHeight + kLaneGap);
        const Lane lane{ch, top, top + kStripHeight, top + laneHeight};
        canvas.fill(kLeft, lane.waveTop, kLeft + kPlotWidth, lane.waveBottom, kLaneBackground);
        drawGridLines(canvas, axis, labels.grid, lane.waveTop, lane.waveBottom - 1);
        drawWaves(canvas, recorder, lane, peak, meanGain);
        drawStepCells(canvas, axis, labels.grid, lane);

        canvas.text(14, lane.waveTop + kWaveHeight / 2 - 14, ch == 0 ? "L" : "R", kText, 4);
        if (!labels.grid.rate.empty())
            canvas.text(14, lane.stripTop + 5, "step", kFaintText, 1);
        const std::string scale = format("%.2g", peak);
        canvas.text(kLeft - 6 - Canvas::textWidth(scale), lane.waveTop + 2, scale, kFaintText);
        canvas.text(kLeft - 6 - Canvas::textWidth("0"), (lane.waveTop + lane.waveBottom) / 2 - 3, "0", kFaintText);
        if (recorder.hasGain()) {
            canvas.text(kLeft + kPlotWidth + 6, lane.waveTop + 1, "1", kGain, 2);
            canvas.text(kLeft + kPlotWidth + 6, lane.waveBottom - 15, "0", kGain, 2);
        }
    }
    drawTimeAxis(canvas, axis, headerHeight + 2 * laneHeight + kLaneGap + 6);
    // The path is used only here, once the whole picture has been drawn.
    canvas.writePng(path);
}

} // namespace tessarel::render
