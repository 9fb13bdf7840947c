#pragma once
// Audio files through libsndfile: a streaming reader (mono fed to both
// channels) and a streaming writer that writes to a temporary file beside
// the target and renames it into place only when everything succeeded.
#include <sndfile.h>

#include <string>
#include <vector>

#include "tools/render/audio_source.h"
#include "tools/render/options.h"
#include "tools/render/output_length.h"
#include "tools/render/pending_file.h"

namespace tessarel::render {

class AudioFileReader final : public AudioSource {
public:
    // Throws RenderError when the file is missing, unreadable, of a format
    // libsndfile does not read, or has more than two channels.
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    double sampleRate() const override { return info_.samplerate; }
    // -1 for a stream (a pipe): its header's length is only a placeholder.
    int64_t totalFrames() const override { return lengthKnown_ ? info_.frames : -1; }
    int read(float* left, float* right, int frames) override;
    int read(double* left, double* right, int frames) override;
    int sampleSubtype() const override { return info_.format & SF_FORMAT_SUBMASK; }
    // With the length of a stream as far as it has been read.
    std::string description() const override;
    int channels() const { return info_.channels; }

private:
    template <typename Sample>
    int readFrames(Sample* left, Sample* right, int frames);

    std::string path_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    bool lengthKnown_ = false;
    int64_t framesRead_ = 0;
    std::vector<float> floatScratch_;
    std::vector<double> doubleScratch_;
};

// The libsndfile format (major | subtype) for writing `path`, from its
// extension, the wanted depth and the source's own subtype (0: none).
// Throws RenderError for an unknown extension or an impossible depth.
int outputFormatFor(const std::string& path, SampleDepth depth, int sourceSubtype);

class AudioFileWriter final : public AudioSink {
public:
    // Opens a temporary file for `path` as PendingFile does; throws
    // RenderError on failure. More than `maxFrames` frames (see
    // maxFramesOf; kUnlimitedFrames for any number) are refused with a
    // RenderError rather than written under a header that cannot count them.
    AudioFileWriter(const std::string& path, int format, double sampleRate, int64_t maxFrames);
    ~AudioFileWriter() override; // removes the temporary file unless committed
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    void write(const float* left, const float* right, int frames) override;
    void write(const double* left, const double* right, int frames) override;
    // Closes the file and renames it to the target path.
    void commit();
    // Closes and removes the temporary file (also done by the destructor).
    void discard();
    // What the file holds after commit: WAV (in its extensible form) for an
    // RF64 that stayed small.
    int writtenFormat() const { return format_; }

private:
    template <typename Sample>
    void writeFrames(const Sample* left, const Sample* right, int frames);

    std::string path_;
    PendingFile file_;
    SNDFILE* sndfile_ = nullptr;
    int format_;
    double sampleRate_;
    int64_t maxFrames_;
    int64_t frames_ = 0;
    std::vector<float> floatScratch_;
    std::vector<double> doubleScratch_;
};

// "WAV (Microsoft), 24-bit" and the like, for messages.
std::string formatDescription(int format);

// Lower-case extension of a path without the dot ("" when none).
std::string extensionOf(const std::string& path);

} // namespace tessarel::render
