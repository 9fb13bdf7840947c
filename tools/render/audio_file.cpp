/*
 * Reads and writes audio through libsndfile, presenting left and right as separate buffers while
 * the files hold interleaved frames. The reader accepts one or two channels and always delivers
 * two; the writer always stores stereo. The output format is chosen from the file name, the wanted
 * depth and the source's sample type before a writer is made. A writer works on a pending file,
 * which commit() makes final and discard() drops. Float and double calls share one template each,
 * with a scratch buffer per sample type.
 */
#include "tools/render/audio_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "tools/render/path_names.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

constexpr const char* kReadableFormats = "WAV, AIFF, FLAC or Ogg";

std::string systemError(int error)
{
    return std::strerror(error);
}

struct SubtypeName {
    int subtype;
    const char* name;
};
constexpr SubtypeName kSubtypeNames[] = {
    {SF_FORMAT_PCM_S8, "8-bit"},   {SF_FORMAT_PCM_U8, "8-bit"},    {SF_FORMAT_PCM_16, "16-bit"},
    {SF_FORMAT_PCM_24, "24-bit"},  {SF_FORMAT_PCM_32, "32-bit"},   {SF_FORMAT_FLOAT, "32-bit float"},
    {SF_FORMAT_DOUBLE, "64-bit float"}, {SF_FORMAT_VORBIS, "Vorbis"}, {SF_FORMAT_OPUS, "Opus"},
    {SF_FORMAT_MPEG_LAYER_III, "MP3"},
};

// Types outside the table still get a word that fits into a sentence, so callers need not check
// for null.
const char* subtypeName(int subtype)
{
    for (const SubtypeName& s : kSubtypeNames) {
        if (s.subtype == subtype)
            return s.name;
    }
    return "encoded";
}

// True for uncompressed integer and floating-point samples, the types whose depth can be carried
// over to another container.
bool isPlainSamples(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return true;
    default:
        return false;
    }
}

// Asks libsndfile for the container's name; this query needs no open file, hence the null handle.
// The mask removes the sample type, which subtypeName() describes separately.
std::string majorName(int format)
{
    SF_FORMAT_INFO info{};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr)
        return info.name;
    return "audio";
}

// Asks whether libsndfile accepts a pair of container and sample type. Two channels match what the
// writer stores; the rate is a common one, not that of the actual source.
bool formatWorks(int format)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    return sf_format_check(&info) != 0;
}

} // namespace

std::string formatDescription(int format)
{
    return majorName(format) + ", " + subtypeName(format & SF_FORMAT_SUBMASK);
}

