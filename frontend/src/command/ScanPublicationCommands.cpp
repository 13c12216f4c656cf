/*
 * Turns scan publications into hub signals in two steps: RunLogic decodes the publication into
 * members, and UpdateUI emits what was decoded and then calls FinishUI. Both commands take the
 * request path while their last step is CREATED and the publication path otherwise. A publication
 * that fails to decode is logged and leaves no data, so the GUI step still finishes but shows no
 * frame or image.
 */
#include "command/ScanPublicationCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/RepeatedPublication.h"
#include "command/ReplyReader.h"
#include "command/ScanPublicationDecoder.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

GetScanProfileCmd::GetScanProfileCmd(const std::string& guid)
    : VekCommand(guid, 6, "GetScanProfileCmd", "GetScanProfileCmd") {
    SetNeedRunLogic(true);
    SetNetType(NET_READ);
}

bool GetScanProfileCmd::ConvertFromJsonValue(const Json::Value& /*value*/) {
    return false;
}

void GetScanProfileCmd::RunLogic() {
    // Only publications make this command; sent, it carries its envelope.
    if (GetLastStep() == CREATED) {
        RunRequestLogic(nullptr);
        return;
    }
    RunPublicationLogic([this](const std::string& publication) {
        if (!HasStep(NET_SUB)) {
            return;
        }
        // The views only read a frame, so the one decoded before can be shown again.
        static RepeatedPublication<std::shared_ptr<FrameProfileDataInfo>> last;
        // The cache is static, so it outlives the command: on a hit frame_ already holds the
        // remembered frame, and parsing and decoding are skipped.
        if (last.Find(publication, frame_)) {
            return;
        }
        Json::Value root;
        if (!ParseReply(&publication, root)) {
            // A broken publication also drops the remembered frame, so the next good text is
            // decoded anew.
            last.Forget();
            LogCommandProblem(GetName(), "the profile publication does not parse; no frame shown");
            return;
        }
        std::string problem;
        frame_ = DecodeProfileFrame(root, problem);
        if (!frame_) {
            last.Forget();
            LogCommandProblem(GetName(), "profile frame dropped: " + problem);
            return;
        }
        last.Remember(publication, frame_);
    });
}

void GetScanProfileCmd::UpdateUI() {
    if (auto* hub = Hub()) {
        // Every frame clears the primitives drawn over the previous one.
        emit hub->ClearToolPrimitives();
        if (frame_) {
            emit hub->UpdateProfileData(frame_);
        }
    }
    FinishUI();
}

CaptureOriginCmdRequest::CaptureOriginCmdRequest(const std::string& guid)
    : VekCommand(guid, 6, "CaptureOriginCmdRequest", "CaptureOriginCmdRequest") {
    SetNeedRunLogic(true);
    SetNetType(NET_READ);
}

bool CaptureOriginCmdRequest::ConvertFromJsonValue(const Json::Value& /*value*/) {
    return false;
}

void CaptureOriginCmdRequest::RunLogic() {
    if (GetLastStep() == CREATED) {
        RunRequestLogic(nullptr);
        return;
    }
    // Without the NET_SUB_PACK step there is no image to decode; decoded_ stays false and UpdateUI
    // only finishes.
    if (!HasStep(NET_SUB_PACK)) {
        RunPublicationLogic(nullptr);
        return;
    }
    RunPublicationLogic([this](const std::string& publication) {
        ImageMessage message;
        std::string problem;
        if (!DecodeImageMessage(publication.data(), publication.size(), message, problem)) {
            LogCommandProblem(GetName(), "image dropped: " + problem);
            return;
        }
        // Members are taken over only once the whole message has decoded, so a refused one leaves
        // them as they were. decoded_ is set last.
        guid_ = std::move(message.guid);
        run_time_guid_ = std::move(message.run_time_guid);
        name_ = std::move(message.name);
        description_ = std::move(message.description);
        device_id_ = std::move(message.device_id);
        std::copy(std::begin(message.values), std::end(message.values), std::begin(values_));
        image_bytes_ = std::move(message.image_bytes);
        light_points_ = std::move(message.light_points);
        decoded_ = true;
    });
}

void CaptureOriginCmdRequest::UpdateUI() {
    const auto scanModels = CommandModels::ScanModels();
    auto* hub = Hub();
    // Only the active sensor's images show; without the scan models none does.
    if (decoded_ && scanModels && hub && scanModels->GetActiveDeviceId() == device_id_) {
        ImageBufferObject image;
        // Only the pointer is copied, not the pixels. Message values 7, 8, 9, 1, 4, 2 become
        // value_1 to value_3 = 7, 8, 9, then 1 byte per pixel, width 4 and height 2.
        image.image_bytes = image_bytes_;
        image.value_1 = values_[0];
        image.value_2 = values_[1];
        image.value_3 = values_[2];
        image.bytes_per_pixel = values_[3];
        image.width = values_[4];
        image.height = values_[5];
        image.light_points = light_points_;
        emit hub->UpdateScanImage(image);
    }
    FinishUI();
}

void RegisterScanPublicationCommands(CommandFactory& factory) {
    factory.RegisterCmd(GetScanProfileCmd::kGuid,
                        CommandFactory::MakeCreator<GetScanProfileCmd>(GetScanProfileCmd::kGuid));
    // Both guids make the same class; each is handed to its creator too, as the constructor would
    // otherwise default to kGuid.
    for (const char* guid : {CaptureOriginCmdRequest::kGuid, CaptureOriginCmdRequest::kSecondGuid}) {
        factory.RegisterCmd(guid, CommandFactory::MakeCreator<CaptureOriginCmdRequest>(guid));
    }
}

}  // namespace Quorvane::command
