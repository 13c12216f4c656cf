/*
 * Moves one integer, the scan mode, between a parameter tree and the core settings' ScanModel. The
 * tree has no branches, so both copy directions address the root with an empty path, and a
 * transfer holds the settings lock until it returns. A third method writes the fixed default
 * instead of the tree's value.
 */
#include "Quorvane/scan/ScanModelParameterModel.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterAccess.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane::scan {

using namespace access;

ScanModelParameterModel::ScanModelParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    for (const auto* further :
         {&ScanCommonGuid::FilterDecimationXGuid_, &ScanCommonGuid::FilterDecimationYGuid_,
          &ScanCommonGuid::FilterGapFillingXGuid_, &ScanCommonGuid::FilterGapFillingYGuid_,
          &ScanCommonGuid::FilterMedianXGuid_, &ScanCommonGuid::FilterMedianYGuid_,
          &ScanCommonGuid::FilterSmoothingXGuid_, &ScanCommonGuid::FilterSmoothingYGuid_,
          &ScanCommonGuid::SensorPointSpacing_, &ScanCommonGuid::SensorAlignmentGuid_,
          &ScanCommonGuid::ActiveAreaGuid_, &ScanCommonGuid::SensorAdvancedGuid_,
          &ScanCommonGuid::PointCloudMeasureRange_, &ScanCommonGuid::TriggleSourceGuid_}) {
        UpdateGuidList_.push_back(*further);
    }
    RootParameter_ = Named(MakeWith<Int32ValueParameter>(ScanMode_), "Scan Model");
}

void ScanModelParameterModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.ScanModel = ValueOf(*Child<Int32ValueParameter>({}));
}

void ScanModelParameterModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    ValueOf(*Child<Int32ValueParameter>({})) = settings.ScanModel;
}

void ScanModelParameterModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    // Writes the constant 1 and leaves the tree alone, so a tree that was edited to 2 differs from
    // the setting until one of the copy methods runs.
    settings.ScanModel = ScanMode_;
}

}  // namespace Quorvane::scan