// Returns the lower-case ending without its dot: "a.b.WAV" gives "wav". A name without a dot, a
// hidden file such as ".wav" and a name ending in a dot give an empty text. Folders are cut off
// first, so the dot in "v1.2/take" does not count.
std::string extensionOf(const std::string& path)
{
    const std::string base = baseNameOf(path);
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return "";
    std::string ext = base.substr(dot + 1);
    // tolower() is undefined for negative values, so bytes above 127 must arrive as unsigned char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The checks run from the plainest cause to the most special, so a missing file, a folder or a
// lack of permission gets its own message before libsndfile tries to parse anything.
AudioFileReader::AudioFileReader(const std::string& path) : path_(path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw RenderError("cannot read " + path + ": " + systemError(errno) + "; check the input file name");
    if (S_ISDIR(st.st_mode))
        throw RenderError(path + " is a folder, not an audio file; give a " + kReadableFormats + " file as IN");
    if (access(path.c_str(), R_OK) != 0)
        throw RenderError("cannot read " + path + ": " + systemError(errno) + "; check the file's permissions");
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (file_ == nullptr)
        throw RenderError("cannot read " + path + " as audio (" + sf_strerror(nullptr) + "); give a " +
                          kReadableFormats + " file as IN");
    // A constructor that throws never reaches its destructor, so the file is closed by hand here
    // and in the next check. The channel count is saved first for the message.
    if (info_.channels < 1 || info_.channels > 2) {
        const int channels = info_.channels;
        sf_close(file_);
        file_ = nullptr;
        throw RenderError(path + " has " + std::to_string(channels) +
                          " channels; tessarel-render takes mono or stereo files, so mix it down first");
    }
    if (info_.samplerate <= 0) {
        sf_close(file_);
        file_ = nullptr;
        throw RenderError(path + " gives no sample rate; the file looks damaged, so re-export it");
    }
    // A pipe cannot seek, and SF_COUNT_MAX is libsndfile's mark for a length it does not know. In
    // both cases the frame count must not be relied on.
    lengthKnown_ = info_.seekable != 0 && info_.frames >= 0 && info_.frames != SF_COUNT_MAX;
}

AudioFileReader::~AudioFileReader()
{
    if (file_ != nullptr)
        sf_close(file_);
}

// With an unknown length the duration comes from the frames read so far. It is missing before the
// first read and complete only after the last.
std::string AudioFileReader::description() const
{
    std::string text = baseNameOf(path_) + ": " + majorName(info_.format) + ", " + subtypeName(sampleSubtype()) +
                       ", " + std::to_string(info_.samplerate) + " Hz, " + (info_.channels == 1 ? "mono" : "stereo");
    const int64_t frames = lengthKnown_ ? info_.frames : framesRead_;
    if (lengthKnown_ || framesRead_ > 0)
        text += ", " + durationText(frames, info_.samplerate);
    return text;
}

// Reads up to the given number of frames and splits them into left and right. Returns the number
// delivered, which may be smaller, and 0 at the end of the input.
template <typename Sample>
int AudioFileReader::readFrames(Sample* left, Sample* right, int frames)
{
    // The two scratch vectors have different types, so the choice is made at compile time and
    // returned by reference. The buffer grows when needed and is kept between calls.
    std::vector<Sample>& scratch = [this]() -> std::vector<Sample>& {
        if constexpr (std::is_same_v<Sample, float>)
            return floatScratch_;
        else
            return doubleScratch_;
    }();
    const size_t needed = static_cast<size_t>(frames) * static_cast<size_t>(info_.channels);
    if (scratch.size() < needed)
        scratch.resize(needed);
    sf_count_t got = 0;
    if constexpr (std::is_same_v<Sample, float>)
        got = sf_readf_float(file_, scratch.data(), frames);
    else
        got = sf_readf_double(file_, scratch.data(), frames);
    // Zero frames are the normal end unless libsndfile also reports an error, so the two cases are
    // told apart here.
    if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR))
        throw RenderError("cannot read " + path_ + " (" + sf_strerror(file_) + "); the file looks damaged");
    const int n = static_cast<int>(got);
    framesRead_ += n;
    // A mono sample goes to both sides. In stereo, frame 3 has its left sample at index 6 and its
    // right at 7.
    if (info_.channels == 1) {
        for (int i = 0; i < n; ++i)
            left[i] = right[i] = scratch[static_cast<size_t>(i)];
    } else {
        for (int i = 0; i < n; ++i) {
            left[i] = scratch[2 * static_cast<size_t>(i)];
            right[i] = scratch[2 * static_cast<size_t>(i) + 1];
        }
    }
    return n;
}

int AudioFileReader::read(float* left, float* right, int frames)
{
    return readFrames(left, right, frames);
}

int AudioFileReader::read(double* left, double* right, int frames)
{
    return readFrames(left, right, frames);
}

