#pragma once
// What the factory tells hosts about the one class it makes.
#include <cstdint>

#include "plugin/core/product_identity.h"
#include "plugin/vst3/class_id.h"

namespace tessarel::vst3 {

// The VST 2.4 build's unique id, 'Tsrl': the class id derives from it so
// that hosts replace VST 2.4 instances by this class.
constexpr uint32_t kVst2UniqueId = 0x5473726Cu;
constexpr TUID kComponentClassId = classIdFromVst2(kVst2UniqueId, kProductName);

constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Dynamics";
constexpr const char* kVendorUrl = "";
constexpr const char* kVendorEmail = "";
// The interface revision these declarations were written against.
constexpr const char* kInterfaceVersion = "VST 3.7.7";
// The component processes on any thread the host picks for it.
constexpr uint32_t kClassFlags = 0;

} // namespace tessarel::vst3
