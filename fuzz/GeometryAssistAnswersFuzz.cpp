// An assist sensor's answer to an alignment or transform step: the action,
// a profile to align, its measurement area and y offset, as the main sensor
// reads them before using them.

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/geometry/ScanAlignmentControl.h"
#include "Quorvane/route/geometry/ScanTransformControl.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void RequireFinite(const Quorvane::setting::MeasurementAreaSetting& area) {
    for (double corner : area) {
        if (!std::isfinite(corner)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Quorvane;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SensorLayoutInfoType layout;
    std::get<3>(layout)["A"] = {true, 1, 2, 0};

    const auto alignment = ScanAlignmentVekVisitor::ReadAssistAnswers({{"A", {true, text}}}, layout);
    for (const auto& [device, entry] : alignment.profiles) {
        const auto& profile = std::get<3>(entry);
        // A profile is taken whole, with codes of matching lengths.
        if (device != "A" || !profile ||
            (!profile->profile_data_x.empty() &&
             profile->profile_data_x.size() != profile->profile_data_z.size())) {
            std::abort();
        }
        for (double z : profile->profile_data_z32) {
            if (std::isnan(z)) {
                std::abort();
            }
        }
    }
    for (const auto& [device, area] : alignment.measurement_areas) {
        RequireFinite(area);
    }
    for (const auto& [device, offset] : alignment.y_offsets) {
        if (!std::isfinite(offset)) {
            std::abort();
        }
    }

    const auto transform =
        ScanTransformVekVisitor::ReadAssistAnswers({{"A", {true, text}}}, std::get<3>(layout), "A");
    // An answer refused as no measurement gives nothing.
    if (!transform.failure.empty() && (transform.measurement_area || transform.y_offset)) {
        std::abort();
    }
    if (transform.measurement_area) {
        RequireFinite(*transform.measurement_area);
    }
    if (transform.y_offset && !std::isfinite(*transform.y_offset)) {
        std::abort();
    }
    return 0;
}
