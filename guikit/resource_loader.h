#pragma once
// The one place where the toolkit asks for the bytes of a PNG resource by
// number. On Linux they are embedded in the library; on Windows this becomes
// a resource lookup of type "PNG". Tests may put pictures of their own in
// front of the embedded ones.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarel::gui {

struct ResourceBytes {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

ResourceBytes findPngResource(int32_t id);

namespace testing {
// Serves `png` for resource `id` until cleared (GUI thread only; the bytes
// are copied). An empty vector clears the override of that id.
void overridePngResource(int32_t id, std::vector<unsigned char> png);
void clearPngResourceOverrides();
// Whether `id` is served from an override.
bool hasPngResourceOverride(int32_t id);
} // namespace testing

} // namespace tessarel::gui
