// An assist sensor's answer to a new region: its measurement area, image
// size and y offset, as the main sensor reads them before combining areas.

#include "Quorvane/route/geometry/ScanROIControl.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Quorvane::route::RoiAssistResult;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(text, value)) {
        return 0;
    }
    const auto result = RoiAssistResult::Read(value);
    if (!result) {
        return 0;
    }
    // Only finite values and extents a camera can have are taken.
    if (!std::isfinite(result->y_offset) || result->image_size.first < 0 || result->image_size.second < 0) {
        std::abort();
    }
    for (double corner : result->measure) {
        if (!std::isfinite(corner)) {
            std::abort();
        }
    }
    // What was read writes and reads back the same.
    Json::Value again;
    if (!Quorvane::utility::ParseJsonText(
            RoiAssistResult::Write(result->measure, static_cast<std::uint32_t>(result->image_size.first),
                                   static_cast<std::uint32_t>(result->image_size.second), result->y_offset),
            again)) {
        std::abort();
    }
    const auto reread = RoiAssistResult::Read(again);
    if (!reread || reread->measure != result->measure || reread->image_size != result->image_size ||
        reread->y_offset != result->y_offset) {
        std::abort();
    }
    return 0;
}