// The ending picks the container, then the first workable sample type is taken. Keeping the depth
// of a 32-bit float source for "mix.flac" tries float, which FLAC refuses, and settles on 24-bit.
// Unknown endings and impossible depths are usage errors, raised before anything is written.
int outputFormatFor(const std::string& path, SampleDepth depth, int sourceSubtype)
{
    struct Container {
        int major;
        int fixedSubtype; // 0: the samples' own
    };
    static const std::map<std::string, Container> containers = {
        {"wav", {SF_FORMAT_WAV, 0}},     {"wave", {SF_FORMAT_WAV, 0}},   {"aif", {SF_FORMAT_AIFF, 0}},
        {"aiff", {SF_FORMAT_AIFF, 0}},   {"aifc", {SF_FORMAT_AIFF, 0}},  {"flac", {SF_FORMAT_FLAC, 0}},
        {"ogg", {SF_FORMAT_OGG, SF_FORMAT_VORBIS}}, {"oga", {SF_FORMAT_OGG, SF_FORMAT_VORBIS}},
        {"opus", {SF_FORMAT_OGG, SF_FORMAT_OPUS}},  {"caf", {SF_FORMAT_CAF, 0}}, {"w64", {SF_FORMAT_W64, 0}},
        {"mp3", {SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III}},
    };
    const std::string ext = extensionOf(path);
    const auto it = containers.find(ext);
    if (it == containers.end())
        throw UsageError("cannot tell the output format from '" + path +
                         "'; end OUT with .wav, .aiff, .flac or .ogg");
    const Container c = it->second;
    // These containers come with a codec of their own, so an explicit depth is refused rather than
    // silently ignored.
    if (c.fixedSubtype != 0) {
        if (depth != SampleDepth::Keep)
            throw UsageError("." + ext + " files are compressed and have no bit depth; drop --bits or write .wav, "
                             ".aiff or .flac");
        return c.major | c.fixedSubtype;
    }

    std::vector<int> candidates;
    switch (depth) {
    // Containers differ in whether they store 8-bit samples signed or unsigned, so both forms are
    // tried.
    case SampleDepth::Pcm8: candidates = {SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8}; break;
    case SampleDepth::Pcm16: candidates = {SF_FORMAT_PCM_16}; break;
    case SampleDepth::Pcm24: candidates = {SF_FORMAT_PCM_24}; break;
    case SampleDepth::Pcm32: candidates = {SF_FORMAT_PCM_32}; break;
    case SampleDepth::Float32: candidates = {SF_FORMAT_FLOAT}; break;
    case SampleDepth::Float64: candidates = {SF_FORMAT_DOUBLE}; break;
    case SampleDepth::Keep:
        // The input's own depth where the container holds it; otherwise the
        // nearest it does (FLAC tops out at 24 bits, encoded input has none).
        if (isPlainSamples(sourceSubtype)) {
            candidates.push_back(sourceSubtype);
            // The other signedness keeps the depth at 8 bits; without it an unsigned 8-bit WAV
            // would become a 24-bit AIFF.
            if (sourceSubtype == SF_FORMAT_PCM_U8)
                candidates.push_back(SF_FORMAT_PCM_S8);
            if (sourceSubtype == SF_FORMAT_PCM_S8)
                candidates.push_back(SF_FORMAT_PCM_U8);
        }
        candidates.push_back(SF_FORMAT_PCM_24);
        candidates.push_back(SF_FORMAT_PCM_16);
        break;
    }
    for (int subtype : candidates) {
        if (formatWorks(c.major | subtype))
            return c.major | subtype;
    }
    // Each depth above adds at least one candidate, so front() is valid; it names the type that
    // was asked for or kept.
    throw UsageError(majorName(c.major) + " files cannot hold " + subtypeName(candidates.front()) +
                     " samples; choose another --bits (FLAC takes 8, 16 or 24)");
}

