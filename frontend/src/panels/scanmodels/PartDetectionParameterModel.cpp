#include "panels/scanmodels/PartDetectionParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;
using Model = PartDetectionParameterModel;

namespace {

template <class Field>
struct Place {
    ScanParameterModel::Path path;
    Field Model::*field;
};

const Place<bool> kFlags[] = {
    {{0}, &Model::detection_enabled},
    {{10, 0}, &Model::edge_filtering_enabled},
    {{10, 1}, &Model::preserve_interior_feature},
};

const Place<std::int32_t> kIntegers[] = {
    {{1}, &Model::frame_of_reference},
    {{3}, &Model::threshold_direction},
};

const Place<float> kFloats[] = {
    {{2}, &Model::height_threshold},
    {{4}, &Model::gap_width},
    {{5}, &Model::gap_length},
    {{6}, &Model::spare_value_6},
    {{7}, &Model::spare_value_7},
    {{8}, &Model::min_area},
    {{9}, &Model::max_part_length},
    {{10, 2}, &Model::edge_filtering_width},
    {{10, 3}, &Model::edge_filtering_length},
};

}  // namespace

PartDetectionParameterModel::PartDetectionParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup({
        MakeWith<BooleanValueParameter>(detection_enabled),
        MakeWith<Int32ValueParameter>(frame_of_reference),
        MakeWith<FloatValueParameter>(height_threshold),
        MakeWith<Int32ValueParameter>(threshold_direction),
        MakeWith<FloatValueParameter>(gap_width),
        MakeWith<FloatValueParameter>(gap_length),
        MakeWith<FloatValueParameter>(spare_value_6),
        MakeWith<FloatValueParameter>(spare_value_7),
        MakeWith<FloatValueParameter>(min_area),
        MakeWith<FloatValueParameter>(max_part_length),
        MakeGroup({MakeWith<BooleanValueParameter>(edge_filtering_enabled),
                   MakeWith<BooleanValueParameter>(preserve_interior_feature),
                   MakeWith<FloatValueParameter>(edge_filtering_width),
                   MakeWith<FloatValueParameter>(edge_filtering_length)}),
    });
}

void PartDetectionParameterModel::UpdateParameterToSetting() {
    for (const auto& place : kFlags) {
        this->*place.field = ValueOf(*Child<BooleanValueParameter>(place.path));
    }
    for (const auto& place : kIntegers) {
        this->*place.field = ValueOf(*Child<Int32ValueParameter>(place.path));
    }
    for (const auto& place : kFloats) {
        this->*place.field = ValueOf(*Child<FloatValueParameter>(place.path));
    }
}

void PartDetectionParameterModel::UpdateSettingToParameter() {
    for (const auto& place : kFlags) {
        ValueOf(*Child<BooleanValueParameter>(place.path)) = this->*place.field;
    }
    for (const auto& place : kIntegers) {
        ValueOf(*Child<Int32ValueParameter>(place.path)) = this->*place.field;
    }
    for (const auto& place : kFloats) {
        ValueOf(*Child<FloatValueParameter>(place.path)) = this->*place.field;
    }
}

bool PartDetectionParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::ScanPartDetectionCmd, false>(done);
}

}  // namespace Quorvane::scan
