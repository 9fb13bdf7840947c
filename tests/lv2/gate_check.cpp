// For the real-host suite: reads a recording of (input, output left,
// output right) and checks that the output was gated: in windows of one
// step, some steps closed (output far below the input) and some open.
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
    if (file == nullptr || info.channels != 3 || step <= 0) {
        std::fprintf(stderr, "lv2_gate_check: %s is not a 3-channel recording\n", argv[1]);
        return 1;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * 3);
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);

    int windows = 0, closed = 0, open = 0, withInput = 0;
    for (sf_count_t start = 0; start + step <= got; start += step) {
        double in = 0.0, out = 0.0;
        for (sf_count_t i = start; i < start + step; ++i) {
            const float* frame = &frames[static_cast<size_t>(i) * 3];
            if (!std::isfinite(frame[1]) || !std::isfinite(frame[2])) {
                std::fprintf(stderr, "lv2_gate_check: a non-finite sample at frame %ld\n", static_cast<long>(i));
                return 1;
            }
            in += static_cast<double>(frame[0]) * frame[0];
            out += 0.5 * (static_cast<double>(frame[1]) * frame[1] + static_cast<double>(frame[2]) * frame[2]);
        }
        ++windows;
        if (in < 1e-6 * static_cast<double>(step))
            continue; // no input here
        ++withInput;
        if (out < 0.01 * in)
            ++closed;
        else if (out > 0.25 * in)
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
