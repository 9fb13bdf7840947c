/*
 * Converts VST program and bank files to and from memory, and reads and writes whole files.
 * Parsing walks a big-endian reader through the bytes in file order: a shared header check first,
 * then either an opaque chunk or parameter lists, whose counts must match the target plug-in.
 * Writing mirrors that layout with a growing buffer whose size field is patched last. Damaged or
 * mismatched input ends in a RenderError that names the file and suggests a remedy.
 */
#include "tools/render/fx_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "plugin/vst/aeffect.h"
#include "tools/render/pending_file.h"
#include "tools/render/plugin_host.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

constexpr int32_t kChunkMagic = fourCharCode("CcnK");
constexpr int32_t kRegularProgram = fourCharCode("FxCk");
constexpr int32_t kOpaqueProgram = fourCharCode("FPCh");
constexpr int32_t kRegularBank = fourCharCode("FxBk");
constexpr int32_t kOpaqueBank = fourCharCode("FBCh");
// Seven 4-byte fields: magic, byteSize, kind, version, plug-in id, plug-in version and count.
constexpr size_t kHeaderSize = 28;      // magic .. count
constexpr size_t kProgramNameSize = 28; // prgName in .fxp
constexpr size_t kBankFutureSize = 128; // reserved block in .fxb
constexpr size_t kMaxFileSize = 256u << 20;

