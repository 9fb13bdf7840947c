#pragma once
// Helpers for the renderer's tests: running the built executable, a
// scratch folder, and writing and reading small audio files.
#include <sndfile.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessarel::render::testing {

inline const char* pluginPath()
{
    return TESSAREL_PLUGIN_PATH;
}

struct RunResult {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs tessarel-render with `args`, standard input empty (a pipe at its end).
RunResult runRender(const std::vector<std::string>& args);

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    const std::string& folder() const { return folder_; }
    std::vector<std::string> entries() const; // names, sorted
    void writeText(const std::string& name, const std::string& text) const;

private:
    std::string folder_;
};

// tessarel-render running alongside the test, its standard input a pipe
// the test feeds (so that "/dev/stdin" is a stream, as for `<(command)`).
class RenderProcess {
public:
    explicit RenderProcess(const std::vector<std::string>& args);
    ~RenderProcess(); // ends and reaps it if still running
    RenderProcess(const RenderProcess&) = delete;
    RenderProcess& operator=(const RenderProcess&) = delete;

    // Writes to its standard input; false once it stopped reading.
    bool feed(const std::string& bytes);
    void closeInput();
    // Sends `signal` and waits until the process has taken it.
    void signal(int signal);
    // Waits for the end; the raw status of waitpid.
    int wait();
    std::string out() const;
    std::string err() const;

private:
    std::string errPath_;
    std::string outPath_;
    int input_ = -1;
    int pid_ = -1;
    int status_ = 0;
    std::unique_ptr<ScratchFolder> capture_;
};

// Runs tessarel-render with `input` as its standard input, through a pipe.
RunResult runRenderFed(const std::vector<std::string>& args, const std::string& input);

std::string readFile(const std::string& path);

struct Audio {
    SF_INFO info{};
    std::vector<double> samples; // interleaved
    double at(long frame, int channel) const
    {
        return samples[static_cast<size_t>(frame) * static_cast<size_t>(info.channels) + static_cast<size_t>(channel)];
    }
};

// Writes `frames` frames; `sample(frame, channel)` gives each value.
void writeAudio(const std::string& path, int format, int channels, int sampleRate, long frames,
                const std::function<double(long, int)>& sample);
Audio readAudio(const std::string& path);

bool fileExists(const std::string& path);
// Whether two ELF files are for the same processor (false when either is
// unreadable or not ELF).
bool sameProcessor(const std::string& a, const std::string& b);
std::vector<std::string> folderEntries(const std::string& folder); // names, sorted

} // namespace tessarel::render::testing
