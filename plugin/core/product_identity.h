#pragma once
// What every format tells its host the product is called and who makes it.
#include "tessarel/version.h"

namespace tessarel {

constexpr const char* kProductName = "Tessarel";
constexpr const char* kVendorName = "Velmora Audio";
constexpr const char* kVersionText = TESSAREL_VERSION_STRING; // "4.0.0"

} // namespace tessarel
