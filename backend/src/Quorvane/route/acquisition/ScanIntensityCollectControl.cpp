/*
 * Supplies the intensity-specific parts of a switch setting whose sequence is run by base classes.
 * VekControlLogic casts the incoming command, posts a visitor carrying the wanted value and then
 * waits for the report. The visitor's overrides put that one value into the core settings, the
 * reconstruction module and the point cloud generation, and one of them can refuse on behalf of
 * the sensor series. The result step reads the stored request_ again, so it answers properly only
 * after VekControlLogic has accepted the command.
 */
#include "Quorvane/route/acquisition/ScanIntensityCollectControl.h"

#include "Quorvane/camera/SeriesStrategy.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane {
namespace {

const char* const kScanIntensityReplyGuid = "D948B2AB-58DD-4A7A-8BE0-B15459793DBC";
const char* const kScanIntensityForAssistGuid = "0A4896F0-BCDE-4E1E-9A17-B822CD0E4A52";
// The function-screen row of intensity collection.
constexpr SeriesStrategy::FuncScreenIndex kIntensityScreenIndex = 1;

}  // namespace

ScanCollectIntensityVekVisitor::ScanCollectIntensityVekVisitor(bool collect, std::string controlId)
    : ScanSwitchVekVisitor(EModuleTyp_Logic,
                           route::ScanIntensityCollectControl::scan_collect_intensity_vek_notify_, collect,
                           std::move(controlId)) {}

// Refusal needs an explicit true in row 1 of the screen table. A table {1: true} refuses, while
// {1: false}, a table without row 1, no strategy and no manager all let the switch go on.
bool ScanCollectIntensityVekVisitor::SeriesRefusesIntensity() {
    auto* series = route::RunningModule<SeriesStrategyManager>();
    const auto strategy = series != nullptr ? series->GetSeriesStrategy() : nullptr;
    if (!strategy) {
        return false;
    }
    // find is used because operator[] would insert a row into the strategy's own table just by
    // asking.
    const auto entry = strategy->func_screen_table_.find(kIntensityScreenIndex);
    return entry != strategy->func_screen_table_.end() && entry->second;
}

void ScanCollectIntensityVekVisitor::WriteSetting(setting::CoreSettingManager& settings) {
    settings.CollectIntensity = value_;
}

const std::string& ScanCollectIntensityVekVisitor::SettingGuid() const {
    return scan::ScanCommonGuid::ScanCollectIntensity_;
}

void ScanCollectIntensityVekVisitor::ApplyToCamera(ReConstructionLightLineModule& recon) {
    recon.SetCollectIntensity(value_);
}

// Hands out the module's own member by reference, so an assignment by the caller changes the
// running generation directly and the reference must not outlive the module.
bool& ScanCollectIntensityVekVisitor::GenerationFlag(PointCloudGenModule& generation) {
    return generation.collect_intensity_;
}

SendScanIntensityCollectResultToFrontend::SendScanIntensityCollectResultToFrontend(
    std::shared_ptr<command::ScanCollectIntensityCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

// The answer is composed from the models found under the intensity GUID, not from the requested
// value. An empty optional means failure holds the reason.
std::optional<std::string> SendScanIntensityCollectResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::ScanCollectIntensity_, true, failure);
}

std::string SendScanIntensityCollectResultToFrontend::ReplyText(const std::string& result) {
    command::ScanCollectIntensityCmd reply(kScanIntensityReplyGuid);
    reply.parameter_serialize_string = result;
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string ScanIntensityCollectControl::scan_collect_intensity_vek_notify_ =
    "71798BAA-B122-4ABA-9C4D-42B3CA5B3A67";

ScanIntensityCollectControl::ScanIntensityCollectControl(SensorLayoutInfoType layout)
    : ScanSwitchSettingControl(std::move(layout)) {}

void ScanIntensityCollectControl::VekControlLogic() {
    // The cast gives null for another command type as well as for no command, and request_ then
    // stays null for the result step to notice.
    request_ = std::dynamic_pointer_cast<command::ScanCollectIntensityCmd>(command);
    if (!request_) {
        FailControl("the request is not an intensity-collection command");
        return;
    }
    // The visitor gets the control's own run-time GUID, while the final reply uses the one of the
    // request; the two must not be swapped.
    PostVisitor(
        std::make_shared<ScanCollectIntensityVekVisitor>(request_->collect_intensity, control_run_time_guid));
    AwaitOwnReport();
}

std::string ScanIntensityCollectControl::AssistCommandText(bool value, double moduleFps,
                                                           const std::string& correlationGuid) {
    command::ScanCollectIntensityCmdForAssistCmd assist(kScanIntensityForAssistGuid);
    assist.run_time_guid = correlationGuid;
    assist.collect_intensity = value;
    assist.module_fps = moduleFps;
    return CommandToText(assist);
}

void ScanIntensityCollectControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not an intensity-collection command");
        return;
    }
    // The reply visitor is posted ahead of the tool re-run; keep the two in this order.
    PostVisitor(std::make_shared<SendScanIntensityCollectResultToFrontend>(request_, request_run_time_guid));
    PostVisitor(std::make_shared<ToolReRunVisitor>());
}

}  // namespace route
}  // namespace Quorvane
