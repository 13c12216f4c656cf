#pragma once

#include "model/global/GlobalParameterModel.h"

#include <cstdint>

namespace Quorvane {

// The encoder's motion calibration of the whole project: travel speed and
// resolution with their ranges, the encoder frequency, whether the setting
// is global, and what the motion page changes (modify_type, not in the tree).
class GlobalMotionCalibrationParameterModel : public GlobalParameterModel {
public:
    static constexpr const char* kCommandGuid = "470D6737-2DD2-4064-B76D-D648BD766E58";

    explicit GlobalMotionCalibrationParameterModel(std::string guid);

    void UpdateModelToParameter() override;
    void UpdateParameterToModel() override;
    // The fields as the motion-calibration command's values (the tree is
    // neither updated nor written); done is not called when the command
    // cannot be made.
    bool SendModelToBackend(Done done) override;

    double travel_speed_max = 1000.0;
    double travel_speed_min = 0.01;
    double travel_speed = 1.0;
    std::int32_t encoder_frequency = 0;
    double resolution_max = 1000.0;
    double resolution_min = 0.00001;
    double resolution = 0.0001;
    bool global_setting = true;
    std::int8_t modify_type = -1;
};

}  // namespace Quorvane
