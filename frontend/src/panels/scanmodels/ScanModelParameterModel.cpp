#include "panels/scanmodels/ScanModelParameterModel.h"

#include "Quorvane/parameter/ParameterAccess.h"

namespace Quorvane::scan {

using namespace parameter::access;

ScanModelParameterModel::ScanModelParameterModel(const std::string& guid) : ScanParameterModel(guid) {
    auto mode = MakeWith<Int32ValueParameter>(scan_mode);
    mode->SetName("Scan Model");
    RootParameter_ = mode;
}

void ScanModelParameterModel::UpdateParameterToSetting() {
    scan_mode = ValueOf(*Child<Int32ValueParameter>({}));
}

void ScanModelParameterModel::UpdateSettingToParameter() {
    ValueOf(*Child<Int32ValueParameter>({})) = scan_mode;
}

bool ScanModelParameterModel::SendModelToBackend(Done done) {
    bool sent = false;
    const bool result = SendModelText("3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7", "scan_model_str", false,
                                      [&sent](bool queued) { sent = queued; });
    if (done) {
        done(result && sent);
    }
    return result && sent;
}

}  // namespace Quorvane::scan
