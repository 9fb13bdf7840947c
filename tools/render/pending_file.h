#pragma once
// Every file the renderer writes (the audio, the picture, preset files) is
// written to a hidden temporary file beside its destination and renamed
// into place only when it is complete: a failed or interrupted run leaves
// nothing behind, and an existing file stays as it was until then.
//
// The destination must be something a file may replace. A symbolic link is
// followed: the file is written where the link points and the link stays.
// An existing destination must be a regular file that its owner has not
// made read-only (as root too) and that this user may write; folders,
// named pipes, devices and sockets are refused.
#include <string>

namespace tessarel::render {

// Where a file written to `path` ends up: `path`, or the file its symbolic
// links lead to. Throws RenderError, saying why and what to do, when a file
// cannot be written there. `role` names the file in the advice ("OUT",
// "--plot", ...). Creates nothing.
std::string outputDestination(const std::string& path, const std::string& role);

class PendingFile {
public:
    // Checks the destination as above and creates the temporary file
    // (with the permissions of the file it replaces, or the usual ones for
    // a new file). Throws RenderError.
    PendingFile(const std::string& path, const std::string& role);
    ~PendingFile(); // discards the temporary file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The open temporary file. It is closed by commit or discard unless
    // released, in which case the caller closes it before commit.
    int descriptor() const { return fd_; }
    int releaseDescriptor();
    const std::string& temporaryPath() const { return temporary_; }
    const std::string& destination() const { return destination_; }

    // Moves the finished file onto its destination. Throws RenderError
    // (and discards) when that fails.
    void commit();
    // Closes and removes the temporary file; harmless when already done.
    void discard();

private:
    std::string path_;
    std::string destination_;
    std::string temporary_;
    int fd_ = -1;
    int slot_ = -1; // in the interrupt handler's list
};

// The hidden temporary name for `baseName` (".NAME.partial-XXXXXX", the
// X for mkstemp), shortened where needed so that it is never longer than
// `nameMax` bytes; cut on a UTF-8 character boundary.
std::string temporaryNameFor(const std::string& baseName, size_t nameMax);

} // namespace tessarel::render
