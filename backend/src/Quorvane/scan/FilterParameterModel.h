#pragma once

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

namespace Quorvane::scan {

// One profile filter of a job: child 0 the switch (its active flag says
// whether the switch is available), child 1 the filter number with its range.
class ProfileFilterParameterModel : public ScanParameterModel {
public:
    using CoreRecord = setting::ProfileFilterSetting setting::CoreSettingManager::*;

    void UpdateParameterToSetting() override;
    void UpdateSettingToParameter() override;
    void UpdateModelToSetting() override;
    bool NeedReRunFrameVek() const override { return true; }

protected:
    // The gap-filling pair also carries the switch's availability to the
    // core settings and shows the number active while the filter is on.
    ProfileFilterParameterModel(const std::string& guid, CoreRecord record, bool gapFilling);

private:
    const CoreRecord Record_;
    const bool GapFilling_;
    const float Max_ = 30.0f;
    const float Min_ = 0.0f;
    const bool UseRange_ = true;
    const float Value_ = 0.0f;
    const bool Enabled_ = false;
    const bool Active_ = true;
};

class FilterGapFillingXParameterModel : public ProfileFilterParameterModel {
public:
    explicit FilterGapFillingXParameterModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterGapFillingX_, true) {}
};

class FilterGapFillingYParameterModel : public ProfileFilterParameterModel {
public:
    explicit FilterGapFillingYParameterModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterGapFillingY_, true) {}
};

class FilterMedianXParamsModel : public ProfileFilterParameterModel {
public:
    explicit FilterMedianXParamsModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterMedianX_, false) {}
};

class FilterMedianYParamsModel : public ProfileFilterParameterModel {
public:
    explicit FilterMedianYParamsModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterMedianY_, false) {}
};

class FilterMeanXParamsModel : public ProfileFilterParameterModel {
public:
    explicit FilterMeanXParamsModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterMeanX_, false) {}
};

class FilterMeanYParamsModel : public ProfileFilterParameterModel {
public:
    explicit FilterMeanYParamsModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterMeanY_, false) {}
};

class FilterDecimationXParamsModel : public ProfileFilterParameterModel {
public:
    explicit FilterDecimationXParamsModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterDecimationX_, false) {}
};

class FilterDecimationYParamsModel : public ProfileFilterParameterModel {
public:
    explicit FilterDecimationYParamsModel(const std::string& guid)
        : ProfileFilterParameterModel(guid, &setting::CoreSettingManager::FilterDecimationY_, false) {}
};

}  // namespace Quorvane::scan
