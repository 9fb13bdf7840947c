/*
 * Looks up picture bytes by number, trying a table of overrides before the embedded pictures. The
 * table is a function-local static shared, without a lock, by the lookup and the testing
 * functions.
 */
#include "guikit/resource_loader.h"

#include <map>

#include "resources/png_resources.h"

namespace tessarel::gui {
namespace {
// Test pictures only; empty in a plug-in.
std::map<int32_t, std::vector<unsigned char>>& overrides()
{
    static std::map<int32_t, std::vector<unsigned char>> table;
    return table;
}
} // namespace

ResourceBytes findPngResource(int32_t id)
{
    const auto& table = overrides();
    if (!table.empty()) {
        const auto it = table.find(id);
        // The answer points into the table's own vector, so it holds only until that override is
        // replaced, erased or cleared.
        if (it != table.end())
            return {it->second.data(), it->second.size()};
    }
    const resources::Blob blob = resources::findPng(id);
    return {blob.data, blob.size};
}

namespace testing {
void overridePngResource(int32_t id, std::vector<unsigned char> png)
{
    if (png.empty())
        overrides().erase(id);
    else
        overrides()[id] = std::move(png);
}

void clearPngResourceOverrides()
{
    overrides().clear();
}

bool hasPngResourceOverride(int32_t id)
{
    const auto& table = overrides();
    return !table.empty() && table.count(id) != 0;
}
} // namespace testing

} // namespace tessarel::gui
