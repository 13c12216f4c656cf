// An assist sensor's answer to the sub-sampling state: its measurement area,
// image size and y offset, as the main sensor reads them before its second
// pass.

#include "Quorvane/route/acquisition/SubSamplingControl.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(text, value)) {
        return 0;
    }
    Quorvane::SubSamplingDeviceTables tables;
    std::string failure;
    const bool read = Quorvane::ReadSubSamplingAssistResult("A", value, tables, failure);
    // A refused answer leaves nothing behind and says why.
    if (!read) {
        if (failure.empty() || !tables.measurement_areas.empty() || !tables.image_sizes.empty() ||
            !tables.y_offsets.empty()) {
            std::abort();
        }
        return 0;
    }
    // Only finite values and extents a camera can have are taken.
    if (tables.measurement_areas.size() != 1 || tables.image_sizes.size() != 1 ||
        tables.y_offsets.size() != 1 || !std::isfinite(tables.y_offsets.at("A"))) {
        std::abort();
    }
    for (double corner : tables.measurement_areas.begin()->second) {
        if (!std::isfinite(corner)) {
            std::abort();
        }
    }
    const auto& image = tables.image_sizes.begin()->second;
    if (image.first < 0 || image.second < 0) {
        std::abort();
    }
    return 0;
}
