// Renders a fixed set of sessions through a plug-in library (Tessarel.so or
// Tessarel.dll) and writes the raw output, so that the Linux and Windows
// builds can be compared bit for bit:
//   tessarel_render_host [--plugin PATH] OUTPUT.raw
//   tessarel_render_host --math OUTPUT.txt
//   tessarel_render_host --compare A.raw B.raw | --compare-math A.txt B.txt
// The input signals use integer arithmetic only, the host clock only + - * /,
// so that both platforms feed the plug-in identical numbers. --math writes
// the C library's answers for the functions the engine calls, one line per
// value in hexadecimal, to tell a library difference from an engine one.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_host.h"

namespace {

using tessarel::testing::TestHost;

struct Session {
    int32_t program;
    double tempo;
    float sampleRate;
    double ppqStart;
    // Parameter changes applied after the program is selected.
    std::vector<std::pair<int32_t, float>> changes;
    // Every n-th block the host has no time information (0: never).
    int timelessEvery;
    int frames; // total frames rendered
};

const Session sessions[] = {
    {0, 120.0, 44100.0f, 0.0, {}, 0, 88200},
    {7, 128.0, 48000.0f, 3.37, {{2, 0.7f}, {3, 0.5f}, {4, 0.3f}}, 0, 96000},
    {23, 97.3, 96000.0f, 17.25, {{3, 1.0f}, {6, 1.0f}, {0, 0.6f}, {4, 0.85f}}, 0, 144000},
    {41, 174.0, 44100.0f, 1.0, {{5, 0.0f}, {1, 0.75f}, {2, 0.35f}}, 5, 88200},
    {59, 140.0, 88200.0f, 255.9, {{3, 0.5f}, {6, 0.0f}, {2, 1.0f}, {0, 0.25f}}, 3, 132300},
};

const int32_t blockSizes[] = {512, 1, 37, 256, 1024, 100, 7, 333};

// White noise from a 32-bit linear congruential generator, with a slow
// square wave in the right channel: exact in float and double.
struct Signal {
    uint32_t state;
    uint32_t frame = 0;
    explicit Signal(uint32_t seed) : state(seed) {}
    void next(double& left, double& right)
    {
        state = state * 1664525u + 1013904223u;
        left = static_cast<double>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<double>(1 << 23);
        right = ((frame / 2000u) % 2u == 0u) ? 0.5 : -0.25;
        right += left * 0.125;
        ++frame;
    }
};

template <typename Sample>
bool renderSession(const std::string& plugin, const Session& session, std::FILE* out)
{
    TestHost host(plugin);
    if (!host.loaded())
        return false;
    host.timeInfo.tempo = session.tempo;
    host.timeInfo.ppqPos = session.ppqStart;
    host.resume(session.sampleRate, 1024);
    host.setProgram(session.program);
    for (const auto& [index, value] : session.changes)
        host.setParameter(index, value);

    Signal signal(0x5EED0000u + static_cast<uint32_t>(session.program));
    std::vector<Sample> inL(1024), inR(1024), outL(1024), outR(1024);
    std::vector<Sample> interleaved(2048);
    int done = 0;
    int block = 0;
    while (done < session.frames) {
        int32_t frames = blockSizes[block % (sizeof blockSizes / sizeof blockSizes[0])];
        if (frames > session.frames - done)
            frames = session.frames - done;
        for (int32_t i = 0; i < frames; ++i) {
            double l = 0.0, r = 0.0;
            signal.next(l, r);
            inL[i] = static_cast<Sample>(l);
            inR[i] = static_cast<Sample>(r);
        }
        host.answerTime = session.timelessEvery == 0 || block % session.timelessEvery != 0;
        Sample* inputs[2] = {inL.data(), inR.data()};
        Sample* outputs[2] = {outL.data(), outR.data()};
        if constexpr (sizeof(Sample) == sizeof(float))
            host.process(inputs, outputs, frames);
        else
            host.processDouble(inputs, outputs, frames);
        for (int32_t i = 0; i < frames; ++i) {
            interleaved[2 * i] = outL[i];
            interleaved[2 * i + 1] = outR[i];
        }
        if (std::fwrite(interleaved.data(), sizeof(Sample), 2 * static_cast<std::size_t>(frames), out) !=
            2 * static_cast<std::size_t>(frames))
            return false;
        // The host's song position moves on by the block's length.
        host.timeInfo.ppqPos += static_cast<double>(frames) / session.sampleRate * session.tempo / 60.0;
        done += frames;
        ++block;
    }
    return true;
}

int render(const std::string& plugin, const char* path)
{
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    bool ok = true;
    try {
        for (const Session& session : sessions) {
            ok = ok && renderSession<float>(plugin, session, out);
            ok = ok && renderSession<double>(plugin, session, out);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        ok = false;
    }
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "rendering through %s failed\n", plugin.c_str());
    return ok ? 0 : 1;
}

uint64_t bitsOf(double x)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The engine calls exp (gain smoothing, per sample rate) and fmod (clock).
int mathProbe(const char* path)
{
    // Binary mode: the same bytes (\n line ends) on every system.
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr)
        return 1;
    const double rates[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000};
    for (double sr : rates) {
        const double x = (1.0 / sr) * -628.318530717959;
        std::fprintf(out, "exp %016" PRIx64 " %016" PRIx64 "\n", bitsOf(x), bitsOf(std::exp(x)));
    }
    // The smoothing coefficient's argument for every whole sample rate a
    // host might choose.
    for (int sr = 8000; sr <= 192000; ++sr) {
        const double x = (1.0 / sr) * -628.318530717959;
        std::fprintf(out, "exp-rate %016" PRIx64 " %016" PRIx64 "\n", bitsOf(x), bitsOf(std::exp(x)));
    }
    // A sweep over the range those arguments lie in, and beyond.
    uint32_t state = 12345u;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1664525u + 1013904223u;
        const double x = -static_cast<double>(state) / 4294967296.0 * (i < 10000 ? 0.1 : 20.0);
        std::fprintf(out, "exp %016" PRIx64 " %016" PRIx64 "\n", bitsOf(x), bitsOf(std::exp(x)));
    }
    for (int i = 0; i < 2000; ++i) {
        state = state * 1664525u + 1013904223u;
        const double x = static_cast<double>(state) / 65536.0;
        const double m = 1.0 + static_cast<double>(i % 97) * 0.37;
        std::fprintf(out, "fmod %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n", bitsOf(x), bitsOf(m),
                     bitsOf(std::fmod(x, m)));
    }
    return std::fclose(out) == 0 ? 0 : 1;
}


