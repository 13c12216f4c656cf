#include "Quorvane/route/control/SettingWalkVisitor.h"

#include "Quorvane/route/control/RouteMessages.h"

#include <algorithm>
#include <exception>

namespace Quorvane::route {
namespace {

std::vector<EModuleTyp> WalkUpTo(EModuleTyp lastModule) {
    std::vector<EModuleTyp> walk;
    for (const EModuleTyp module : {EModuleTyp_Core, EModuleTyp_ReConstruction, EModuleTyp_PointCloudGen}) {
        walk.push_back(module);
        if (module == lastModule) {
            break;
        }
    }
    return walk;
}

}  // namespace

SettingWalkVisitor::SettingWalkVisitor(std::string controlId, EModuleTyp lastModule)
    : IModuleVisitor(EModuleTyp_Core), control_id_(std::move(controlId)), walk_(WalkUpTo(lastModule)) {}

SettingWalkVisitor::SettingWalkVisitor(std::string controlId, std::vector<EModuleTyp> walk)
    : IModuleVisitor(walk.empty() ? EModuleTyp_None : walk.front()),
      control_id_(std::move(controlId)),
      walk_(std::move(walk)) {}

void SettingWalkVisitor::PreUpdate() {
    if (stop_) {
        return;
    }
    try {
        switch (cur_module_) {
            case EModuleTyp_Logic:
                ApplyInLogic();
                break;
            case EModuleTyp_Core:
                ApplyInCore();
                break;
            case EModuleTyp_ReConstruction:
                ApplyInReconstruction();
                break;
            case EModuleTyp_MultiSensorSync:
                ApplyInSynchronisation();
                break;
            case EModuleTyp_PointCloudGen:
                ApplyInPointCloudGen();
                break;
            case EModuleTyp_BatchCmd:
                ApplyInBatch();
                break;
            default:
                break;
        }
    } catch (const std::exception& error) {
        StopWith(error.what());
    }
}

EModuleTyp SettingWalkVisitor::GetNexVekModule() {
    if (stop_) {
        return EModuleTyp_None;
    }
    auto step = std::find(walk_.begin(), walk_.end(), cur_module_);
    if (step == walk_.end() || ++step == walk_.end()) {
        return EModuleTyp_None;
    }
    return *step;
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
