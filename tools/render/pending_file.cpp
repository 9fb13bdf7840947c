/*
 * Writes a file under a hidden name in its destination's own folder, then renames it over the
 * destination in one step. The constructor follows links, checks the destination and creates the
 * temporary file; the caller writes through the descriptor and calls commit, and destruction
 * without a commit removes the file. A non-empty temporary_ means the file is still pending, fd_
 * is open or -1, and slot_ is its entry in the interrupt handler's list. Interrupts are held while
 * a file is created and registered, and again while it is renamed and unregistered.
 */
#include "tools/render/pending_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "tools/render/interrupt.h"
#include "tools/render/path_names.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

constexpr int kMaxLinkHops = 40; // the kernel's own limit
constexpr const char* kPartialSuffix = ".partial-XXXXXX";

std::string systemError(int error)
{
    return std::strerror(error);
}

// The name a message gives a destination reached through a link.
std::string shownName(const std::string& path, const std::string& destination)
{
    return destination == path ? path : path + " (a link to " + destination + ")";
}

// pathconf returns -1 both on an error and when there is no fixed limit; NAME_MAX stands in for
// either case.
size_t nameMaxOf(const std::string& folder)
{
    const long n = pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : NAME_MAX;
}

// The last component's symbolic links, followed to what they name (which
// need not exist yet: a dangling link gets its target created).
std::string followLinks(const std::string& path)
{
    std::string current = path;
    // The bound is inclusive: forty links may be followed, and the look after the fortieth must
    // find something that is not a link.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current; // the checks that follow say what is wrong, if anything
        char target[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), target, sizeof target);
        // readlink cuts a long target short without an error and adds no terminating null. A
        // completely filled buffer therefore counts as too long, and the string below takes its
        // length from n.
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) {
            const int error = n < 0 ? errno : ENAMETOOLONG;
            throw RenderError("cannot write " + path + ": the link " + current + " cannot be followed (" +
                              systemError(error) + "); point it at a file or choose another name");
        }
        const std::string to(target, static_cast<size_t>(n));
        // A relative target counts from the folder that holds the link, not from the working
        // directory: "a/b/link" pointing to "c.wav" becomes "a/b/c.wav".
        current = to.front() == '/' ? to : folderPrefixOf(current) + to;
    }
    throw RenderError("cannot write " + path + ": its symbolic links lead round in a circle; point it at a file or "
                      "choose another name");
}

const char* kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// Why the temporary file could not be made or moved into place, with what
// to do about it.
std::string writeFailure(const std::string& shown, const std::string& folder, int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "cannot write " + shown + ": " + systemError(error) + "; free some disk space first";
    case EROFS:
        return "cannot write into " + folder + ": " + systemError(error) + "; choose a folder on a writable disk";
    case ENAMETOOLONG:
        return "cannot write " + shown + ": " + systemError(error) + "; choose a shorter name or folder";
    default:
        return "cannot write into " + folder + ": " + systemError(error) + "; choose a folder you can write to";
    }
}

} // namespace

