/*
 * Holds the measuring box in step between the parameter tree and the core settings, with the
 * constant Area_ as the source of defaults. The constructor fills the tree from Area_, and the
 * three update methods copy one way each, holding the settings lock for the whole copy.
 */
#include "Quorvane/scan/PointCloudMeasureAreaModel.h"

#include "Quorvane/scan/ScanParameterAccess.h"
#include "Quorvane/scan/ScanParameterArrays.h"

namespace Quorvane::scan {

using namespace access;

PointCloudMeasureAreaModel::PointCloudMeasureAreaModel(const std::string& guid) : ScanParameterModel(guid) {
    auto area = Make<FloatArrayValueParameter>();
    AssignNarrowed(Area_, ValueOf(*area));
    RootParameter_ = Named(MakeGroup({area}), "PointCloudMeasureAreaModel");
}

// The base check runs first, and a tree it refuses is not looked at further. Child 0 may be longer
// than Area_ but not shorter.
bool PointCloudMeasureAreaModel::CheckReadTree(const parameter::Parameter& candidate,
                                               std::string& reason) const {
    return ScanParameterModel::CheckReadTree(candidate, reason) &&
           HasArrayOfAtLeast(candidate, {0}, Area_.size(), reason);
}

void PointCloudMeasureAreaModel::UpdateParameterToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    WidenInto(ValueOf(*Child<FloatArrayValueParameter>({0})), settings.PointCloudMeasureArea, GetGuid());
}

void PointCloudMeasureAreaModel::UpdateSettingToParameter() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    AssignNarrowed(settings.PointCloudMeasureArea, ValueOf(*Child<FloatArrayValueParameter>({0})));
}

// Puts Area_ back into the settings and leaves the parameter tree as it is.
void PointCloudMeasureAreaModel::UpdateModelToSetting() {
    auto& settings = CoreSettings();
    auto lock = settings.Lock();
    settings.PointCloudMeasureArea = Area_;
}

}  // namespace Quorvane::scan
