#pragma once
// The per-user controller file "Tessarel.dat": 275 bytes, no header. The
// first 147 are a block kept only to be written back, the other 128 are the
// controller map, controller 0 first. Every instance of the user shares it.
#include <cstddef>

#include "params/midi_learn_map.h"

namespace tessarel {

constexpr std::size_t kUserFileSize = kPreservedBlockSize + kNumControllers;

struct UserFileImage {
    unsigned char bytes[kUserFileSize];
};

// Reads at most the first 275 bytes of the file into `image` and answers how
// many it held in `length` (a short file fills only the front). Creates the
// folder when it is missing. False when there is no folder or no file.
bool readUserFile(UserFileImage& image, std::size_t& length);

// Writes all 275 bytes to a new file in the same folder and then puts it in
// place of the old one, so that the old file stays whole unless the new one
// is complete. False when anything failed; the old file is then untouched.
bool writeUserFile(const UserFileImage& image);

} // namespace tessarel
