#include "Quorvane/route/control/SettingWalkVisitor.h"

#include "Quorvane/route/control/RouteMessages.h"

#include <exception>

namespace Quorvane::route {

SettingWalkVisitor::SettingWalkVisitor(std::string controlId, EModuleTyp lastModule)
    : IModuleVisitor(EModuleTyp_Core), control_id_(std::move(controlId)), last_module_(lastModule) {}

void SettingWalkVisitor::PreUpdate() {
    if (stop_) {
        return;
    }
    try {
        if (cur_module_ == EModuleTyp_Core) {
            ApplyInCore();
        } else if (cur_module_ == EModuleTyp_ReConstruction) {
            ApplyInReconstruction();
        } else if (cur_module_ == EModuleTyp_PointCloudGen) {
            ApplyInPointCloudGen();
        }
    } catch (const std::exception& error) {
        StopWith(error.what());
    }
}

EModuleTyp SettingWalkVisitor::GetNexVekModule() {
    if (stop_ || cur_module_ == last_module_) {
        return EModuleTyp_None;
    }
    switch (cur_module_) {
        case EModuleTyp_Core:
            return EModuleTyp_ReConstruction;
        case EModuleTyp_ReConstruction:
            return EModuleTyp_PointCloudGen;
        default:
            return EModuleTyp_None;
    }
}

void SettingWalkVisitor::OnDropped() {
    StopWith(DroppedText());
}

void SettingWalkVisitor::StopWith(std::string failure) {
    if (failure_.empty()) {
        failure_ = std::move(failure);
    }
    stop_ = true;
    ReportOnce();
}

void SettingWalkVisitor::Finish() {
    stop_ = true;
    ReportOnce();
}

void SettingWalkVisitor::ReportOnce() {
    if (reported_) {
        return;
    }
    reported_ = true;
    auto report = MakeReport();
    report->failure = failure_;
    NotifyHub(std::move(report));
}

}  // namespace Quorvane::route
