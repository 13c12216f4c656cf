#include "command/PointCloudPublicationCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/ReplyReader.h"
#include "command/ToolResultCommands.h"
#include "common/desktop/TextUtility.h"
#include "shell/UISignalsAndSlots.h"

#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "command/DisplayBatchTextReader.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <exception>
#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

PointCloudPublicationCmd::PointCloudPublicationCmd(const std::string& guid, const char* name,
                                                   const char* description, CommandState kind)
    : VekCommand(guid, 6, name, description), kind_(kind) {
    SetNeedRunLogic(true);
    SetNetType(NET_READ);
}

void PointCloudPublicationCmd::RunLogic() {
    if (GetLastStep() == CREATED) {
        RunRequestLogic(nullptr);
        return;
    }
    if (!HasStep(kind_)) {
        AppendStep(LOGIC_FINISH);
        return;
    }
    RunPublicationLogic([this](const std::string& publication) { ReadPublication(publication); });
}

ScanPointCloudTransmissionCmd::ScanPointCloudTransmissionCmd(const std::string& guid)
    : PointCloudPublicationCmd(guid, "ScanPointCloudTransmissionCmd", "ScanPointCloudTransmissionCmd",
                               NET_SUB_PACK) {}

void ScanPointCloudTransmissionCmd::UpdateUI() {
    // The message itself travels on, shared and unread: the 3-D view decodes it.
    const auto reply = GetReplyText();
    if (HasStep(NET_SUB_PACK) && reply) {
        if (auto* hub = Hub()) {
            emit hub->UpdatePointCloudRawInfo(reply);
        }
    }
    FinishUI();
}

ScanReGenPointCloundTransmissionCmd::ScanReGenPointCloundTransmissionCmd(const std::string& guid)
    : PointCloudPublicationCmd(guid, "ScanReGenPointCloundTransmissionCmd",
                               "ScanReGenPointCloundTransmissionCmd", NET_SUB_PACK) {}

void ScanReGenPointCloundTransmissionCmd::UpdateUI() {
    const auto reply = GetReplyText();
    if (HasStep(NET_SUB_PACK) && reply) {
        if (auto* hub = Hub()) {
            emit hub->UpdatePcToolReGenPointCloudRawInfo(reply);
        }
    }
    FinishUI();
}

ScanPointCloudProgressCmd::ScanPointCloudProgressCmd(const std::string& guid)
    : PointCloudPublicationCmd(guid, "ScanPointCloudProgressCmd", "ScanPointCloudProgressCmd", NET_SUB) {}

void ScanPointCloudProgressCmd::ReadPublication(const std::string& publication) {
    Json::Value root;
    if (!ParseReply(&publication, root)) {
        return;
    }
    auto period = std::make_shared<FramePeriodInfo>();
    ReplyReader reader(root, GetName());
    if (!reader.OptUInt32("max_row", period->max_row) || !reader.OptUInt32("cur_row", period->cur_row) ||
        !(!reader.Has("max_len") || reader.Double("max_len", period->max_len)) ||
        !(!reader.Has("cur_len") || reader.Double("cur_len", period->cur_len)) ||
        !reader.OptUInt32("droped_profile", period->droped_profile) ||
        !reader.OptUInt32("sample_count", period->sample_count) ||
        !reader.OptUInt64("trigger_drop", period->trigger_drop) ||
        !(!reader.Has("frame_time") || reader.Double("frame_time", period->frame_time))) {
        reader.LogProblem();
        return;
    }
    period_ = std::move(period);
}

void ScanPointCloudProgressCmd::UpdateUI() {
    if (HasStep(NET_SUB) && period_) {
        if (auto* hub = Hub()) {
            emit hub->UpdatePointScanFramePeriodInfo(period_);
        }
    }
    FinishUI();
}

PointCloudModelMatchingCmd::PointCloudModelMatchingCmd(const std::string& guid)
    : PointCloudPublicationCmd(guid, "PointCloudModelMatchingCmd", "PointCloudModelMatchingCmd!", NET_SUB) {}

PointCloudModelMatchingCmd::~PointCloudModelMatchingCmd() = default;

void PointCloudModelMatchingCmd::ReadPublication(const std::string& publication) {
    Json::Value root;
    if (!ParseReply(&publication, root)) {
        return;
    }
    ReplyReader reader(root, GetName());
    if (!reader.OptString("primitive_batch", batch_text_)) {
        reader.LogProblem();
        return;
    }
    if (!batch_text_.empty()) {
        DisplayBatchTextReader::Read(GetName(), batch_text_, batch_);
    }
}

void PointCloudModelMatchingCmd::UpdateUI() {
    EmitToolPrimitives(batch_, batch_ ? batch_->GetToolRunTimeGuid() : std::string());
    FinishUI();
}

