#include "Quorvane/route/acquisition/MultiExposureActiveIndexControl.h"

#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/scan/ScanCommonGuid.h"

#include <array>

namespace Quorvane {
namespace {

const char* const kMultiExposureIndexCmdGuid = "6EE49424-FE5C-4785-8649-44F67A221375";
const char* const kMultiExposureIndexForAssistGuid = "8D463461-0BEE-47C2-8621-987F148E69A2";
constexpr std::int32_t kExposureSlotCount = 5;

}  // namespace

MultiExposureActiveIndexVekNotify::MultiExposureActiveIndexVekNotify(std::string name, std::string controlId)
    : SettingStepNotify(std::move(name), std::move(controlId)) {}

MultiExposureActiveIndexVekVisitor::MultiExposureActiveIndexVekVisitor(std::int32_t requestedSlot,
                                                                       std::string controlId)
    : SettingWalkVisitor(std::move(controlId), EModuleTyp_ReConstruction), requested_slot_(requestedSlot) {}

std::int32_t MultiExposureActiveIndexVekVisitor::RankOfSlot(const setting::ExposureSettingRecord& record,
                                                            std::int32_t slot) {
    const std::array<const std::pair<bool, std::int32_t>*, kExposureSlotCount> slots = {
        &record.exposure1, &record.exposure2, &record.exposure3, &record.exposure4, &record.exposure5};
    if (record.mode != 1 || slot < 0 || slot >= kExposureSlotCount || !slots[slot]->first) {
        return -1;
    }
    std::int32_t rank = 0;
    for (std::int32_t other = 0; other < kExposureSlotCount; ++other) {
        const bool before = slots[other]->second < slots[slot]->second ||
                            (slots[other]->second == slots[slot]->second && other < slot);
        if (slots[other]->first && before) {
            ++rank;
        }
    }
    return rank;
}

std::string MultiExposureActiveIndexVekVisitor::DroppedText() const {
    // Without a reconstruction only another device's choice is complete.
    if (cur_module_ == EModuleTyp_Core && !active_is_own_) {
        return {};
    }
    return "the exposure slot did not reach the modules";
}

void MultiExposureActiveIndexVekVisitor::ApplyInCore() {
    auto* settings = route::RunningModule<setting::CoreSettingManager>();
    auto* application = route::RunningModule<APPSettingManager>();
    if (settings == nullptr || application == nullptr) {
        StopWith("no settings to take the exposure slot");
        return;
    }
    active_device_id_ = settings->ActiveDevice();
    {
        auto lock = application->Lock();
        active_is_own_ = active_device_id_ == application->device_id_;
    }
    {
        auto lock = settings->Lock();
        setting::ExposureSettingRecord& record = settings->ExposureSettingTable[active_device_id_];
        // A slot the device does not expose with is refused before it is stored.
        if (RankOfSlot(record, requested_slot_) < 0) {
            StopWith("exposure slot " + std::to_string(requested_slot_) +
                     " is not an enabled exposure of device " + active_device_id_ + "; nothing changed");
            return;
        }
        std::get<2>(record.multi) = requested_slot_;
    }
    settings->UpdateSettings(scan::ScanCommonGuid::ScanExposeSettingGuid_);
    {
        auto lock = settings->Lock();
        for (const auto& [slot, rank, time] : settings->ExposureSequenceTable[active_device_id_].second) {
            if (slot == requested_slot_) {
                rank_ = rank;
                break;
            }
        }
    }
    if (rank_ < 0) {
        StopWith("the exposure order of device " + active_device_id_ + " has no slot " +
                 std::to_string(requested_slot_));
        return;
    }
    route::MarkProjectUnsaved();
}

void MultiExposureActiveIndexVekVisitor::ApplyInReconstruction() {
    if (active_is_own_) {
        auto* recon = route::RunningModule<ReConstructionLightLineModule>();
        if (recon == nullptr) {
            StopWith("the reconstruction does not run; the exposure slot was not applied");
            return;
        }
        recon->SetMultiExposureActiveIndex(true, rank_);
    }
    Finish();
}

std::shared_ptr<SettingStepNotify> MultiExposureActiveIndexVekVisitor::MakeReport() const {
    auto notify = std::make_shared<MultiExposureActiveIndexVekNotify>(
        route::MultiExposureActiveIndexControl::multi_exposure_active_index_vek_notify_, ControlId());
    notify->active_is_own = active_is_own_;
    notify->device_id = active_device_id_;
    notify->enable = true;
    notify->value = rank_;
    return notify;
}

MultiExpoActiveIndexResultToFrontend::MultiExpoActiveIndexResultToFrontend(
    std::shared_ptr<command::MulitExposureActiveIndexCmd> request, std::string requestRunTimeGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)) {}

