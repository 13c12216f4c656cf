#include "Quorvane/scan/PointCloudGenModule.h"

#include "Quorvane/core/Logger.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane {
namespace {

bool SameShape(const setting::SurfaceGenSetting& a, const setting::SurfaceGenSetting& b) {
    return a.mode == b.mode && a.fixedStartTrigger == b.fixedStartTrigger && a.fixedLength == b.fixedLength &&
           a.maximumLength == b.maximumLength && a.startStopControl == b.startStopControl &&
           a.softwareStartStop == b.softwareStartStop && a.countsPerRevolution == b.countsPerRevolution;
}

// The trigger values the cloud's row spacing depends on.
bool SameSpacing(const setting::TriggerSourceSetting& a, const setting::TriggerSourceSetting& b) {
    return a.source.triggerSource == b.source.triggerSource &&
           a.time.frameRate.value == b.time.frameRate.value &&
           a.encoder.spacing.value == b.encoder.spacing.value &&
           a.external.ySpacing.value == b.external.ySpacing.value &&
           a.software.ySpacing.value == b.software.ySpacing.value;
}

// A count of steps within the cap; 0 when extent or step is no usable number.
std::uint32_t StepCount(double extent, double step, std::uint32_t cap, bool countEnds) {
    if (!std::isfinite(extent) || !std::isfinite(step) || extent < 0.0 || step <= 0.0) {
        return 0;
    }
    const double steps = countEnds ? std::floor(extent / step) + 1.0 : std::ceil(extent / step);
    if (!std::isfinite(steps) || steps >= static_cast<double>(cap)) {
        return cap;
    }
    return static_cast<std::uint32_t>(steps);
}

}  // namespace

PointCloudGenModule::PointCloudGenModule(SensorLayoutInfoType layout)
    : PersistentRunModule(EModuleTyp_PointCloudGen), sensor_layout_(std::move(layout)) {}

void PointCloudGenModule::BeginMainLoop() {
    PersistentRunModule::BeginMainLoop();
    SetFPSLimit(kIdleFrameRate);
    utility::LogInfo("PointCloudGenModule::BeginMainLoop");
}

void PointCloudGenModule::EndMainLoop() {
    utility::LogInfo("PointCloudGenModule::EndMainLoop");
}

void PointCloudGenModule::SetSurfaceGenType(const setting::SurfaceGenSetting& surface) {
    if (!SameShape(surface, surface_gen_)) {
        dirty_ = true;
    }
    surface_gen_ = surface;
}

void PointCloudGenModule::SetPartDetectionInfo(const setting::PartDetectionSetting& partDetection) {
    if (partDetection != part_detection_) {
        dirty_ = true;
    }
    part_detection_ = partDetection;
}

void PointCloudGenModule::SetTriggerSrc(const setting::TriggerSourceSetting& trigger) {
    if (!SameSpacing(trigger, trigger_)) {
        dirty_ = true;
    }
    trigger_ = trigger;
}

void PointCloudGenModule::SetSoftCtrlStatusInVariableLengthMode(bool started) {
    if (surface_gen_.mode != kVariableLengthMode || surface_gen_.startStopControl != kSoftwareStartStop) {
        return;
    }
    surface_gen_.softwareStartStop = started;
}

bool PointCloudGenModule::SwitchGeneration(bool generate, std::uint32_t rateWhenOn) {
    if (generation_enabled_ == generate) {
        return false;
    }
    generation_enabled_ = generate;
    SetFPSLimit(generate ? rateWhenOn : kIdleFrameRate);
    dirty_ = true;
    return true;
}

void PointCloudGenModule::ComputeGeometry() {
    PointCloudGeometry geometry;
    bool anyArea = false;
    for (const auto& [device, area] : measurement_area_table_) {
        for (std::size_t i = 0; i < area.size(); i += 2) {
            if (!std::isfinite(area[i])) {
                continue;
            }
            geometry.x_min = anyArea ? std::min(geometry.x_min, area[i]) : area[i];
            geometry.x_max = anyArea ? std::max(geometry.x_max, area[i]) : area[i];
            anyArea = true;
        }
    }
    if (anyArea) {
        geometry.columns = StepCount(geometry.x_max - geometry.x_min, x_spacing_, kMaxColumns, true);
    }
    switch (surface_gen_.mode) {
        case 0:
            geometry.length = std::get<9>(part_detection_);
            break;
        case 1:
            geometry.length = surface_gen_.fixedLength;
            break;
        case 2:
            geometry.length = surface_gen_.maximumLength;
            break;
        case 3:
            geometry.length = 360.0;  // one revolution
            break;
        default:
            break;
    }
    switch (trigger_.source.triggerSource) {
        case 0: {
            const double rate = trigger_.time.frameRate.value;
            geometry.y_step = rate > 0.0 ? motion_speed_ / rate : 0.0;
            break;
        }
        case 1:
            geometry.y_step = trigger_.encoder.spacing.value;
            break;
        case 2:
            geometry.y_step = trigger_.external.ySpacing.value;
            break;
        case 3:
            geometry.y_step = trigger_.software.ySpacing.value;
            break;
        default:
            break;
    }
    geometry.rows = StepCount(geometry.length, geometry.y_step, kMaxRows, false);
    geometry_ = geometry;
}

void PointCloudGenModule::DirtyUpdate() {
    ComputeGeometry();
    if (dirty_) {
        // The cloud under way was sized for the old geometry.
        current_row_ = 0;
        ++rebuild_count_;
        dirty_ = false;
    }
    if (restart_requested_ && generation_enabled_) {
        current_row_ = 0;
        ++restart_count_;
        restart_requested_ = false;
    }
}

}  // namespace Quorvane
