#include "panels/scanmodels/PointCloudGenParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

PointCloudGenParameterModel::PointCloudGenParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup(
        {MakeWith<Int32ValueParameter>(generation_type),
         MakeGroup({MakeWith<Int32ValueParameter>(start_trigger), MakeWith<DoubleValueParameter>(length)}),
         MakeGroup({MakeWith<DoubleValueParameter>(max_length), MakeWith<Int32ValueParameter>(trigger),
                    MakeWith<BooleanValueParameter>(software_start)}),
         MakeWith<DoubleValueParameter>(encoder_resolution)});
}

void PointCloudGenParameterModel::UpdateParameterToSetting() {
    generation_type = ValueOf(*Child<Int32ValueParameter>({0}));
    start_trigger = ValueOf(*Child<Int32ValueParameter>({1, 0}));
    length = ValueOf(*Child<DoubleValueParameter>({1, 1}));
    max_length = ValueOf(*Child<DoubleValueParameter>({2, 0}));
    trigger = ValueOf(*Child<Int32ValueParameter>({2, 1}));
    software_start = ValueOf(*Child<BooleanValueParameter>({2, 2}));
    encoder_resolution = ValueOf(*Child<DoubleValueParameter>({3}));
}

void PointCloudGenParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({0})) = generation_type;
    ValueOf(*Child<Int32ValueParameter>({1, 0})) = start_trigger;
    ValueOf(*Child<DoubleValueParameter>({1, 1})) = length;
    ValueOf(*Child<DoubleValueParameter>({2, 0})) = max_length;
    ValueOf(*Child<Int32ValueParameter>({2, 1})) = trigger;
    ValueOf(*Child<BooleanValueParameter>({2, 2})) = software_start;
    ValueOf(*Child<DoubleValueParameter>({3})) = encoder_resolution;
}

bool PointCloudGenParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::ScanPointCloudGenCmd, false>(done);
}

}  // namespace Quorvane::scan
