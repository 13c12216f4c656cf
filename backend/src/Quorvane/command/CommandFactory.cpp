#include "Quorvane/command/CommandFactory.h"

#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/MasterCmds.h"
#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/command/ScanSettingCmds.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace Quorvane::command {
namespace {

std::string GuidText(const Json::Value& value) {
    if (value.isString()) {
        return value.asString();
    }
    if (value.isNumeric() || value.isBool()) {
        return value.asString();
    }
    return {};
}

template <class T>
void Register(CommandFactory& factory, const char* guid) {
    const std::string text = guid;
    factory.RegisterCmd(text, [text] { return std::make_shared<T>(text); });
}

}  // namespace

bool CommandFactory::RegisterCmd(const std::string& guid, Creator creator) {
    if (!creator) {
        return false;
    }
    return registry_.emplace(guid, std::move(creator)).second;
}

std::shared_ptr<Command> CommandFactory::CreateCommandByGuid(const std::string& guid) const {
    const auto entry = registry_.find(guid);
    return entry == registry_.end() ? nullptr : entry->second();
}

std::shared_ptr<Command> CommandFactory::CreateCommandFromJson(const Json::Value& value) const {
    return ReadCommandFromJson(value).command;
}

CommandReading CommandFactory::ReadCommandFromJson(const Json::Value& value) const {
    CommandReading reading;
    if (!value.isObject()) {
        reading.refusal = ECommandRefusal::NotAnObject;
        reading.reason = "a command must be a JSON object";
        return reading;
    }
    const std::string guid = GetCommandGuidByJson(value);
    auto command = CreateCommandByGuid(guid);
    if (!command) {
        reading.refusal = ECommandRefusal::UnknownGuid;
        reading.reason = "no command is registered under \"" + guid + "\"";
        // Assist sensors also hear the master's commands, which they do not
        // know: not worth a warning each time.
        spdlog::debug("command {} refused: {}", guid, reading.reason);
        return reading;
    }
    // The sender's "name" replaces the literal while reading.
    const std::string className = command->name;
    const std::int32_t classGroup = command->group;
    try {
        if (!command->ConvertFromJsonValue(value)) {
            reading.refusal = ECommandRefusal::MissingKey;
            reading.reason = className + " lacks a required key";
        } else if (command->group != classGroup) {
            reading.refusal = ECommandRefusal::GroupMismatch;
            reading.reason = className + " belongs to group " + std::to_string(classGroup) + ", not " +
                             std::to_string(command->group);
        }
    } catch (const Json::Exception& e) {
        reading.refusal = ECommandRefusal::ReadingError;
        reading.reason = className + ": " + e.what();
    }
    if (reading.refusal == ECommandRefusal::None) {
        reading.command = std::move(command);
    } else {
        spdlog::warn("command {} refused: {}", guid, reading.reason);
    }
    return reading;
}

std::string CommandFactory::GetCommandGuidByJson(const Json::Value& value) const {
    if (!value.isObject()) {
        return {};
    }
    return GuidText(value["guid"]);
}

std::vector<std::string> CommandFactory::GetRegisteredGuids() const {
    std::vector<std::string> guids;
    guids.reserve(registry_.size());
    for (const auto& entry : registry_) {
        guids.push_back(entry.first);
    }
    std::sort(guids.begin(), guids.end());
    return guids;
}

