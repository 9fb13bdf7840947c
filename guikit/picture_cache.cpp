/*
 * Finds a decoded picture by resource number, or decodes it and records it for later callers. The
 * table holds weak references, so the returned pointers alone keep a picture in memory.
 */
#include "guikit/picture_cache.h"

#include <map>
#include <mutex>

#include "guikit/resource_loader.h"

namespace tessarel::gui {
namespace {
std::mutex cacheMutex;
std::map<int32_t, std::weak_ptr<const DecodedImage>>& cache()
{
    static std::map<int32_t, std::weak_ptr<const DecodedImage>> table;
    return table;
}

std::shared_ptr<const DecodedImage> decodeResource(const ResourceBytes& bytes)
{
    auto image = std::make_shared<DecodedImage>();
    if (!decodePng(bytes.data, bytes.size, *image))
        return nullptr;
    return image;
}
} // namespace

std::shared_ptr<const DecodedImage> loadPicture(int32_t resourceNumber)
{
    if (testing::hasPngResourceOverride(resourceNumber))
        return decodeResource(findPngResource(resourceNumber));
    // Decoding happens under the lock: two editors opening at once wait for
    // one decode instead of both doing it.
    std::lock_guard<std::mutex> lock(cacheMutex);
    // Creates an empty slot for a new number; lock() gives null for that as well as for a picture
    // already released.
    std::weak_ptr<const DecodedImage>& slot = cache()[resourceNumber];
    if (std::shared_ptr<const DecodedImage> shared = slot.lock())
        return shared;
    std::shared_ptr<const DecodedImage> image = decodeResource(findPngResource(resourceNumber));
    // After a failed decode the slot stays empty, so the next call tries again.
    slot = image;
    return image;
}

} // namespace tessarel::gui
