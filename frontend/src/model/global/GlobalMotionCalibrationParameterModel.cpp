/*
 * Mirrors the motion calibration fields into a group of four members and sends them as a command.
 * The order in the constructor, which is global setting, resolution, encoder frequency and travel
 * speed, gives the indexes 0 to 3 that both update methods rely on, so the three must change
 * together.
 */
#include "model/global/GlobalMotionCalibrationParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "Quorvane/parameter/ParameterTree.h"
#include "command/PlayJobCommands.h"

namespace Quorvane {

using namespace parameter::access;
using parameter::tree::At;

GlobalMotionCalibrationParameterModel::GlobalMotionCalibrationParameterModel(std::string guid)
    : GlobalParameterModel(std::move(guid)) {
    parameter_ =
        MakeGroup({MakeWith<BooleanValueParameter>(global_setting),
                   MakeRanged<DoubleValueParameter>(resolution, resolution_min, resolution_max),
                   MakeWith<Int32ValueParameter>(encoder_frequency),
                   MakeRanged<DoubleValueParameter>(travel_speed, travel_speed_min, travel_speed_max)});
}

void GlobalMotionCalibrationParameterModel::UpdateModelToParameter() {
    ValueOf(*At<BooleanValueParameter>(parameter_, {0})) = global_setting;
    // The limits are written with the value, so a changed limit reaches the JSON too.
    WriteRanged(*At<DoubleValueParameter>(parameter_, {1}), resolution, resolution_min, resolution_max);
    ValueOf(*At<Int32ValueParameter>(parameter_, {2})) = encoder_frequency;
    WriteRanged(*At<DoubleValueParameter>(parameter_, {3}), travel_speed, travel_speed_min, travel_speed_max);
}

void GlobalMotionCalibrationParameterModel::UpdateParameterToModel() {
    global_setting = ValueOf(*At<BooleanValueParameter>(parameter_, {0}));
    // Replaces the limits as well: a received maximum of 5.0 takes the place of the initial
    // 1000.0.
    ReadRanged(*At<DoubleValueParameter>(parameter_, {1}), resolution, resolution_min, resolution_max);
    encoder_frequency = ValueOf(*At<Int32ValueParameter>(parameter_, {2}));
    ReadRanged(*At<DoubleValueParameter>(parameter_, {3}), travel_speed, travel_speed_min, travel_speed_max);
}

bool GlobalMotionCalibrationParameterModel::SendModelToBackend(Done done) {
    const auto command =
        std::dynamic_pointer_cast<command::MotionCalibrationCmd>(CreateCommand(kCommandGuid));
    // Null when no command was made and also when the one made is of another class.
    if (!command) {
        return false;
    }
    command->SetSpeed(travel_speed);
    command->SetResolution(resolution);
    command->SetGlobalSetting(global_setting);
    command->SetModifyType(modify_type);
    return Queue(command, done);
}

}  // namespace Quorvane
