#include "Quorvane/scan/FilterParameterModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"

namespace Quorvane::scan {

using namespace access;

ProfileFilterParameterModel::ProfileFilterParameterModel(const std::string& guid, CoreRecord record,
                                                         bool gapFilling)
    : ScanParameterModel(guid), Record_(record), GapFilling_(gapFilling) {
    auto enabled = MakeWith<BooleanValueParameter>(Enabled_);
    enabled->SetActive(Active_);
    auto value = MakeWith<FloatValueParameter>(Value_);
    RangeOf(*value) = {UseRange_, Min_, Max_, false};
    value->SetActive(Enabled_);
    RootParameter_ = MakeGroup({enabled, value});
}

void ProfileFilterParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    auto& record = settings.*Record_;
    auto enabled = Child<BooleanValueParameter>({0});
    auto value = Child<FloatValueParameter>({1});
    if (GapFilling_) {
        record.Active = enabled->IsActive();
    }
    record.Enabled = ValueOf(*enabled);
    value->SetActive(ValueOf(*enabled));
    record.Value = ValueOf(*value);
}

void ProfileFilterParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    const auto& record = settings.*Record_;
    auto enabled = Child<BooleanValueParameter>({0});
    auto value = Child<FloatValueParameter>({1});
    enabled->SetActive(record.Active);
    ValueOf(*enabled) = record.Enabled;
    auto& [use, min, max, slider] = RangeOf(*value);
    use = record.UseRange;
    min = static_cast<float>(record.Min);
    max = static_cast<float>(record.Max);
    ValueOf(*value) = static_cast<float>(record.Value);
    if (GapFilling_) {
        value->SetActive(record.Enabled);
    }
}

void ProfileFilterParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.*Record_ = {Max_, Min_, UseRange_, Value_, Enabled_, Active_};
}

}  // namespace Quorvane::scan