namespace CmdUtility {

void RegisterAllCmd() {
    auto& factory = utility::Module<CommandFactory>::Instance();
    // In the order of the backend's command table; the families not built
    // yet are added in their place as they come.
    Register<ModifyNetWorkAddress>(factory, "4666277B-4626-433E-AEB0-F80D5EB35001");
    Register<MutualRecognitionHandShakeCmd>(factory, "1DDB378D-0415-4F40-815F-37E19B86FAC1");
    Register<SwitchToJobSyncStateHandShakeCmd>(factory, "EF141BA0-602A-40E9-A962-7CBD1C21925E");
    Register<JobSyncStateHandShakeCmd>(factory, "63EC74E3-0206-4FE0-89C0-6C14007EEF54");
    Register<SwitchToRunTimeStateHandShakeCmd>(factory, "1566EA24-0B1F-459B-9C8D-D71E0B271C68");
    Register<MasterSettingNotifyCmd>(factory, "400C46D4-3876-4A1F-B532-A485BD47C60C");
    Register<AssistSettingNotifyCmd>(factory, "113E514A-2D14-4093-9941-A9DF9680CD4D");
    Register<ScanModelCmd>(factory, "3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7");
    Register<ScanModelForAssistCmd>(factory, "8E26FC98-56A5-4DF7-9544-55F5BF53D484");
    Register<ScanPointCloudGenCmdForAssistCmd>(factory, "A9BA7D1F-0907-4FA8-A427-684EECCA5D0E");
    Register<ScanUniformCmd>(factory, "80A48924-29CD-41D9-AD22-479E78280B33");
    Register<ScanUniformCmdForAssistCmd>(factory, "E64926C7-6974-493D-B5BC-4657573A5C86");
    Register<ScanExposureCmd>(factory, "70189C4C-310C-4336-B97A-84F860D2CEA1");
    Register<ScanExposureForAssistCmd>(factory, "A6C4661A-4F28-4A43-BC34-949833C5B9FD");
    Register<ScanPartMatchingCmd>(factory, "2692005D-7A49-4054-BB9A-028B9AD7B9B3");
    Register<ScanAdvanceCmd>(factory, "8ED26D98-EF45-4556-92BF-CFEC2AC311D9");
    Register<ScanAdvanceForAssistCmd>(factory, "92580108-1BA5-42D1-8E2A-96C51F2A862D");
    Register<ScanSolutionCmd>(factory, "67D76724-9620-47F3-BC60-C6076DCDEFD9");
    Register<ScanSolutionForAssistCmd>(factory, "27698CA1-5D37-47F1-9419-C1587B529624");
    Register<ClearAssistCacheBufferCmd>(factory, "A7519DBB-6EE0-4757-8975-C7B457CC39BC");
    Register<ScanTriggerSourceCmd>(factory, "492BC3FC-9212-4772-B811-5313B8DD35A9");
    Register<ScanTriggerSourceCmdForAssistCmd>(factory, "068303BD-08DE-4F8E-AC7C-20637922A1C8");
    Register<ScanAlignmentCmd>(factory, "50303EF1-633D-4CD5-A58F-91B4AD1651B0");
    Register<ScanAlignmentForAssistCmd>(factory, "8E9FADA6-316A-488F-9C98-46C0960CC8F2");
    Register<ScanTransformCmd>(factory, "D2125F5A-4A3C-4542-88AD-B08F1EDE985B");
    Register<ScanTransformForAssistCmd>(factory, "EF5A26D9-A666-4A84-BE1C-AA6996C64AFE");
    Register<ScanAllParamsSyncForAssistCmd>(factory, "7F86D48C-EA48-4CF7-8994-62E08AB0AB12");
    Register<SubSamplingCmd>(factory, "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D");
    Register<SubSamplingForAssistCmd>(factory, "EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC");
    Register<ScanROICmd>(factory, "B183769F-7D8F-49C4-A6AC-CC234713A50F");
    Register<ScanROIForAssistCmd>(factory, "4D617C6B-FC30-4E7C-A20A-791C71106308");
    Register<MulitExposureActiveIndexCmd>(factory, "6EE49424-FE5C-4785-8649-44F67A221375");
    Register<MulitExposureActiveIndexForAssistCmd>(factory, "8D463461-0BEE-47C2-8621-987F148E69A2");
    Register<AssistSensorFpsCmd>(factory, "3906FEF2-00E7-4E84-9719-2794652CACF8");
    Register<MotionCalibrationCmd>(factory, "470D6737-2DD2-4064-B76D-D648BD766E58");
    Register<MotionCalibrationForAssistCmd>(factory, "FBD4BB57-7CBD-4729-B09E-078E90E68C1A");
    Register<MatrixEditCmd>(factory, "83FC654B-1719-4441-B0F4-611C1422C8C0");
    Register<ScanPointCloudGenCmd>(factory, "BFE87D3A-88AA-4933-A520-724E62E09A0D");
    Register<ScanPartDetectionCmd>(factory, "FAC872FA-D6CC-4402-8DCA-AB7B1066F08F");
    Register<ScanPartDetectionCmdForAssistCmd>(factory, "7821BE58-A0FB-44AC-911C-55D3EC53F895");
    Register<ScanCollectIntensityCmd>(factory, "D948B2AB-58DD-4A7A-8BE0-B15459793DBC");
    Register<ScanCollectIntensityCmdForAssistCmd>(factory, "0A4896F0-BCDE-4E1E-9A17-B822CD0E4A52");
    Register<ResetCommandStateCmd>(factory, "D46E584C-B3BF-4A40-808F-D5F326D4BCE3");
    Register<LaserSetupCmd>(factory, "415AE51A-96CA-4137-B71E-3F375525C869");
    Register<LaserSettingCmdForAssist>(factory, "0F4D2DBE-0552-48DD-AE07-0B9232B08E01");
    Register<ScanHDRCmd>(factory, "0F639B05-9480-4904-BA7C-C151AE4C1430");
    Register<HeartbeatCmd>(factory, "8BD8CAA5-195A-4E68-8C62-F24E706E080A");
}

std::pair<std::string, std::string> GetCmdGuid(const std::string& request) {
    if (request.empty()) {
        return {};
    }
    auto [ok, value] = utility::StdStringToJson(request);
    if (!ok || !value->isObject() || !value->isMember("guid") || !value->isMember("run_time_guid")) {
        return {};
    }
    return {GuidText((*value)["guid"]), GuidText((*value)["run_time_guid"])};
}

}  // namespace CmdUtility
}  // namespace Quorvane::command