std::vector<unsigned char> readFile(const char* path)
{
    std::vector<unsigned char> bytes;
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr)
        return bytes;
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(in);
    return bytes;
}

template <typename Sample>
void compareSamples(const unsigned char* a, const unsigned char* b, std::size_t count, const char* kind,
                    const char* sessionName, std::size_t& differing)
{
    double maxDifference = 0.0;
    std::size_t here = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Sample x, y;
        std::memcpy(&x, a + i * sizeof(Sample), sizeof x);
        std::memcpy(&y, b + i * sizeof(Sample), sizeof y);
        if (std::memcmp(&x, &y, sizeof x) != 0) {
            if (here == 0)
                first = i;
            ++here;
            const double d = std::fabs(static_cast<double>(x) - static_cast<double>(y));
            if (d > maxDifference)
                maxDifference = d;
        }
    }
    if (here != 0)
        std::printf("%s %s: %zu of %zu samples differ (first at frame %zu), largest difference %.3g\n", sessionName,
                    kind, here, count, first / 2, maxDifference);
    differing += here;
}

// Compares two renders session by session; 0 when they are identical.
int compareRenders(const char* pathA, const char* pathB)
{
    const std::vector<unsigned char> a = readFile(pathA), b = readFile(pathB);
    if (a.empty() || a.size() != b.size()) {
        std::printf("renders differ in size: %zu and %zu bytes\n", a.size(), b.size());
        return 1;
    }
    std::size_t offset = 0, differing = 0;
    for (const Session& session : sessions) {
        char name[32];
        std::snprintf(name, sizeof name, "program %d", session.program);
        const std::size_t count = 2 * static_cast<std::size_t>(session.frames);
        compareSamples<float>(a.data() + offset, b.data() + offset, count, "32-bit", name, differing);
        offset += count * sizeof(float);
        compareSamples<double>(a.data() + offset, b.data() + offset, count, "64-bit", name, differing);
        offset += count * sizeof(double);
    }
    if (differing == 0)
        std::printf("renders identical: %zu bytes\n", a.size());
    return differing == 0 ? 0 : 1;
}