AudioFileWriter::AudioFileWriter(const std::string& path, int format, double sampleRate, int64_t maxFrames)
    : path_(path), file_(path, "OUT"), format_(format), sampleRate_(sampleRate), maxFrames_(maxFrames)
{
    SF_INFO info{};
    // Rounds to the nearest whole rate, since a plain cast would turn 44099.9 into 44099.
    info.samplerate = static_cast<int>(sampleRate + 0.5);
    info.channels = 2;
    info.format = format;
    // SF_FALSE leaves the descriptor with file_ when libsndfile closes. commit() still reads from
    // it after that, so libsndfile must not close it.
    sndfile_ = sf_open_fd(file_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (sndfile_ == nullptr)
        throw RenderError("cannot write " + path + " (" + sf_strerror(nullptr) + "); try another output format");
    // Integer formats clip instead of wrapping round on overs.
    sf_command(sndfile_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // An RF64 file that stays small enough is finished as plain WAV.
    if ((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64)
        sf_command(sndfile_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
}

// Reached without a commit(), as when an exception leaves the render, this drops the unfinished
// output.
AudioFileWriter::~AudioFileWriter()
{
    discard();
}

template <typename Sample>
void AudioFileWriter::writeFrames(const Sample* left, const Sample* right, int frames)
{
    std::vector<Sample>& scratch = [this]() -> std::vector<Sample>& {
        if constexpr (std::is_same_v<Sample, float>)
            return floatScratch_;
        else
            return doubleScratch_;
    }();
    // Comparing with the room left avoids a sum that could overflow. With a limit of 1000 and 900
    // frames written, a block of 128 exceeds the remaining 100 and is refused before any of it is
    // stored.
    if (maxFrames_ != kUnlimitedFrames && frames > maxFrames_ - frames_)
        throw RenderError("cannot write " + path_ + ": the render has grown past the " +
                          durationText(maxFrames_, sampleRate_) + " that " + majorName(format_) +
                          " files can hold; write .w64 or .caf instead");
    if (scratch.size() < 2 * static_cast<size_t>(frames))
        scratch.resize(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        scratch[2 * static_cast<size_t>(i)] = left[i];
        scratch[2 * static_cast<size_t>(i) + 1] = right[i];
    }
    sf_count_t written = 0;
    if constexpr (std::is_same_v<Sample, float>)
        written = sf_writef_float(sndfile_, scratch.data(), frames);
    else
        written = sf_writef_double(sndfile_, scratch.data(), frames);
    // libsndfile reports a failed write as a short count, so anything but the full block ends the
    // render.
    if (written != frames)
        throw RenderError("cannot write " + path_ + " (" + sf_strerror(sndfile_) + "); check the free disk space");
    frames_ += frames;
}

void AudioFileWriter::write(const float* left, const float* right, int frames)
{
    writeFrames(left, right, frames);
}

void AudioFileWriter::write(const double* left, const double* right, int frames)
{
    writeFrames(left, right, frames);
}

// Finishes the audio data first and only then makes the pending file final. A second call, or one
// after discard(), finds no open handle and does nothing.
void AudioFileWriter::commit()
{
    if (sndfile_ == nullptr)
        return;
    sf_write_sync(sndfile_);
    // Closing writes the final header and can still fail, so its result is checked. The handle is
    // cleared at once, or discard() would close it a second time.
    const int closed = sf_close(sndfile_);
    sndfile_ = nullptr;
    if (closed != 0) {
        discard();
        throw RenderError("cannot finish " + path_ + " (" + sf_error_number(closed) +
                          "); check the free disk space");
    }
    // Whether the RF64 file was turned into plain WAV shows only after closing, in its first four
    // bytes: "RIFF" instead of "RF64". The stored format then follows, so that the report names
    // what is really on disk.
    if ((format_ & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) {
        char magic[4] = {};
        if (pread(file_.descriptor(), magic, sizeof magic, 0) == 4 && std::memcmp(magic, "RIFF", 4) == 0)
            format_ = SF_FORMAT_WAVEX | (format_ & SF_FORMAT_SUBMASK); // libsndfile's RF64 fmt chunk
    }
    file_.commit();
}

// The handle is closed before the pending file is dropped, because closing may still write through
// the descriptor that file_ owns. Clearing it makes repeated calls skip that step.
void AudioFileWriter::discard()
{
    if (sndfile_ != nullptr) {
        sf_close(sndfile_);
        sndfile_ = nullptr;
    }
    file_.discard();
}

} // namespace tessarel::render
