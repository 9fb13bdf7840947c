#pragma once
// The pictures of the editor window are PNG files stored in the library and
// found by resource number (128..143 and 145).
#include <cstddef>

namespace tessarel::resources {

struct Blob {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The bytes of PNG resource `id`, or an empty blob when there is none.
Blob findPng(int id);

} // namespace tessarel::resources