// Compares two --math outputs: per function, how many answers differ and
// by how many units in the last place at most.
int compareMath(const char* pathA, const char* pathB)
{
    std::FILE* fa = std::fopen(pathA, "r");
    std::FILE* fb = std::fopen(pathB, "r");
    if (fa == nullptr || fb == nullptr)
        return 2;
    struct Tally {
        std::string function;
        long values = 0, differing = 0;
        uint64_t maxUlps = 0;
        std::string example;
    };
    std::vector<Tally> tallies;
    char la[256], lb[256];
    bool same = true;
    while (std::fgets(la, sizeof la, fa) != nullptr && std::fgets(lb, sizeof lb, fb) != nullptr) {
        la[std::strcspn(la, "\r\n")] = '\0';
        lb[std::strcspn(lb, "\r\n")] = '\0';
        char fn[16] = {};
        std::sscanf(la, "%15s", fn);
        Tally* tally = nullptr;
        for (Tally& t : tallies) {
            if (t.function == fn)
                tally = &t;
        }
        if (tally == nullptr) {
            tallies.emplace_back();
            tallies.back().function = fn;
            tally = &tallies.back();
        }
        ++tally->values;
        if (std::strcmp(la, lb) == 0)
            continue;
        same = false;
        ++tally->differing;
        // The result is the last field of the line.
        const char* ra = std::strrchr(la, ' ');
        const char* rb = std::strrchr(lb, ' ');
        const uint64_t x = std::strtoull(ra + 1, nullptr, 16), y = std::strtoull(rb + 1, nullptr, 16);
        const uint64_t ulps = x > y ? x - y : y - x;
        if (ulps > tally->maxUlps) {
            tally->maxUlps = ulps;
            tally->example = std::string(la) + " vs" + rb;
        }
    }
    std::fclose(fa);
    std::fclose(fb);
    for (const Tally& t : tallies) {
        if (t.differing == 0)
            std::printf("%s: all %ld answers identical\n", t.function.c_str(), t.values);
        else
            std::printf("%s: %ld of %ld answers differ, by at most %llu ulp (%s)\n", t.function.c_str(), t.differing,
                        t.values, static_cast<unsigned long long>(t.maxUlps), t.example.c_str());
    }
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string plugin = TestHost::defaultPluginPath();
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--plugin") == 0) {
        plugin = argv[arg + 1];
        arg += 2;
    }
    if (arg + 1 < argc && std::strcmp(argv[arg], "--math") == 0)
        return mathProbe(argv[arg + 1]);
    if (arg + 2 < argc && std::strcmp(argv[arg], "--compare") == 0)
        return compareRenders(argv[arg + 1], argv[arg + 2]);
    if (arg + 2 < argc && std::strcmp(argv[arg], "--compare-math") == 0)
        return compareMath(argv[arg + 1], argv[arg + 2]);
    if (arg + 1 != argc) {
        std::fprintf(stderr,
                     "usage: %s [--plugin PATH] OUTPUT.raw | --math OUTPUT.txt | --compare A.raw B.raw |"
                     " --compare-math A.txt B.txt\n",
                     argv[0]);
        return 2;
    }
    return render(plugin, argv[arg]);
}