PointCloudModelMatchingResultCmd::PointCloudModelMatchingResultCmd(const std::string& guid)
    : PointCloudPublicationCmd(guid, "PointCloudModelMatchingResultCmd", "PointCloudModelMatchingResultCmd!",
                               NET_SUB) {}

void PointCloudModelMatchingResultCmd::ReadPublication(const std::string& publication) {
    Json::Value root;
    if (!ParseReply(&publication, root)) {
        return;
    }
    ReplyReader reader(root, GetName());
    if (!reader.OptString("output_result_batch", result_text_)) {
        reader.LogProblem();
    }
}

void PointCloudModelMatchingResultCmd::UpdateUI() {
    if (!result_text_.empty() && CommandModels::ParameterEditors()) {
        const auto [ok, parsed] = utility::StdStringToJson(result_text_);
        if (ok && !parsed->isNull()) {
            std::size_t index = 0;
            if (parsed->isArray()) {
                for (const Json::Value& element : *parsed) {
                    // A "type" that is no integer names no class (the factory would throw on it).
                    const Json::Value* type = FindMember(element, "type");
                    if (type == nullptr || !type->isInt()) {
                        continue;
                    }
                    // Keys without gaps over the elements that made a parameter.
                    std::shared_ptr<parameter::Parameter> made;
                    try {
                        made = parameter::ParameterFactory::CreateParameterFromJson(element);
                    } catch (const std::exception& error) {
                        LogCommandProblem(GetName(),
                                          std::string("an output parameter is skipped: ") + error.what());
                    }
                    if (made) {
                        outputs_[index++] = std::move(made);
                    }
                }
            }
            if (auto* hub = Hub()) {
                emit hub->UpdateTemplateMatchingOutputParameter(outputs_);
            }
        }
    }
    FinishUI();
}

DebugExternalSignalCmd::DebugExternalSignalCmd(const std::string& guid)
    : PointCloudPublicationCmd(guid, "DebugExternalSignalCmd", "DebugExternalSignalCmd!", NET_SUB) {}

void DebugExternalSignalCmd::UpdateUI() {
    Json::Value root;
    const auto reply = GetReplyText();
    const Json::Value* pulseList = ParseReply(reply.get(), root) ? FindMember(root, "signals") : nullptr;
    if (pulseList != nullptr && pulseList->isArray()) {
        std::vector<DebugExternalSignalPulseTypePtr> pulses;
        bool readable = true;
        for (const Json::Value& element : *pulseList) {
            // An absent member reads as 0 and false, as the JSON conversion gives them.
            const Json::Value* stamp = FindMember(element, "timestamp");
            const Json::Value* level = FindMember(element, "signal");
            if (!element.isObject() || (stamp != nullptr && !stamp->isInt64()) ||
                (level != nullptr && !level->isBool())) {
                readable = false;
                break;
            }
            pulses.push_back(std::make_shared<DebugExternalSignalPulseType>(
                stamp != nullptr ? static_cast<std::uint64_t>(stamp->asInt64()) : 0u,
                level != nullptr && level->asBool()));
        }
        if (!readable) {
            LogCommandProblem(GetName(),
                              "a pulse without an integer \"timestamp\" and a bool \"signal\"; "
                              "nothing shown");
        } else {
            pulses_ = std::move(pulses);
            if (auto* hub = Hub()) {
                emit hub->DebugExternalSignal(pulses_);
            }
        }
    }
    FinishUI();
}

void RegisterPointCloudPublicationCommands(CommandFactory& factory) {
    factory.RegisterCmd(
        ScanPointCloudTransmissionCmd::kGuid,
        CommandFactory::MakeCreator<ScanPointCloudTransmissionCmd>(ScanPointCloudTransmissionCmd::kGuid));
    factory.RegisterCmd(ScanReGenPointCloundTransmissionCmd::kGuid,
                        CommandFactory::MakeCreator<ScanReGenPointCloundTransmissionCmd>(
                            ScanReGenPointCloundTransmissionCmd::kGuid));
    factory.RegisterCmd(
        ScanPointCloudProgressCmd::kGuid,
        CommandFactory::MakeCreator<ScanPointCloudProgressCmd>(ScanPointCloudProgressCmd::kGuid));
    factory.RegisterCmd(
        PointCloudModelMatchingCmd::kGuid,
        CommandFactory::MakeCreator<PointCloudModelMatchingCmd>(PointCloudModelMatchingCmd::kGuid));
    factory.RegisterCmd(PointCloudModelMatchingResultCmd::kGuid,
                        CommandFactory::MakeCreator<PointCloudModelMatchingResultCmd>(
                            PointCloudModelMatchingResultCmd::kGuid));
    factory.RegisterCmd(DebugExternalSignalCmd::kGuid,
                        CommandFactory::MakeCreator<DebugExternalSignalCmd>(DebugExternalSignalCmd::kGuid));
}

}  // namespace Quorvane::command
