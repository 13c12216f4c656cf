/*
 * Turns the profiles of a known target into transforms. Calculate branches on the alignment type:
 * a stationary target is handed to one of three calculators and answered in a single call, while a
 * moving target is fed one frame per call through CalculateMoving until the calibration reports
 * done. Between moving calls the object keeps the last frame key, the direction and the row
 * counter, so the caller sets the trigger, y step, device id and calibration before the first
 * frame and a new frame_key before each call. That state is not reset here, so each moving
 * alignment starts with a fresh object.
 */
#include "Quorvane/recon/ScanAlignmentCalculation.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/CalPolygon.h"
#include "Quorvane/recon/MovingCalibration.h"
#include "Quorvane/recon/SetmuilBarAutoCalibration.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>

namespace Quorvane::scan {
namespace {

constexpr std::int32_t kStationary = 0;
constexpr std::int32_t kMoving = 1;
constexpr std::int32_t kFlatSurface = 0;
constexpr std::int32_t kBar = 1;
constexpr std::int32_t kPolygon = 2;
constexpr std::int32_t kTimeTrigger = 0;
constexpr std::int32_t kEncoderTrigger = 1;
constexpr std::int32_t kBiDirectional = 2;
constexpr std::uint8_t kForward = 1;
constexpr std::uint8_t kBackward = 2;

// Rows are counted in 32 bits; a wild step saturates instead of wrapping.
std::int32_t SaturatedRows(double rows) {
    // NaN has to be caught here: fmin returns its other operand, so NaN would otherwise come out
    // as the largest row count. Infinities also count as 0 rather than saturating.
    if (!std::isfinite(rows)) {
        return 0;
    }
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // Both limits are exact in a double, so the cast stays in range; 3e9 rows become 2147483647.
    // Fractions are cut off, which is why callers round first.
    return static_cast<std::int32_t>(std::fmax(kMin, std::fmin(kMax, rows)));
}

std::int32_t AddRows(std::int32_t counter, std::int32_t rows) {
    // The sum is formed in double because 2147483640 + 100 would overflow in 32 bits; here it
    // stops at 2147483647.
    return SaturatedRows(static_cast<double>(counter) + static_cast<double>(rows));
}

// The bar's five values in the order its calculation reads them.
SetmuilBarAutoCalibration::Parameters BarParameters(const setting::AlignmentTargetSetting& block) {
    // value1 goes ahead of value0. The bar code reads index 1 as the lift of its first side, index
    // 3 as the groove width and index 4 as the distance between columns, so a swapped pair would
    // still compile but shift the transforms.
    return {block.value1.second, block.value0.second, static_cast<double>(block.value2.second),
            block.value3.second, block.value4.second};
}

}  // namespace

std::shared_ptr<ProfileData> ScanAlignmentCalculation::TakeOwnProfile(ProfileData& current) {
    // The copy has to come before the clears, which empty its source. Only the point arrays and
    // the name are cleared; the scalar fields stay in the module's profile.
    auto profile = std::make_shared<ProfileData>(current);
    current.profile_data_x32.clear();
    current.profile_data_x.clear();
    current.profile_data_z32.clear();
    current.profile_data_z.clear();
    current.y_values.clear();
    current.exposure_index.clear();
    current.intensity.clear();
    current.name.clear();
    profile->DecodeData32();
    return profile;
}

InputPara ScanAlignmentCalculation::MovingInput(const setting::AlignmentSetting& settings,
                                                double pointSpacing, double yStep,
                                                std::int32_t triggerSource) {
    InputPara input;
    input.target_type = settings.movingTargetKey;
    input.reserved = 1;
    input.x_spacing = pointSpacing;
    input.y_spacing = yStep;
    input.speed_factor_on = settings.flag8;
    input.reserved2 = triggerSource;
    const setting::AlignmentTargetSetting* block = nullptr;
    if (settings.movingTargetKey == 0) {
        block = &settings.movingTarget0;
    } else if (settings.movingTargetKey == 1) {
        block = &settings.movingTarget1;
    }
    // An unknown key still returns the type, spacings and flag set above, with sizes of 0 and -1
    // degrees of freedom marking that no target was chosen.
    if (block == nullptr) {
        input.target_width = 0.0;
        input.target_height = 0.0;
        input.target_radius = 0.0;
        input.degrees_of_freedom = -1;
        return input;
    }
    input.target_width = block->value1.second;
    input.target_height = block->value0.second;
    // value3 holds a diameter: 8 gives a radius of 4.
    input.target_radius = block->value3.second * 0.5;
    input.degrees_of_freedom = block->dofKey;
    return input;
}

std::pair<bool, bool> ScanAlignmentCalculation::Calculate(const setting::AlignmentSetting& settings,
                                                          CalPlaneParam::Input& profiles,
                                                          CalPlaneParam::Output& results) {
    // The moving branch leaves results untouched; its outcome goes to moving_result and the two
    // texts.
    if (settings.alignmentType == kMoving) {
        return CalculateMoving(profiles);
    }
    if (settings.alignmentType != kStationary) {
        return {false, false};
    }
    bool success = false;
    switch (settings.stationaryTargetKey) {
        case kFlatSurface:
            CalPlaneParam::compute(profiles, results);
            success = true;
            break;
        case kBar:
            success =
                SetmuilBarAutoCalibration::compute(profiles, BarParameters(settings.stationary), results);
            break;
        case kPolygon: {
            std::vector<CalPolygon::Vertex> vertices;
            vertices.reserve(settings.entries.size());
            for (const auto& [name, x, z] : settings.entries) {
                vertices.push_back({name, {x, z}});
            }
            success = CalPolygon().Compute(profiles, vertices, results);
            break;
        }
        default:
            return {false, false};
    }
    // No transform at all (no profile, no corner) aligns nothing.
    return {true, success && !results.empty()};
}

// Adds the rows travelled since last_ to the counter. It divides by the spacing, so
// CalculateMoving rules out 0 before calling it.
bool ScanAlignmentCalculation::AdvanceRows() {
    const double spacing = static_cast<double>(trigger.spacing);
    if (trigger.source == kTimeTrigger) {
        // Both fields are unsigned, so an older stamp would wrap to a huge elapsed time. Such a
        // frame counts nothing.
        if (frame_key.frame_number < last_.frame_number || frame_key.time_stamp < last_.time_stamp) {
            return true;
        }
        const auto elapsed = static_cast<float>(frame_key.time_stamp - last_.time_stamp);
        // With a spacing of 10, a step of 1500 time units gives 1500 * 0.02 / 10 = 3 rows.
        row_counter =
            AddRows(row_counter, SaturatedRows(std::round(static_cast<double>(elapsed) * 0.02 / spacing)));
        return true;
    }
    if (trigger.source != kEncoderTrigger) {
        return true;
    }
    // Computed wide: two 64-bit encoder values cannot overflow a double's range.
    const double delta = static_cast<double>(frame_key.encoder) - static_cast<double>(last_.encoder);
    // Each frame is rounded on its own, halves away from zero: with a spacing of 10, a delta of 25
    // gives 3 rows and -25 gives -3.
    const auto rows = [&](double d) {
        return SaturatedRows(std::roundf(static_cast<float>(d) / static_cast<float>(trigger.spacing)));
    };
    // An unknown direction (0) matches neither test, so the first movement only sets the direction
    // and cannot count as a reversal.
    if ((delta > 0.0 && direction_ == kBackward) || (delta < 0.0 && direction_ == kForward)) {
        if (trigger.encoder_direction_mode != kBiDirectional) {
            row_counter = AddRows(row_counter, rows(delta));
        }
        direction_ = delta > 0.0 ? kForward : kBackward;
        error_text = "Encoder direction changed !";
        return false;
    }
    if (delta > 0.0) {
        direction_ = kForward;
        row_counter = AddRows(row_counter, rows(delta));
    } else if (delta < 0.0) {
        direction_ = kBackward;
        // Bi-directional travel counts up either way: a delta of -20 at spacing 10 adds 2 rows, in
        // other modes it takes 2 away.
        row_counter =
            AddRows(row_counter, rows(trigger.encoder_direction_mode == kBiDirectional ? -delta : delta));
    }
    return true;
}

std::pair<bool, bool> ScanAlignmentCalculation::CalculateMoving(CalPlaneParam::Input& profiles) {
    // Without a spacing the travel per frame is unknown (and divides by 0).
    if (!moving_calibration || trigger.spacing == 0) {
        information_text = "Calc failed";
        return {true, false};
    }
    if (first_frame_) {
        // The first frame sets no y direction: the travel's sign is known
        // only once a second frame has moved.
        first_frame_ = false;
    } else {
        if (!AdvanceRows()) {
            return {true, false};
        }
        if (set_y_direction_pending_) {
            // Everything except backward counts as forward, including the still unknown direction
            // of a time trigger or a standing encoder. It is set before the second profile is
            // handed on.
            moving_calibration->SetyDirection(direction_ != kBackward);
            set_y_direction_pending_ = false;
        }
    }
    const auto own = profiles.find(own_device_id);
    if (own == profiles.end() || !std::get<3>(own->second)) {
        information_text = "Calc failed";
        return {true, false};
    }
    const auto [done, success] = moving_calibration->HandleSingleProfile(
        *std::get<3>(own->second), static_cast<double>(row_counter) * y_step);
    if (!done) {
        // The key moves on only while the scan continues, so the next delta is measured from this
        // frame.
        last_ = frame_key;
        return {false, false};
    }
    const auto fitted = success ? moving_calibration->ComputeZAngle() : std::nullopt;
    if (!fitted) {
        information_text = "Calc failed";
        return {true, false};
    }
    moving_result = *fitted;
    const auto& [speedFactor, zAngle, zTranslation, yAngle, xTranslation] = moving_result;
    std::cout << "calc result x_trans=" << xTranslation << "  y_angle=" << yAngle
              << "  z_trans=" << zTranslation << "  z_angle=" << zAngle << "  cali_factor=" << speedFactor
              << '\n';
    char factor[64];
    std::snprintf(factor, sizeof factor, "%f", speedFactor);
    information_text = std::string("Speed factor: ") + factor;
    return {true, true};
}

}  // namespace Quorvane::scan