// Reads big-endian fields in order and reports a damaged file when one
// runs past the end.
class Reader {
public:
    // Keeps references only, so the bytes and the path must outlive the reader.
    Reader(const Bytes& bytes, const std::string& path) : bytes_(bytes), path_(path) {}
    size_t left() const { return bytes_.size() - at_; }
    uint32_t word()
    {
        need(4, "a field");
        // Each byte is widened to 32 unsigned bits before shifting, so a high top byte cannot
        // shift into an int's sign. Bytes 00 00 01 02 give 258.
        const uint32_t v = (uint32_t{bytes_[at_]} << 24) | (uint32_t{bytes_[at_ + 1]} << 16) |
                           (uint32_t{bytes_[at_ + 2]} << 8) | uint32_t{bytes_[at_ + 3]};
        at_ += 4;
        return v;
    }
    int32_t integer() { return static_cast<int32_t>(word()); }
    float real()
    {
        const uint32_t bits = word();
        float f = 0.0f;
        // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string text(size_t size)
    {
        need(size, "the name");
        std::string s(reinterpret_cast<const char*>(&bytes_[at_]), size);
        at_ += size;
        // The field has a fixed width; the name stops at the first NUL, or fills the field when
        // there is none. The position still moves past the whole field.
        return s.substr(0, s.find('\0'));
    }
    void skip(size_t size, const char* what)
    {
        need(size, what);
        at_ += size;
    }
    // Does no range check of its own: the caller must already know that `size` bytes are left, as
    // readOpaque does.
    Bytes block(size_t size)
    {
        Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return out;
    }
    void need(size_t size, const char* what) const
    {
        // Compares with what is left instead of adding to the position, so a huge size cannot wrap
        // around.
        if (left() < size)
            throw RenderError(path_ + " is damaged: it ends inside " + what + "; save the preset again");
    }

private:
    const Bytes& bytes_;
    const std::string& path_;
    size_t at_ = 0;
};

// Builds a file image in memory, the counterpart of Reader. The magic and a placeholder size must
// be written first, because finish() overwrites bytes 4 to 7.
class Writer {
public:
    void word(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
    }
    void integer(int32_t v) { word(static_cast<uint32_t>(v)); }
    void real(float f)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        word(bits);
    }
    void text(const std::string& s, size_t size)
    {
        // Pads with zeros and keeps the last byte zero, so a 28-byte field holds at most 27
        // characters of the name.
        for (size_t i = 0; i < size; ++i)
            bytes.push_back(i + 1 < size && i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    void zeros(size_t size) { bytes.insert(bytes.end(), size, 0); }
    void block(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    // Fills in the byteSize field once everything is written.
    void finish()
    {
        // The stored size leaves out the magic and the size field itself. A program with two
        // parameters takes 28 + 28 + 8 = 64 bytes and stores 56.
        const auto size = static_cast<uint32_t>(bytes.size() - 8);
        for (int i = 0; i < 4; ++i)
            bytes[4 + static_cast<size_t>(i)] = static_cast<unsigned char>((size >> (24 - 8 * i)) & 0xFF);
    }
    Bytes bytes;
};

struct Header {
    int32_t fxMagic;
    int32_t version;
    int32_t fxId;
    int32_t fxVersion;
    int32_t count;
};

std::string quoted(int32_t code)
{
    std::string text(1, '\'');
    text += fourCharText(code);
    text += '\'';
    return text;
}

// Checks the outer header from the general to the specific: file type, length, kind, then plug-in
// id, so the message names the first thing that is wrong. On return the reader stands just after
// the count field. The count is left to the caller, since it means parameters in a program but
// programs in a bank.
Header readHeader(Reader& in, const Bytes& bytes, const std::string& path, const FxTarget& target, bool bank)
{
    const char* kind = bank ? "bank (.fxb)" : "program (.fxp)";
    // The length test comes first, so a file too short for the magic and size gets this message
    // instead of a damage report.
    if (bytes.size() < 8 || in.integer() != kChunkMagic)
        throw RenderError(path + " is not a VST preset file (it does not start with 'CcnK'); give a " + kind +
                          " file saved for this plug-in");
    const uint32_t byteSize = in.word();
    if (byteSize != bytes.size() - 8)
        throw RenderError(path + " is damaged: its header announces " + std::to_string(byteSize + 8ull) +
                          " bytes but the file holds " + std::to_string(bytes.size()) + "; save the preset again");
    // Asks for the remaining 20 header bytes at once, so a short file is reported as ending inside
    // its header.
    in.need(kHeaderSize - 8, "its header");
    Header h{};
    h.fxMagic = in.integer();
    h.version = in.integer();
    h.fxId = in.integer();
    h.fxVersion = in.integer();
    h.count = in.integer();
    const bool isBank = h.fxMagic == kRegularBank || h.fxMagic == kOpaqueBank;
    const bool isProgram = h.fxMagic == kRegularProgram || h.fxMagic == kOpaqueProgram;
    // A valid file of the other kind gets its own message naming the right option, before the
    // general unknown-kind error.
    if (bank && isProgram)
        throw RenderError(path + " holds one program, not a bank; load it with --preset");
    if (!bank && isBank)
        throw RenderError(path + " holds a bank, not one program; load it with --bank");
    if (!isBank && !isProgram)
        throw RenderError(path + " is not a VST program or bank (unknown kind " + quoted(h.fxMagic) +
                          "); give a " + kind + " file");
    if (h.fxId != target.uniqueId)
        throw RenderError(path + " was saved for the plug-in " + quoted(h.fxId) + ", not " +
                          quoted(target.uniqueId) + "; use a preset saved for this plug-in");
    return h;
}

Bytes readOpaque(Reader& in, const std::string& path)
{
    const uint32_t size = in.word();
    // The chunk must fill the rest of the file exactly, which also keeps block() within range and
    // leaves no stray bytes.
    if (size != in.left())
        throw RenderError(path + " is damaged: its chunk is said to be " + std::to_string(size) + " bytes but " +
                          std::to_string(in.left()) + " follow; save the preset again");
    return in.block(size);
}

std::vector<float> readParameters(Reader& in, int32_t count, const std::string& path, const FxTarget& target)
{
    // Checked before the loop, so the number of values read is the plug-in's own and not whatever
    // the file claims.
    if (count != target.numParams)
        throw RenderError(path + " holds " + std::to_string(count) + " parameters but the plug-in has " +
                          std::to_string(target.numParams) + "; use a preset saved for this plug-in");
    std::vector<float> values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(in.real());
    return values;
}

// Starts at the name, after the header; `count` is passed in because the header holding it has
// already been read.
FxProgram readRegularProgram(Reader& in, const std::string& path, const FxTarget& target, int32_t count)
{
    FxProgram p;
    p.opaque = false;
    p.name = in.text(kProgramNameSize);
    p.params = readParameters(in, count, path, target);
    return p;
}

} // namespace

FxProgram parseProgramFile(const Bytes& bytes, const std::string& path, const FxTarget& target)
{
    Reader in(bytes, path);
    const Header h = readHeader(in, bytes, path, target, false);
    FxProgram p;
    // Only the kind field chooses the layout. The header's count is not compared for an opaque
    // program, whose content is up to the plug-in.
    if (h.fxMagic == kOpaqueProgram) {
        p.name = in.text(kProgramNameSize);
        p.chunk = readOpaque(in, path);
    } else {
        p = readRegularProgram(in, path, target, h.count);
    }
    if (in.left() != 0)
        throw RenderError(path + " is damaged: " + std::to_string(in.left()) +
                          " stray bytes follow the program; save the preset again");
    return p;
}

FxBank parseBankFile(const Bytes& bytes, const std::string& path, const FxTarget& target)
{
    Reader in(bytes, path);
    const Header h = readHeader(in, bytes, path, target, true);
    FxBank b;
    if (h.fxMagic == kOpaqueBank) {
        in.need(kBankFutureSize, "its header");
        // From version 2 on, the first 4 of the 128 reserved bytes hold the current program and
        // 124 are skipped. Older versions skip all 128 and leave currentProgram at its initial
        // value. Either way the reader ends at the chunk size.
        if (h.version >= 2) {
            b.currentProgram = in.integer();
            in.skip(kBankFutureSize - 4, "its header");
        } else {
            in.skip(kBankFutureSize, "its header");
        }
        b.chunk = readOpaque(in, path);
        return b;
    }
    b.opaque = false;
    // Makes the loop below run exactly once per program of the plug-in.
    if (h.count != target.numPrograms)
        throw RenderError(path + " holds " + std::to_string(h.count) + " programs but the plug-in has " +
                          std::to_string(target.numPrograms) + "; use a bank saved for this plug-in");
    if (h.version >= 2) {
        b.currentProgram = in.integer();
        in.skip(kBankFutureSize - 4, "its header");
    } else {
        in.skip(kBankFutureSize, "its header");
    }
    for (int32_t i = 0; i < h.count; ++i) {
        // Each program is a complete 'CcnK' record of its own.
        if (in.integer() != kChunkMagic)
            throw RenderError(path + " is damaged: program " + std::to_string(i) +
                              " does not start with 'CcnK'; save the bank again");
        // Read only to move past it: a record's extent follows from its fixed header, its name and
        // its parameter count.
        in.word(); // byteSize
        in.need(kHeaderSize - 8, "a program header");
        const int32_t magic = in.integer();
        in.integer(); // version
        const int32_t id = in.integer();
        in.integer(); // fxVersion
        const int32_t count = in.integer();
        // Programs inside a regular bank must be parameter lists too; an opaque one is refused
        // here.
        if (magic != kRegularProgram || id != target.uniqueId)
            throw RenderError(path + " is damaged: program " + std::to_string(i) +
                              " is not a parameter list for this plug-in; save the bank again");
        b.programs.push_back(readRegularProgram(in, path, target, count));
    }
    if (in.left() != 0)
        throw RenderError(path + " is damaged: " + std::to_string(in.left()) +
                          " stray bytes follow the bank; save the bank again");
    return b;
}

// Lays out a complete .fxp record, which bankFileBytes also embeds for each program. `numParams`
// goes into the count field for both kinds, while a regular program writes as many values as
// `params` holds, so the two must agree for the file to load again.
Bytes programFileBytes(const FxProgram& program, int32_t uniqueId, int32_t fxVersion, int32_t numParams)
{
    Writer out;
    out.integer(kChunkMagic);
    out.integer(0); // byteSize, filled in by finish()
    out.integer(program.opaque ? kOpaqueProgram : kRegularProgram);
    out.integer(1);
    out.integer(uniqueId);
    out.integer(fxVersion);
    out.integer(numParams);
    out.text(program.name, kProgramNameSize);
    if (program.opaque) {
        out.integer(static_cast<int32_t>(program.chunk.size()));
        out.block(program.chunk);
    } else {
        for (float v : program.params)
            out.real(v);
    }
    out.finish();
    return out.bytes;
}

Bytes bankFileBytes(const FxBank& bank, int32_t uniqueId, int32_t fxVersion, int32_t numPrograms)
{
    Writer out;
    out.integer(kChunkMagic);
    out.integer(0);
    out.integer(bank.opaque ? kOpaqueBank : kRegularBank);
    // Version 2 keeps the current program in the reserved block.
    out.integer(2);
    out.integer(uniqueId);
    out.integer(fxVersion);
    out.integer(numPrograms);
    // First 4 bytes of the reserved block; a negative index is stored as 0. The 124 zeros after it
    // complete the 128 bytes that parseBankFile expects.
    out.integer(bank.currentProgram < 0 ? 0 : bank.currentProgram);
    out.zeros(kBankFutureSize - 4);
    if (bank.opaque) {
        out.integer(static_cast<int32_t>(bank.chunk.size()));
        out.block(bank.chunk);
    } else {
        for (const FxProgram& p : bank.programs) {
            // Works on a copy with `opaque` cleared, because programFileBytes chooses the layout
            // by that flag and parseBankFile accepts only parameter lists inside a regular bank.
            FxProgram regular = p;
            regular.opaque = false;
            const Bytes record = programFileBytes(regular, uniqueId, fxVersion, static_cast<int32_t>(p.params.size()));
            out.block(record);
        }
    }
    out.finish();
    return out.bytes;
}

Bytes readWholeFile(const std::string& path, const char* what)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw RenderError(std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno) +
                          "; check the file name");
    // Directories and pipes are turned away here, since the size from stat is used as the amount
    // to read.
    if (!S_ISREG(st.st_mode))
        throw RenderError(path + " is not a file; give the " + what + " file's path");
    if (static_cast<size_t>(st.st_size) > kMaxFileSize)
        throw RenderError(path + " is far too large for a " + what + " (" + std::to_string(st.st_size) +
                          " bytes); give a .fxp or .fxb file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw RenderError(std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno) +
                          "; check the file's permissions");
    Bytes bytes(static_cast<size_t>(st.st_size));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a read error, or a file that became shorter after stat measured it.
    if (file.gcount() != static_cast<std::streamsize>(bytes.size()))
        throw RenderError(std::string("cannot read the ") + what + " " + path + "; check the file");
    return bytes;
}

// Commits only once every byte is written; an exception leaves before that point. Empty input
// skips the loop and commits an empty file.
void writeWholeFile(const std::string& path, const Bytes& bytes, const std::string& role)
{
    PendingFile file(path, role);
    size_t done = 0;
    while (done < bytes.size()) {
        // write() may store only part of the data, so each round continues from `done`; an
        // interrupted call is simply repeated.
        const ssize_t n = ::write(file.descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so it is reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            throw RenderError("cannot write " + path + ": " + std::strerror(error) + "; check the free disk space");
        }
        done += static_cast<size_t>(n);
    }
    file.commit();
}

} // namespace tessarel::render
