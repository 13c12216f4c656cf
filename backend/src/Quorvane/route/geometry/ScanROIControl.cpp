/*
 * Takes a region-of-interest request from the desktop program through a ScanRoiExchange and
 * answers it with the active-area models of the default job. The control checks the command and
 * its operation number, starts exchange_ and from then on passes notices to it; the exchange calls
 * back through the host methods to wait, fail or finish. The reply visitor then copies the
 * settings into the linked models before it writes their text, so the answer shows what is stored,
 * not what was asked for.
 */
#include "Quorvane/route/geometry/ScanROIControl.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/ProfileShowReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace Quorvane {
namespace {

const char* const kScanRoiCmdGuid = "B183769F-7D8F-49C4-A6AC-CC234713A50F";

}  // namespace

SendScanROIResultToFrontend::SendScanROIResultToFrontend(std::shared_ptr<command::ScanROICmd> request,
                                                         std::string requestRunTimeGuid,
                                                         std::vector<std::string> assistDevices)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)),
      assist_devices_(std::move(assistDevices)) {}

// The refresh has to come before ModelsReplyText, or the text would show the region as it was
// before the request. Without a scan parameter manager or a default job the refresh is skipped and
// the text is still asked for.
std::optional<std::string> SendScanROIResultToFrontend::ComposeResult(std::string& failure) {
    // The per-device copies of the linked models follow the settings as well.
    auto* scanParameters = route::RunningModule<scan::ScanParameterManager>();
    auto* jobs = route::RunningModule<job::JobManager>();
    const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    if (scanParameters != nullptr && job) {
        std::vector<std::string> devices = assist_devices_;
        {
            // The list from the control holds assist sensors only, so this sensor's own id is
            // added. The block gives the lock back before the models are walked.
            auto& application = utility::Module<APPSettingManager>::Instance();
            auto lock = application.Lock();
            devices.push_back(application.device_id_);
        }
        if (const auto area = scanParameters->GetParameterModelByGuid(
                job->GetGuid(), scan::ScanCommonGuid::ActiveAreaGuid_, "")) {
            // Each linked guid is tried for each device: two guids on three devices make six
            // lookups, and a pair without a model is passed over.
            for (const std::string& guid : area->GetUpdateGuidList()) {
                for (const std::string& device : devices) {
                    if (const auto model =
                            scanParameters->GetParameterModelByGuid(job->GetGuid(), guid, device)) {
                        model->UpdateSettingToParameter();
                    }
                }
            }
        }
    }
    const auto models = route::ModelsReplyText(scan::ScanCommonGuid::ActiveAreaGuid_, true, failure);
    // With no FrontendProject running the text goes out as it is, without a profile_show_control
    // member.
    if (!models || route::RunningModule<FrontendProject>() == nullptr) {
        return models;
    }
    Json::Value result;
    if (!utility::ParseJsonText(*models, result)) {
        failure = "the region's models could not be written";
        return std::nullopt;
    }
    route::WriteProfileShowControl(result["profile_show_control"]);
    return utility::JsonToStdString(result);
}

std::string SendScanROIResultToFrontend::ReplyText(const std::string& result) {
    command::ScanROICmd reply(kScanRoiCmdGuid);
    reply.ret_param_serialize_string = result;
    reply.run_time_guid = RequestRunTimeGuid();
    return route::CommandToText(reply);
}

namespace route {

ScanROIControl::ScanROIControl(SensorLayoutInfoType layout) : RunTimeControlBase(std::move(layout)) {}

void ScanROIControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::ScanROICmd>(command);
    if (!request_) {
        FailControl("the request is not a region-of-interest command");
        return;
    }
    const std::int32_t operation = request_->roi_operation_type;
    // The bounds are 1 and 5, so 0 and 6 fail here, before the exchange starts and before anything
    // is stored.
    if (operation < ScanRoiControlVisitor::kFullArea || operation > ScanRoiControlVisitor::kFullImage) {
        FailControl("region operation " + std::to_string(operation) +
                    " is not one of 1 to 5; nothing changed");
        return;
    }
    // The region takes just the leading values; the whole roi_values goes along beside it because
    // it also carries the limits.
    RoiRegion region{};
    for (std::size_t n = 0; n < region.size(); ++n) {
        region[n] = request_->roi_values.values[n];
    }
    exchange_.Start(control_run_time_guid, layout, has_assist_sensors, operation, region,
                    request_->roi_values);
}

void ScanROIControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    exchange_.Update(*notify);
}

std::string ScanROIControl::DescribeOwnWait() const {
    return exchange_.DescribeWait();
}

void ScanROIControl::AwaitExchange(std::chrono::milliseconds timeout) {
    StartOwnWait(timeout);
}

void ScanROIControl::AwaitExchangeReport() {
    AwaitOwnReport();
}

void ScanROIControl::EndExchangeWait() {
    StopOwnWait();
}

void ScanROIControl::ExchangeFailed(const std::string& reason) {
    FailControl(reason);
}

void ScanROIControl::ExchangeFinished(std::uint16_t /*refusalCode*/) {
    // A refused region finishes the same way; its code is not looked at.
    ToFinishControlLogic();
}

std::vector<std::string> ScanROIControl::AssistDevices() const {
    std::vector<std::string> devices;
    // Element 3 of the layout is keyed by device id; an entry counts as an assist sensor when its
    // first member is true.
    for (const auto& [device, entry] : std::get<3>(layout)) {
        if (std::get<0>(entry)) {
            devices.push_back(device);
        }
    }
    return devices;
}

void ScanROIControl::SendResultMsgToFrontend() {
    // request_ is null when the cast in VekControlLogic failed, and then there is no command to
    // build the reply visitor from.
    if (!request_) {
        SendErrorToTarget("the request is not a region-of-interest command");
        return;
    }
    PostVisitor(
        std::make_shared<SendScanROIResultToFrontend>(request_, request_run_time_guid, AssistDevices()));
}

}  // namespace route
}  // namespace Quorvane
