#include "panels/scanmodels/PartMatchingParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;
using parameter::tree::At;

namespace {

constexpr float kAngleLimit = 360.0f;

struct GroupOf {
    std::uint32_t index;
    std::int32_t algorithm;
    PartMatchingParameterModel::Algorithm PartMatchingParameterModel::*fields;
};

const GroupOf kGroups[] = {
    {2, 0, &PartMatchingParameterModel::bounding_box},
    {3, 1, &PartMatchingParameterModel::ellipse},
};

void WriteResult(FloatValueParameter& parameter, const PartMatchingParameterModel::Result& result,
                 bool valid) {
    ValueOf(parameter) = result.value;
    RangeOf(parameter) = {true, result.min, result.max, false};
    parameter.SetValid(valid ? 1 : 0);
}

std::shared_ptr<FloatValueParameter> MakeResult(const PartMatchingParameterModel::Result& result,
                                                bool valid) {
    auto parameter = Make<FloatValueParameter>();
    WriteResult(*parameter, result, valid);
    parameter->SetQualified(result.value > result.min && result.value < result.max);
    return parameter;
}

PartMatchingParameterModel::Result ReadResult(FloatValueParameter& parameter) {
    const auto& [use, min, max, slider] = RangeOf(parameter);
    return {ValueOf(parameter), min, max};
}

std::shared_ptr<GroupParameter> MakeAlgorithm(const PartMatchingParameterModel::Algorithm& fields) {
    return MakeGroup({MakeRanged<FloatValueParameter>(fields.z_angle, -kAngleLimit, kAngleLimit),
                      MakeWith<Int32ValueParameter>(fields.asymmetry),
                      MakeResult(fields.first, fields.result_valid),
                      MakeResult(fields.second, fields.result_valid)});
}

}  // namespace

PartMatchingParameterModel::PartMatchingParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    RootParameter_ = MakeGroup({MakeWith<BooleanValueParameter>(matching_enabled),
                                MakeWith<Int32ValueParameter>(match_algorithm), MakeAlgorithm(bounding_box),
                                MakeAlgorithm(ellipse)});
}

void PartMatchingParameterModel::UpdateParameterToSetting() {
    result_group_guids.clear();
    result_parameter_guids.clear();
    matching_enabled = ValueOf(*Child<BooleanValueParameter>({0}));
    match_algorithm = ValueOf(*Child<Int32ValueParameter>({1}));
    for (const GroupOf& group : kGroups) {
        const auto parameters = Child<GroupParameter>({group.index});
        Algorithm& fields = this->*group.fields;
        result_group_guids[group.algorithm] = parameters->GetRunTimeGuid();
        fields.z_angle = ValueOf(*At<FloatValueParameter>(parameters, {0}));
        fields.asymmetry = ValueOf(*At<Int32ValueParameter>(parameters, {1}));
        const auto first = At<FloatValueParameter>(parameters, {2});
        const auto second = At<FloatValueParameter>(parameters, {3});
        fields.first = ReadResult(*first);
        fields.second = ReadResult(*second);
        fields.result_valid = first->GetValid() != 0;
        result_parameter_guids[group.algorithm] = {first->GetRunTimeGuid(), second->GetRunTimeGuid()};
    }
}

void PartMatchingParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<BooleanValueParameter>({0})) = matching_enabled;
    ValueOf(*Child<Int32ValueParameter>({1})) = match_algorithm;
    for (const GroupOf& group : kGroups) {
        const auto parameters = Child<GroupParameter>({group.index});
        const Algorithm& fields = this->*group.fields;
        const auto angle = At<FloatValueParameter>(parameters, {0});
        ValueOf(*angle) = fields.z_angle;
        RangeOf(*angle) = {true, -kAngleLimit, kAngleLimit, false};
        ValueOf(*At<Int32ValueParameter>(parameters, {1})) = fields.asymmetry;
        WriteResult(*At<FloatValueParameter>(parameters, {2}), fields.first, fields.result_valid);
        WriteResult(*At<FloatValueParameter>(parameters, {3}), fields.second, fields.result_valid);
    }
}

bool PartMatchingParameterModel::SendModelToBackend(Done done) {
    return SendModelText<command::ScanPartMatchingCmd, false>(done);
}

}  // namespace Quorvane::scan