// The suffix takes 15 bytes and the leading dot one, so a limit of 255 leaves 239 bytes of the
// base name.
std::string temporaryNameFor(const std::string& baseName, size_t nameMax)
{
    const size_t fixed = 1 + std::strlen(kPartialSuffix); // the dot in front and the suffix
    size_t keep = std::min(baseName.size(), nameMax > fixed ? nameMax - fixed : 0);
    // Looks at the first byte that would be dropped. If it has the form 10xxxxxx it continues a
    // character, so the cut moves back: a two-byte letter cut after its first byte is dropped
    // whole. A name kept in full needs no such test.
    while (keep > 0 && keep < baseName.size() && (static_cast<unsigned char>(baseName[keep]) & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 character
    if (keep == 0)
        return kPartialSuffix; // still hidden
    std::string name = ".";
    name.append(baseName, 0, keep);
    name.append(kPartialSuffix);
    return name;
}

// The checks run from the outside in: the folder, the lengths, an existing file, then the folder's
// permissions. The first obstacle found sets the message. errno is copied before each message is
// built, because building strings may change it.
std::string outputDestination(const std::string& path, const std::string& role)
{
    const std::string destination = followLinks(path);
    const std::string shown = shownName(path, destination);
    const std::string folder = folderOf(destination);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw RenderError("cannot write " + shown + ": the folder " + folder + " does not exist; create it first");
        throw RenderError("cannot write " + shown + ": the folder " + folder + " cannot be reached (" +
                          systemError(error) + "); choose a folder you can write to");
    }
    if (!S_ISDIR(st.st_mode))
        throw RenderError("cannot write " + shown + ": " + folder + " is a file, not a folder; give " + role +
                          " a path in a folder");
    const std::string name = baseNameOf(destination);
    const size_t nameMax = nameMaxOf(folder);
    if (name.size() > nameMax)
        throw RenderError("cannot write " + shown + ": its name is " + std::to_string(name.size()) +
                          " bytes long and its folder takes names of at most " + std::to_string(nameMax) +
                          " bytes; choose a shorter name");
    if (destination.size() >= PATH_MAX)
        throw RenderError("cannot write " + shown + ": the path is " + std::to_string(destination.size()) +
                          " bytes long and the system takes at most " + std::to_string(PATH_MAX - 1) +
                          "; choose a shorter path");
    if (stat(destination.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw RenderError("cannot write " + shown + ": it is a folder; give a file name as " + role);
        if (!S_ISREG(st.st_mode))
            throw RenderError("cannot write " + shown + ": it is " + kindOf(st.st_mode) +
                              ", not a file; give a file name as " + role);
        // The owner's write bit, not access(): root may write anything, but
        // a file its owner made read-only is meant to stay as it is.
        if ((st.st_mode & S_IWUSR) == 0)
            throw RenderError("cannot write " + shown + ": it is read-only; make it writable (chmod u+w) or "
                              "choose another name");
        // AT_EACCESS tests the effective user and group, the ones that count when a file is
        // opened, rather than the real ones that access() uses.
        if (faccessat(AT_FDCWD, destination.c_str(), W_OK, AT_EACCESS) != 0) {
            const int error = errno;
            throw RenderError("cannot write " + shown + ": " + systemError(error) +
                              "; choose another name or a file you may change");
        }
    } else if (const int error = errno; error != ENOENT) {
        throw RenderError("cannot write " + shown + ": " + systemError(error) + "; choose another name");
    }
    // Needed even when the existing file is writable, because the temporary file is created in
    // this folder and renamed there, which changes the folder itself.
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        const int error = errno;
        throw RenderError(writeFailure(shown, folder, error));
    }
    return destination;
}

PendingFile::PendingFile(const std::string& path, const std::string& role)
    : path_(path), destination_(outputDestination(path, role))
{
    const std::string shown = shownName(path, destination_);
    const std::string folder = folderOf(destination_);
    const std::string prefix = folderPrefixOf(destination_);
    // The whole temporary path must fit as well as its name.
    size_t nameMax = nameMaxOf(folder);
    // PATH_MAX includes the terminating null. Where it is 4096, a prefix of 4000 bytes leaves 95
    // for the name.
    if (prefix.size() < PATH_MAX - 1)
        nameMax = std::min(nameMax, static_cast<size_t>(PATH_MAX - 1) - prefix.size());
    struct stat replaced {};
    // Looked up before the temporary file exists, for the permissions copied at the end of the
    // constructor.
    const bool replaces = stat(destination_.c_str(), &replaced) == 0;

    // No signal between creating the file and registering it for removal.
    InterruptsHeld held;
    std::string pattern = prefix + temporaryNameFor(baseNameOf(destination_), nameMax);
    // mkstemp replaces the X characters in place, so it needs a writable, null-terminated buffer;
    // the final name is read back from it.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0 && errno == ENAMETOOLONG) { // a file system that takes less than it says
        // An empty base name gives the shortest name there is, the bare suffix.
        pattern = prefix + temporaryNameFor("", 0);
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = mkstemp(name.data());
    }
    if (fd < 0) {
        const int error = errno;
        throw RenderError(writeFailure(shown, folder, error));
    }
    fd_ = fd;
    temporary_ = name.data();
    slot_ = registerTemporaryFile(temporary_.c_str());
    // mkstemp makes the file private; the result should have the
    // permissions of the file it replaces, or those of any new file.
    mode_t mode = replaced.st_mode & 0777;
    if (!replaces) {
        // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd_, mode);
}

PendingFile::~PendingFile()
{
    discard();
}

// fd_ becomes -1 so that commit and discard do not close a number which now belongs to the caller
// and might already have been reused for another file.
int PendingFile::releaseDescriptor()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void PendingFile::commit()
{
    if (temporary_.empty())
        return;
    // Closing comes before the rename because some write errors are only reported by close; the
    // old file must still be in place when that happens.
    if (fd_ >= 0) {
        const int closed = close(fd_);
        fd_ = -1;
        if (closed != 0) {
            const int error = errno;
            discard();
            throw RenderError("cannot finish " + path_ + ": " + systemError(error) + "; check the free disk space");
        }
    }
    // An interrupt between the rename and forgetTemporaryFile would leave the handler with a name
    // that is no longer there.
    InterruptsHeld held;
    if (rename(temporary_.c_str(), destination_.c_str()) != 0) {
        // Saved first, since discard makes system calls that may overwrite errno.
        const int error = errno;
        discard();
        throw RenderError(writeFailure(shownName(path_, destination_), folderOf(destination_), error));
    }
    forgetTemporaryFile(slot_);
    slot_ = -1;
    temporary_.clear();
}

// Also runs from the destructor after a commit, when fd_ is -1 and temporary_ is empty. Nothing on
// disk is touched then, but forgetTemporaryFile is still called, with -1.
void PendingFile::discard()
{
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    // The list entry goes after the unlink, so an interrupt before the removal still finds the
    // file registered.
    forgetTemporaryFile(slot_);
    slot_ = -1;
}

} // namespace tessarel::render
