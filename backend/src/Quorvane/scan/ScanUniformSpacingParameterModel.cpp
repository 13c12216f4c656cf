/*
 * Ties one boolean parameter to the integer SampleMethod in the core settings, where only 1 counts
 * as uniform. The constructor builds the parameter and extends UpdateGuidList_; after that, values
 * move from tree to settings, from settings to tree, or from the model's default to settings. Each
 * of these moves keeps its settings lock object until it returns.
 */
#include "Quorvane/scan/ScanUniformSpacingParameterModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {

using namespace access;

ScanUniformSpacingParameterModel::ScanUniformSpacingParameterModel(const std::string& guid)
    : ScanParameterModel(guid) {
    // The part-matching model stands twice: its readers report it twice.
    for (const auto* further :
         {&ScanCommonGuid::FilterDecimationXGuid_, &ScanCommonGuid::FilterDecimationYGuid_,
          &ScanCommonGuid::FilterGapFillingXGuid_, &ScanCommonGuid::FilterGapFillingYGuid_,
          &ScanCommonGuid::FilterMedianXGuid_, &ScanCommonGuid::FilterMedianYGuid_,
          &ScanCommonGuid::FilterSmoothingXGuid_, &ScanCommonGuid::FilterSmoothingYGuid_,
          &ScanCommonGuid::SensorPointSpacing_, &ScanCommonGuid::PointCloudGenGuid_,
          &ScanCommonGuid::PartDetectionGuid_, &ScanCommonGuid::PartMatchingSettingGuid_,
          &ScanCommonGuid::TriggleSourceGuid_, &ScanCommonGuid::ScanExposeSettingGuid_,
          &ScanCommonGuid::PartMatchingSettingGuid_, &ScanCommonGuid::SensorAlignmentGuid_}) {
        UpdateGuidList_.push_back(*further);
    }
    // SampleMethod_ already has its in-class value 1 when this body runs, so the root starts as
    // true.
    RootParameter_ = Named(MakeWith<BooleanValueParameter>(SampleMethod_ == 1), "Uniform Spacing");
}

void ScanUniformSpacingParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // The empty path addresses the root itself. Other sample methods do not survive a round trip:
    // a stored 2 is read as false and written back as 0.
    settings.SampleMethod = ValueOf(*Child<BooleanValueParameter>({})) ? 1 : 0;
}

void ScanUniformSpacingParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    ValueOf(*Child<BooleanValueParameter>({})) = settings.SampleMethod == 1;
}

void ScanUniformSpacingParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // The tree is not touched here; it shows the default only after UpdateSettingToParameter.
    settings.SampleMethod = SampleMethod_;
}

}  // namespace Quorvane::scan
