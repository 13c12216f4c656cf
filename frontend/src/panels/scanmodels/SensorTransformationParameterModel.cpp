#include "panels/scanmodels/SensorTransformationParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"
#include "command/ScanSettingCommands.h"

namespace Quorvane::scan {

using namespace parameter::access;

namespace {

constexpr const char* kAxisNames[SensorTransformationParameterModel::kAxes] = {
    "x offset", "y offset", "z offset", "x angle", "y angle", "z angle"};

}  // namespace

SensorTransformationParameterModel::SensorTransformationParameterModel(const std::string& guid)
    : ScanParameterModel(guid) {
    auto root = MakeGroup({});
    root->SetName("Transformation");
    for (std::uint32_t i = 0; i < kAxes; ++i) {
        auto axis = MakeWith<FloatValueParameter>(axes[i].value);
        axis->SetName(kAxisNames[i]);
        axis->SetActive(axes[i].active);
        root->AddParameter(axis, i);
    }
    RootParameter_ = root;
}

void SensorTransformationParameterModel::UpdateParameterToSetting() {
    for (std::uint32_t i = 0; i < kAxes; ++i) {
        const auto axis = Child<FloatValueParameter>({i});
        axes[i] = {axis->IsActive(), ValueOf(*axis)};
        axis_ranges[i] = ToRangeRecord(RangeOf(*axis));
    }
}

void SensorTransformationParameterModel::UpdateSettingToParameter() {
    for (std::uint32_t i = 0; i < kAxes; ++i) {
        ValueOf(*Child<FloatValueParameter>({i})) = axes[i].value;
    }
}

bool SensorTransformationParameterModel::SendModelToBackend(Done done) {
    const auto command = MakeCommand<command::ScanTransformCmd>();
    if (!command) {
        return false;
    }
    std::array<float, kAxes> values{};
    for (std::size_t i = 0; i < kAxes; ++i) {
        values[i] = axes[i].value;
    }
    command->SetTransform(values);
    return Queue(command, done);
}

}  // namespace Quorvane::scan
