#include "Quorvane/Tools/profile/CircleTool.h"

#include "Quorvane/Tools/profile/EdgeToolParameters.h"

namespace Quorvane::tools {

CircleTool::CircleTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CircleFitTool(typeGuid, runTimeGuid, kToolType, "Profile circle tool") {}

void CircleTool::DeclareFitInputs() {
    auto type = MakeNamedParameter<parameter::Int32ListOneActiveValueParameter>("Type");
    type->AddListValue(0, "LMS", " LMS");
    type->AddListValue(1, "Ransac", " Ransac");
    type->ActiveListItemByKey(fit_type_);
    GetInputParameters()[TypeInput] = type;
}

void CircleTool::CacheFitInputs() {
    const int type = edge::KeyOf(GetInputParameterByIndex(TypeInput), fit_type_);
    fit_type_ = static_cast<std::uint8_t>(type == 1 ? 1 : 0);
    if (const auto outlier = std::dynamic_pointer_cast<parameter::Int32ValueParameter>(
            GetInputParameterByIndex(OutlierInput))) {
        outlier_percent_ = outlier->GetInt32Value();
    }
    error_threshold_ = edge::FloatOf(GetInputParameterByIndex(ErrorThresholdInput), error_threshold_);
}

void CircleTool::UpdateFitInputs() {
    auto& inputs = GetInputParameters();
    if (inputs.size() > OutlierInput && fit_type_ != 1) {
        for (auto key = static_cast<std::uint32_t>(inputs.size()) - 1; key >= OutlierInput; --key) {
            inputs.erase(key);
        }
    } else if (inputs.size() <= OutlierInput && fit_type_ == 1) {
        auto outlier = MakeNamedParameter<parameter::Int32ValueParameter>("Outlier");
        std::get<0>(outlier->Value()) = outlier_percent_;
        outlier->SetUnitFlag("%");
        inputs[OutlierInput] = outlier;
        inputs[ErrorThresholdInput] = edge::MakeFloat("Error Threshold", error_threshold_, "mm");
    }
}

bool CircleTool::Fit(const Circle::ProfileList& profiles, Circle::CircleResult& result) {
    if (fit_type_ == 0) {
        return FitterInUse().GetFitCircleResult2(profiles, result);
    }
    return !profiles.empty() && FitterInUse().GetCircleNew(profiles, static_cast<double>(outlier_percent_),
                                                           static_cast<double>(error_threshold_), result);
}

}  // namespace Quorvane::tools
