#include "Quorvane/command/CommandFactory.h"

#include "Quorvane/command/ExportRecordProfileCmd.h"
#include "Quorvane/command/HandShakeCmds.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/command/PointCloudCmds.h"
#include "Quorvane/command/PointCloudModelMatchingCmds.h"
#include "Quorvane/command/ProtocolCmds.h"
#include "Quorvane/command/ScanDataCmds.h"
#include "Quorvane/command/SystemLayoutCmds.h"
#include "Quorvane/command/SystemStatusCmds.h"
#include "Quorvane/command/ToolRealTimeCmds.h"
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
    try {
        if (!command->ConvertFromJsonValue(value)) {
            reading.refusal = ECommandRefusal::MissingKey;
            reading.reason = className + " lacks a required key";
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
    // In the order of the backend's command table. The tool-editing and
    // status-statistics commands belong to the project store, which
    // registers its own.
    Register<CpuAndMemorUsageCmd>(factory, "6F082588-2D4E-4BDB-A327-8C1E97D7BE30");
    Register<ProjectGetCmd>(factory, "08AC8F2C-C128-4DB7-B152-A86993B4CCC5");
    Register<CurrentJobGetCmd>(factory, "F97B35F2-A95E-43EC-A880-3D0B210EDE1C");
    Register<CaptureOriginCmdRequest>(factory, "D325A6E1-F326-47E9-8228-F69C13A546D9");
    Register<CaptureOriginImageCmdReply>(factory, "3FA67F29-E5D5-45B0-AE78-69DC37854BAA");
    Register<GetScanProfileCmd>(factory, "2FF9A41F-CD80-4C9C-84D5-F748C05E47E3");
    Register<StatisticsParamsPinCmd>(factory, "58688EA0-A877-419E-9F76-464099BCF439");
    Register<ToolListCmd>(factory, "53DB0493-A1E8-42A5-ADD7-A9C71D6A24FF");
    Register<ModifyScanSettingCmd>(factory, "26C146DC-FF2D-46BC-B98D-89F2D42E5EF5");
    Register<ToolRealTimePrimitive>(factory, "2BF65434-264B-4BE7-BA9A-6730039A707B");
    Register<NotifyJobActiveToolRunTimeGuidCmd>(factory, "7F52E98D-9CDF-4998-BF8A-2205D744BFC9");
    Register<ToolRealOutputParameterCmd>(factory, "9DD69F4A-A81D-4010-904A-359CCB0F25F9");
    Register<ToolRealOutputFeatureCmd>(factory, "2C900C03-4DA8-46A1-AFDE-0E316E97C7A9");
    Register<ToolsRealtimeVekResultState>(factory, "5A62E6B8-1341-4DBC-BAAA-D49A7200731D");
    Register<SaveCurrentJobCmd>(factory, "F91F58DA-563B-4F90-B44D-D00A5D941EE6");
    Register<JobManageCmd>(factory, "3CF8395E-4AB1-4F94-9BE0-751A82AE61E1");
    Register<DeleteJobCmd>(factory, "FB943FFE-484E-44D3-9300-0B94B06072C6");
    Register<SwitchJobCmd>(factory, "A0FC8AAA-75DE-4528-8045-457FA1888288");
    Register<ImportJobCmd>(factory, "9E7B61F9-8BDE-4E87-8C4B-29EB1FDD126A");
    Register<ExportJobCmd>(factory, "D7EAB4C6-5448-4F5B-991A-43A4362BE01A");
    Register<ModifyNetWorkAddress>(factory, "4666277B-4626-433E-AEB0-F80D5EB35001");
    Register<PlayStateParameterRealTimeCmd>(factory, "799808FA-1A7E-4EB6-875B-6EC5B02E7580");
    Register<MutualRecognitionHandShakeCmd>(factory, "1DDB378D-0415-4F40-815F-37E19B86FAC1");
    Register<SwitchToJobSyncStateHandShakeCmd>(factory, "EF141BA0-602A-40E9-A962-7CBD1C21925E");
    Register<JobSyncStateHandShakeCmd>(factory, "63EC74E3-0206-4FE0-89C0-6C14007EEF54");
    Register<SwitchToRunTimeStateHandShakeCmd>(factory, "1566EA24-0B1F-459B-9C8D-D71E0B271C68");
    Register<PlayStateCmd>(factory, "33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7");
    Register<MasterSettingNotifyCmd>(factory, "400C46D4-3876-4A1F-B532-A485BD47C60C");
    Register<AssistSettingNotifyCmd>(factory, "113E514A-2D14-4093-9941-A9DF9680CD4D");
    Register<JobStateCmd>(factory, "9E9865B5-3303-4B69-AD0D-22645655231D");
    Register<ScanModelCmd>(factory, "3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7");
    Register<ScanModelForAssistCmd>(factory, "8E26FC98-56A5-4DF7-9544-55F5BF53D484");
    Register<ScanPointCloudGenCmdForAssistCmd>(factory, "A9BA7D1F-0907-4FA8-A427-684EECCA5D0E");
    Register<FilterDataCmd>(factory, "F0E0FE73-E1D1-43BE-91EE-97F6B470E32D");
    Register<SwitchActiveDeviceCmd>(factory, "8D4CE154-E047-4535-975B-75C737A003E7");
    Register<SwitchActiveDeviceForAssistCmd>(factory, "276E8D6B-E1B3-46A6-BA7D-0E47F0C5F4B3");
    Register<ScanUniformCmd>(factory, "80A48924-29CD-41D9-AD22-479E78280B33");
    Register<ScanUniformCmdForAssistCmd>(factory, "E64926C7-6974-493D-B5BC-4657573A5C86");
    Register<RemovePlayRecordDataCmd>(factory, "C316FB25-BE01-4D27-8211-7785E58B2C48");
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
    Register<ScanSystemStatusCmd>(factory, "25CDE56B-D6E6-4E76-AB53-60A6C66D389B");
    Register<TrackStatisCmd>(factory, "CB3B806D-2B73-4ADA-B120-51A9F8B66515");
    Register<ScanAllParamsSyncForAssistCmd>(factory, "7F86D48C-EA48-4CF7-8994-62E08AB0AB12");
    Register<SubSamplingCmd>(factory, "6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D");
    Register<SubSamplingForAssistCmd>(factory, "EE179B8D-07B9-4B09-8F04-DBA2FCCAA7AC");
    Register<ScanROICmd>(factory, "B183769F-7D8F-49C4-A6AC-CC234713A50F");
    Register<ScanROIForAssistCmd>(factory, "4D617C6B-FC30-4E7C-A20A-791C71106308");
    Register<ModbusControlCmd>(factory, "7AF991F9-B004-4104-AA5A-5130E3E431ED");
    Register<ProfinetControlCmd>(factory, "3EB21C58-18BD-471C-861E-334B08286850");
    Register<EthernetIpControlCmd>(factory, "FFBFBF12-E5A8-4224-B9C6-61339B73BF7C");
    Register<EthernetAsciiControlCmd>(factory, "4E5CA6EA-0592-481C-8B74-B2CBED96BC9C");
    Register<SerialPortAsciiControlCmd>(factory, "21E553B5-4A50-4170-8092-A195E9A43D79");
    Register<DigitalControlCmd>(factory, "C1876429-CE69-43AC-A365-B34EDD852B19");
    Register<AnalogControlCmd>(factory, "C4B72140-7F4C-428E-81AE-58C480591B97");
    Register<MulitExposureActiveIndexCmd>(factory, "6EE49424-FE5C-4785-8649-44F67A221375");
    Register<MulitExposureActiveIndexForAssistCmd>(factory, "8D463461-0BEE-47C2-8621-987F148E69A2");
    Register<StartupRuningCmd>(factory, "6CE5F38D-8A94-409E-8502-0AEF54FEDB9A");
    Register<AssistSensorFpsCmd>(factory, "3906FEF2-00E7-4E84-9719-2794652CACF8");
    Register<ExportRecordProfileCmd>(factory, "3574B565-0ED1-4EC8-BFBA-5EF62170257E");
    Register<ShowProfileCmd>(factory, "F9D4DF9B-022B-4F7A-BA06-EE660972A84B");
    Register<MotionCalibrationCmd>(factory, "470D6737-2DD2-4064-B76D-D648BD766E58");
    Register<MotionCalibrationForAssistCmd>(factory, "FBD4BB57-7CBD-4729-B09E-078E90E68C1A");
    Register<UpgradeCmd>(factory, "717A09BE-F503-4404-B99B-E58C79147277");
    Register<UpgradeForAssistCmd>(factory, "64010AB2-5EAD-4A2C-AE93-41A9DC602B06");
    Register<SystemLayoutCmd>(factory, "178C68E0-00A2-4692-8EBA-C28870D821EC");
    Register<SystemLayoutForAssistCmd>(factory, "4EE11157-8345-477E-A151-B8A3F190D86E");
    Register<MatrixEditCmd>(factory, "83FC654B-1719-4441-B0F4-611C1422C8C0");
    Register<MainSensorToAssistCmd>(factory, "D31A908F-5CB3-4F5F-BAD6-857C4B63E10D");
    Register<RebootCmd>(factory, "7D4B8F02-6C7D-4C8E-A3AF-FFBD4B5A39EE");
    Register<RebootForAssistCmd>(factory, "CF59481C-CC9B-4799-B36C-31C27346CF1E");
    Register<ScanPointCloudTransmissionCmd>(factory, "41AF0E35-502E-4104-A845-503B05A00FE3");
    Register<ScanPointCloudGenCmd>(factory, "BFE87D3A-88AA-4933-A520-724E62E09A0D");
    Register<ScanPartDetectionCmd>(factory, "FAC872FA-D6CC-4402-8DCA-AB7B1066F08F");
    Register<ScanPartDetectionCmdForAssistCmd>(factory, "7821BE58-A0FB-44AC-911C-55D3EC53F895");
    Register<ScanCollectIntensityCmd>(factory, "D948B2AB-58DD-4A7A-8BE0-B15459793DBC");
    Register<ScanCollectIntensityCmdForAssistCmd>(factory, "0A4896F0-BCDE-4E1E-9A17-B822CD0E4A52");
    Register<ResetCommandStateCmd>(factory, "D46E584C-B3BF-4A40-808F-D5F326D4BCE3");
    Register<ScanPointCloudProgressCmd>(factory, "79E0F769-5B28-402C-9331-2ACBBC2274C6");
    Register<PointCloudModelMatchingCmd>(factory, "DDC185D0-B107-41A6-956D-D9C7B4BB6947");
    Register<PointCloudModelMatchingResultCmd>(factory, "2498B304-50DC-4E34-AE6F-3B5983A1659E");
    Register<SdkServerStatisCmd>(factory, "6B032D72-1DDD-40B1-84DB-112B83684A40");
    Register<ScanReGenPointCloundTransmissionCmd>(factory, "3063955D-EDF9-4BE1-A09A-8DCDD01E327D");
    Register<LaserSetupCmd>(factory, "415AE51A-96CA-4137-B71E-3F375525C869");
    Register<LaserSettingCmdForAssist>(factory, "0F4D2DBE-0552-48DD-AE07-0B9232B08E01");
    Register<SdkServerSettingCmd>(factory, "48BD4DD7-A7A2-4466-9F58-E8947E5DF96F");
    Register<ExceptAcceleratedSensorRecoverCmd>(factory, "858024C2-7D6D-4588-86BB-AB8EDE23D6D5");
    Register<ScanHDRCmd>(factory, "0F639B05-9480-4904-BA7C-C151AE4C1430");
    Register<DebugExternalSignalCmd>(factory, "31BFFC18-1A0C-D22B-70AB-E29F3879AFD2");
    Register<ProjectDataUploadCmd>(factory, "353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49");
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
