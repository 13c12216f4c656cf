#include "Quorvane/route/acquisition/ScanUniformSourceControl.h"

#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/acquisition/ScanModelControl.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/scan/ScanCommonGuid.h"

namespace Quorvane {
namespace {

const char* const kScanUniformReplyGuid = "80A48924-29CD-41D9-AD22-479E78280B33";
const char* const kScanUniformForAssistGuid = "E64926C7-6974-493D-B5BC-4657573A5C86";

}  // namespace

ScanUniformVekVisitor::ScanUniformVekVisitor(bool uniform, std::string controlId)
    : ScanSwitchVekVisitor(EModuleTyp_Core, route::ScanUniformSourceControl::scan_uniform_vek_notify_,
                           uniform, std::move(controlId)) {}

void ScanUniformVekVisitor::WriteSetting(setting::CoreSettingManager& settings) {
    settings.SampleMethod = value_ ? 1 : 0;
}

const std::string& ScanUniformVekVisitor::SettingGuid() const {
    return scan::ScanCommonGuid::ScanUniformSpacingGuid_;
}

void ScanUniformVekVisitor::FollowSetting(setting::CoreSettingManager& settings) {
    {
        auto lock = settings.Lock();
        if (!value_) {
            std::get<0>(settings.PartDetection) = false;
            if (settings.SurfaceGen.mode == 0) {
                settings.SurfaceGen.mode = 1;
            }
            settings.Alignment.alignmentType = 0;
            settings.Alignment.stationaryTargetKey = 0;
        }
        part_detection_ = settings.PartDetection;
        std::get<0>(part_detection_) = value_ && std::get<0>(settings.PartDetection);
        surface_gen_ = settings.SurfaceGen;
    }
    settings.UpdateSettings(scan::ScanCommonGuid::PartDetectionGuid_);
}

void ScanUniformVekVisitor::ApplyToCamera(ReConstructionLightLineModule& recon) {
    recon.SetSampleMethod(value_ ? 1 : 0);
}

bool& ScanUniformVekVisitor::GenerationFlag(PointCloudGenModule& generation) {
    return generation.uniform_;
}

void ScanUniformVekVisitor::ApplyToGeneration(PointCloudGenModule& generation) {
    generation.SetPartDetectionInfo(part_detection_);
    generation.SetSurfaceGenType(surface_gen_);
}

SendScanUniformResultToFrontend::SendScanUniformResultToFrontend(
    std::shared_ptr<command::ScanUniformCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

std::optional<std::string> SendScanUniformResultToFrontend::ComposeResult(std::string& failure) {
    show_setting_text_ = route::ProfileShowSettingText();
    return route::ModelsReplyText(scan::ScanCommonGuid::ScanUniformSpacingGuid_, true, failure);
}

std::string SendScanUniformResultToFrontend::ReplyText(const std::string& result) {
    command::ScanUniformCmd reply(kScanUniformReplyGuid);
    reply.parameter_serialize_string = result;
    reply.show_setting_serialize_string = show_setting_text_;
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

const std::string ScanUniformSourceControl::scan_uniform_vek_notify_ = "9F876CB1-F0C2-4973-BDF4-DED03A86401D";

ScanUniformSourceControl::ScanUniformSourceControl(SensorLayoutInfoType layout)
    : ScanSwitchSettingControl(std::move(layout)) {}

void ScanUniformSourceControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::ScanUniformCmd>(command);
    if (!request_) {
        FailControl("the request is not a uniform-spacing command");
        return;
    }
    PostVisitor(std::make_shared<ScanUniformVekVisitor>(request_->uniform, control_run_time_guid));
    AwaitOwnReport();
}

std::string ScanUniformSourceControl::AssistCommandText(bool value, double moduleFps,
                                                        const std::string& correlationGuid) {
    command::ScanUniformCmdForAssistCmd assist(kScanUniformForAssistGuid);
    assist.run_time_guid = correlationGuid;
    assist.uniform = value;
    assist.module_fps = moduleFps;
    return CommandToText(assist);
}

void ScanUniformSourceControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not a uniform-spacing command");
        return;
    }
    PostVisitor(std::make_shared<SendScanUniformResultToFrontend>(request_, request_run_time_guid));
    PostVisitor(std::make_shared<ToolReRunVisitor>());
}

}  // namespace route
}  // namespace Quorvane