std::optional<std::string> MultiExpoActiveIndexResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(scan::ScanCommonGuid::ScanExposeSettingGuid_, false, failure);
}

std::string MultiExpoActiveIndexResultToFrontend::ReplyText(const std::string& result) {
    command::MulitExposureActiveIndexCmd reply(kMultiExposureIndexCmdGuid);
    reply.ret_param_serialize_string = result;
    reply.run_time_guid = RequestRunTimeGuid();
    reply.active_index = 0;
    return route::CommandToText(reply);
}

namespace route {

const std::string MultiExposureActiveIndexControl::multi_exposure_active_index_vek_notify_ =
    "2B855EFE-C34A-434B-8DD9-EF33F256294D";

MultiExposureActiveIndexControl::MultiExposureActiveIndexControl(SensorLayoutInfoType layout)
    : ForwardedSettingControl(std::move(layout)) {}

void MultiExposureActiveIndexControl::VekControlLogic() {
    request_ = std::dynamic_pointer_cast<command::MulitExposureActiveIndexCmd>(command);
    if (!request_) {
        FailControl("the request is not an exposure-slot command");
        return;
    }
    PostVisitor(
        std::make_shared<MultiExposureActiveIndexVekVisitor>(request_->active_index, control_run_time_guid));
    AwaitOwnReport();
}

void MultiExposureActiveIndexControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    HandleSettingNotify(notify, multi_exposure_active_index_vek_notify_);
}

bool MultiExposureActiveIndexControl::ForwardsSetting(const SettingStepNotify& applied) const {
    const auto* slot = dynamic_cast<const MultiExposureActiveIndexVekNotify*>(&applied);
    return slot != nullptr && !slot->active_is_own;
}

void MultiExposureActiveIndexControl::Forward(const SettingStepNotify& step) {
    const auto* reported = dynamic_cast<const MultiExposureActiveIndexVekNotify*>(&step);
    if (reported == nullptr) {
        FailControl("the exposure slot report carries no exposure slot");
        return;
    }
    const MultiExposureActiveIndexVekNotify& applied = *reported;
    SensorLayoutInfoType forwardLayout = layout;
    auto& assists = std::get<3>(forwardLayout);
    const auto device = assists.find(applied.device_id);
    if (device == assists.end() || !std::get<0>(device->second)) {
        FailControl("the edited device " + applied.device_id + " is no enabled sensor of this layout");
        return;
    }
    const auto kept = *device;
    assists.clear();
    assists.insert(kept);
    auto assist =
        MakeCommandAs<command::MulitExposureActiveIndexForAssistCmd>(kMultiExposureIndexForAssistGuid);
    if (!assist) {
        FailControl("the exposure slot cannot be forwarded");
        return;
    }
    assist->run_time_guid = control_run_time_guid;
    assist->device_id = applied.device_id;
    assist->active_index_enable = applied.enable;
    assist->active_index_value = applied.value;
    forwarded_device_id_ = applied.device_id;
    const std::string text = CommandToText(*assist);
    if (text.empty()) {
        FailControl("the exposure slot cannot be written for device " + applied.device_id);
        return;
    }
    forward_answers_.Begin(control_run_time_guid, forwardLayout, true, false);
    SendToOtherBackends(text);
    StartOwnWait();
}

std::string MultiExposureActiveIndexControl::DescribeOwnWait() const {
    return forward_answers_.Running() ? forward_answers_.Silent() : "the modules applying the exposure slot";
}

void MultiExposureActiveIndexControl::SendResultMsgToFrontend() {
    if (!request_) {
        SendErrorToTarget("the request is not an exposure-slot command");
        return;
    }
    PostVisitor(std::make_shared<MultiExpoActiveIndexResultToFrontend>(request_, request_run_time_guid));
}

}  // namespace route
}  // namespace Quorvane
