#pragma once

#include "Quorvane/recon/CalPlaneParam.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace Quorvane::setting {
struct AlignmentSetting;
}

namespace Quorvane::scan {

class MovingCalibration;
struct InputPara;

// The calculation step of a sensor alignment: the own profile taken from the
// reconstruction, and the profiles of a known target turned into transforms,
// for the stationary targets (flat surface, grooved bar, polygon) once, for
// a moving target frame by frame with the travel counted in rows. Used by
// one alignment visitor at a time.
class ScanAlignmentCalculation {
public:
    // Of the last profile taken.
    struct FrameKey {
        std::int64_t encoder = 0;
        std::uint64_t time_stamp = 0;
        std::uint64_t frame_number = 0;
    };
    // What the row counter of a moving alignment needs of the trigger.
    struct Trigger {
        std::int32_t source = 0;                  // 0 time, 1 encoder
        std::int32_t encoder_direction_mode = 0;  // 2 bi-directional
        std::uint64_t spacing = 0;                // trigger spacing, encoder counts or time units
    };
    // Speed factor, Z angle, Z translation, Y angle, X translation.
    using MovingResult = std::tuple<double, double, double, double, double>;

    // The module's current profile, decoded; its points and name change owner,
    // so the module's profile is left empty until its next frame.
    static std::shared_ptr<ProfileData> TakeOwnProfile(ProfileData& current);

    // The moving calculator's input from the alignment settings.
    static InputPara MovingInput(const setting::AlignmentSetting& settings, double pointSpacing, double yStep,
                                 std::int32_t triggerSource);

    // (done, success). Success needs a transform for at least one sensor.
    std::pair<bool, bool> Calculate(const setting::AlignmentSetting& settings, CalPlaneParam::Input& profiles,
                                    CalPlaneParam::Output& results);

    // The moving target's state, set up before the first frame.
    std::shared_ptr<MovingCalibration> moving_calibration;
    Trigger trigger;
    double y_step = 0.0;
    std::string own_device_id;
    FrameKey frame_key;  // of the profile in the map under own_device_id

    std::int32_t row_counter = 0;
    MovingResult moving_result{};
    std::string error_text;        // a stop the operator must see
    std::string information_text;  // the outcome of a moving fit

private:
    std::pair<bool, bool> CalculateMoving(CalPlaneParam::Input& profiles);
    // False when the encoder turned back; the error text says so.
    bool AdvanceRows();

    FrameKey last_{};
    std::uint8_t direction_ = 0;  // 0 unknown, 1 forward, 2 backward
    bool set_y_direction_pending_ = true;
    bool first_frame_ = true;
};

}  // namespace Quorvane::scan
