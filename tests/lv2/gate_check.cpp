// For the real-host suite: reads a recording of (input, output left,
// output right), or of (output left, output right) of a steady input, and
// checks that the output was gated: in windows of one step, some steps
// closed (output far below the input) and some open. Without the input, the
// loudest window stands for it.
// Usage: lv2_gate_check FILE.wav STEP_FRAMES
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sndfile.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE.wav STEP_FRAMES\n", argv[0]);
        return 2;
    }
    const long step = std::atol(argv[2]);
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == nullptr || (info.channels != 3 && info.channels != 2) || step <= 0) {
        std::fprintf(stderr, "lv2_gate_check: %s is not a recording of 2 or 3 channels\n", argv[1]);
        return 1;
    }
    const int channels = info.channels;
    std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(channels));
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);

    // Energy per window of the input (or 0 without one) and of the output.
    std::vector<double> inputs, outputs;
    for (sf_count_t start = 0; start + step <= got; start += step) {
        double in = 0.0, out = 0.0;
        for (sf_count_t i = start; i < start + step; ++i) {
            const float* frame = &frames[static_cast<size_t>(i) * static_cast<size_t>(channels)];
            const float* output = channels == 3 ? frame + 1 : frame;
            if (!std::isfinite(output[0]) || !std::isfinite(output[1])) {
                std::fprintf(stderr, "lv2_gate_check: a non-finite sample at frame %ld\n", static_cast<long>(i));
                return 1;
            }
            if (channels == 3)
                in += static_cast<double>(frame[0]) * frame[0];
            out += 0.5 * (static_cast<double>(output[0]) * output[0] + static_cast<double>(output[1]) * output[1]);
        }
        inputs.push_back(in);
        outputs.push_back(out);
    }
    if (channels == 2) {
        double loudest = 0.0;
        for (double out : outputs)
            loudest = out > loudest ? out : loudest;
        inputs.assign(outputs.size(), loudest);
    }

    int windows = 0, closed = 0, open = 0, withInput = 0;
    for (size_t w = 0; w < outputs.size(); ++w) {
        ++windows;
        if (inputs[w] < 1e-6 * static_cast<double>(step))
            continue; // no input here
        ++withInput;
        if (outputs[w] < 0.01 * inputs[w])
            ++closed;
        else if (outputs[w] > 0.25 * inputs[w])
            ++open;
    }
    std::printf("lv2_gate_check: %d steps, %d with input: %d closed, %d open\n", windows, withInput, closed, open);
    // A pattern of half open, half closed steps; anything near that passes.
    if (withInput < 8 || closed < withInput / 5 || open < withInput / 5) {
        std::fprintf(stderr, "lv2_gate_check: the output is not gated as the preset asks\n");
        return 1;
    }
    return 0;
}
