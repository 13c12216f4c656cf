#include "command/BatchCommands.h"
#include "command/CommandFactory.h"
#include "command/CommandTestSupport.h"
#include "command/JobCommands.h"
#include "command/OutputProtocolCommands.h"
#include "command/PlayJobCommands.h"
#include "command/PointCloudPublicationCommands.h"
#include "command/ProjectCommands.h"
#include "command/ScanPublicationCommands.h"
#include "command/ScanSettingCommands.h"
#include "command/StatusCommands.h"
#include "command/SystemLayoutCommands.h"
#include "command/SystemSettingCommands.h"
#include "command/ToolEditCommands.h"
#include "command/ToolResultCommands.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace Quorvane::command {
namespace {

const std::string kFirstGuid = "5B0E9C1D-2A47-4E8B-9F13-6C2D7A4E0B51";
const std::string kSecondGuid = "C84A1F63-0D2E-4B79-A5C8-3E9F1B6D2A07";

class CommandFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { scope_.Start<CommandFactory>(); }
    CommandFactory& Factory() { return CommandFactory::Instance(); }

    testing::ModuleScope scope_;
};

TEST_F(CommandFactoryTest, CreatesByExactGuidWithFreshRunTimeGuids) {
    ASSERT_TRUE(Factory().RegisterCmd(kFirstGuid,
                                      CommandFactory::MakeCreator<testing::TestRequestCommand>(kFirstGuid)));
    const auto first = Factory().CreateCommandByGuid(kFirstGuid);
    const auto second = Factory().CreateCommandByGuid(kFirstGuid);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetGuid(), kFirstGuid);
    EXPECT_NE(first->GetRunTimeGuid(), second->GetRunTimeGuid());
    EXPECT_EQ(first->GetRunTimeGuid().size(), 36u);
    EXPECT_EQ(Factory().CreateCommandByGuid("d325a6e1-f326-47e9-8228-f69c13a546d9"), nullptr)
        << "GUIDs are looked up case-sensitively";
    EXPECT_EQ(Factory().CreateCommandByGuid(""), nullptr);
}

TEST_F(CommandFactoryTest, OneClassUnderTwoGuidsKeepsEachGuid) {
    Factory().RegisterCmd(kFirstGuid, CommandFactory::MakeCreator<testing::TestRequestCommand>(kFirstGuid));
    Factory().RegisterCmd(kSecondGuid, CommandFactory::MakeCreator<testing::TestRequestCommand>(kSecondGuid));
    const auto first = Factory().CreateCommandByGuid(kFirstGuid);
    const auto second = Factory().CreateCommandByGuid(kSecondGuid);
    EXPECT_EQ(typeid(*first), typeid(*second));
    EXPECT_EQ(second->GetGuid(), kSecondGuid);
}

TEST_F(CommandFactoryTest, TheFirstRegistrationStays) {
    ASSERT_TRUE(Factory().RegisterCmd(kFirstGuid,
                                      CommandFactory::MakeCreator<testing::TestRequestCommand>(kFirstGuid)));
    EXPECT_FALSE(Factory().RegisterCmd(
        kFirstGuid, CommandFactory::MakeCreator<testing::TestPublicationCommand>(kFirstGuid)));
    EXPECT_FALSE(Factory().RegisterCmd(kSecondGuid, CommandFactory::Creator()));
    EXPECT_NE(
        std::dynamic_pointer_cast<testing::TestRequestCommand>(Factory().CreateCommandByGuid(kFirstGuid)),
        nullptr);
    EXPECT_EQ(Factory().CreateCommandByGuid(kSecondGuid), nullptr);
}

TEST(CommandFactoryStartUp, TestFamiliesJoinEveryStartAndShutDownEmptiesTheRegistry) {
    CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
    CommandFactory::StartUp();
    EXPECT_NE(std::dynamic_pointer_cast<testing::TestRequestCommand>(
                  CommandFactory::Instance().CreateCommandByGuid(testing::kProjectGetGuid)),
              nullptr);
    CommandFactory::ShutDown();
    CommandFactory::SetTestFamilies(nullptr);
    CommandFactory::StartUp();
    const auto built = CommandFactory::Instance().CreateCommandByGuid(testing::kProjectGetGuid);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<testing::TestRequestCommand>(built), nullptr)
        << "without the test families the built class stands under the GUID";
    CommandFactory::ShutDown();
}

template <class C>
bool IsA(const std::shared_ptr<VekCommand>& command) {
    return std::dynamic_pointer_cast<C>(command) != nullptr;
}

struct Registration {
    const char* guid;
    bool (*is_expected_class)(const std::shared_ptr<VekCommand>&);
    const char* class_name;
};

// Every GUID the desktop program's factory answers, with the class it builds.
const Registration kProgramRegistrations[] = {
    {"08AC8F2C-C128-4DB7-B152-A86993B4CCC5", &IsA<ProjectGetCmd>, "ProjectGetCmd"},
    {"F97B35F2-A95E-43EC-A880-3D0B210EDE1C", &IsA<CurrentJobGetCmd>, "CurrentJobGetCmd"},
    {"9114511D-7FB2-4076-9519-3284229B8499", &IsA<UpdateToolParameter>, "UpdateToolParameter"},
    {"FA4101AE-957F-49E2-9E04-9C9016EE1D50", &IsA<UpdateToolOutputFeature>, "UpdateToolOutputFeature"},
    {"BBB236D3-A38F-4D69-8E9F-898DE003C2FB", &IsA<UpdateToolOutputBlockData>, "UpdateToolOutputBlockData"},
    {"2BF65434-264B-4BE7-BA9A-6730039A707B", &IsA<ToolRealTimePrimitive>, "ToolRealTimePrimitive"},
    {"58688EA0-A877-419E-9F76-464099BCF439", &IsA<StatisticsParamsPinCmd>, "StatisticsParamsPinCmd"},
    {"53DB0493-A1E8-42A5-ADD7-A9C71D6A24FF", &IsA<ToolListCmd>, "ToolListCmd"},
    {"6124235B-1777-46D0-8B3C-7158A8E48926", &IsA<AddToolCmd>, "AddToolCmd"},
    {"8F9911BC-1BA5-49A6-98CA-E48F9E298E8A", &IsA<RemoveToolCmd>, "RemoveToolCmd"},
    {"71277508-391A-4B99-B524-7DB3E1FE4915", &IsA<RenameToolCmd>, "RenameToolCmd"},
    {"86F28DD3-6D49-4840-A074-0C97DCFEDDC0", &IsA<UpOrDownToolOrderCmd>, "UpOrDownToolOrderCmd"},
    {"78F9F7FE-ACF7-42C0-BE87-6A218103D850", &IsA<DuplicationToolCmd>, "DuplicationToolCmd"},
    {"26C146DC-FF2D-46BC-B98D-89F2D42E5EF5", &IsA<ModifyScanSettingCmd>, "ModifyScanSettingCmd"},
    {"2FF9A41F-CD80-4C9C-84D5-F748C05E47E3", &IsA<GetScanProfileCmd>, "GetScanProfileCmd"},
    {"D325A6E1-F326-47E9-8228-F69C13A546D9", &IsA<CaptureOriginCmdRequest>, "CaptureOriginCmdRequest"},
    {"3FA67F29-E5D5-45B0-AE78-69DC37854BAA", &IsA<CaptureOriginCmdRequest>, "CaptureOriginCmdRequest"},
    {"7F52E98D-9CDF-4998-BF8A-2205D744BFC9", &IsA<NotifyJobActiveToolRunTimeGuidCmd>, "NotifyJobActiveToolRunTimeGuidCmd"},
    {"87D80DA7-170C-4C45-A385-2DF1608430A1", &IsA<BatchJsonCmd>, "BatchJsonCmd"},
    {"3FA1A283-430F-49F3-BB97-49D50010C451", &IsA<BatchPackCmd>, "BatchPackCmd"},
    {"9DD69F4A-A81D-4010-904A-359CCB0F25F9", &IsA<ToolRealOutputParameterCmd>, "ToolRealOutputParameterCmd"},
    {"5A62E6B8-1341-4DBC-BAAA-D49A7200731D", &IsA<ToolsRealtimeVekResultState>, "ToolsRealtimeVekResultState"},
    {"2C900C03-4DA8-46A1-AFDE-0E316E97C7A9", &IsA<ToolRealOutputFeatureCmd>, "ToolRealOutputFeatureCmd"},
    {"F91F58DA-563B-4F90-B44D-D00A5D941EE6", &IsA<SaveCurrentJobCmd>, "SaveCurrentJobCmd"},
    {"3CF8395E-4AB1-4F94-9BE0-751A82AE61E1", &IsA<JobManageCmd>, "JobManageCmd"},
    {"FB943FFE-484E-44D3-9300-0B94B06072C6", &IsA<DeleteJobCmd>, "DeleteJobCmd"},
    {"A0FC8AAA-75DE-4528-8045-457FA1888288", &IsA<SwitchJobCmd>, "SwitchJobCmd"},
    {"45818BBA-A308-48C6-B1C7-4DBCA213773A", &IsA<ParameterStatusStaticsCmd>, "ParameterStatusStaticsCmd"},
    {"801F3603-D655-4ED9-A141-3EFD71B75B0B", &IsA<ResetParameterStatusStaticsCmd>, "ResetParameterStatusStaticsCmd"},
    {"799808FA-1A7E-4EB6-875B-6EC5B02E7580", &IsA<PlayStateParameterRealTimeCmd>, "PlayStateParameterRealTimeCmd"},
    {"9E7B61F9-8BDE-4E87-8C4B-29EB1FDD126A", &IsA<ImportJobCmd>, "ImportJobCmd"},
    {"D7EAB4C6-5448-4F5B-991A-43A4362BE01A", &IsA<ExportJobCmd>, "ExportJobCmd"},
    {"33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7", &IsA<PlayStateCmd>, "PlayStateCmd"},
    {"9E9865B5-3303-4B69-AD0D-22645655231D", &IsA<JobStateCmd>, "JobStateCmd"},
    {"3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7", &IsA<ScanModelCmd>, "ScanModelCmd"},
    {"F0E0FE73-E1D1-43BE-91EE-97F6B470E32D", &IsA<FilterDataCmd>, "FilterDataCmd"},
    {"8D4CE154-E047-4535-975B-75C737A003E7", &IsA<SwitchActiveDeviceCmd>, "SwitchActiveDeviceCmd"},
    {"80A48924-29CD-41D9-AD22-479E78280B33", &IsA<ScanUniformCmd>, "ScanUniformCmd"},
    {"C316FB25-BE01-4D27-8211-7785E58B2C48", &IsA<RemovePlayRecordDataCmd>, "RemovePlayRecordDataCmd"},
    {"70189C4C-310C-4336-B97A-84F860D2CEA1", &IsA<ScanExposureCmd>, "ScanExposureCmd"},
    {"8ED26D98-EF45-4556-92BF-CFEC2AC311D9", &IsA<ScanAdvanceCmd>, "ScanAdvanceCmd"},
    {"67D76724-9620-47F3-BC60-C6076DCDEFD9", &IsA<ScanSolutionCmd>, "ScanSolutionCmd"},
    {"492BC3FC-9212-4772-B811-5313B8DD35A9", &IsA<ScanTriggerSourceCmd>, "ScanTriggerSourceCmd"},
    {"50303EF1-633D-4CD5-A58F-91B4AD1651B0", &IsA<ScanAlignmentCmd>, "ScanAlignmentCmd"},
    {"D2125F5A-4A3C-4542-88AD-B08F1EDE985B", &IsA<ScanTransformCmd>, "ScanTransformCmd"},
    {"25CDE56B-D6E6-4E76-AB53-60A6C66D389B", &IsA<ScanSystemStatusCmd>, "ScanSystemStatusCmd"},
    {"6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D", &IsA<SubSamplingCmd>, "SubSamplingCmd"},
    {"B183769F-7D8F-49C4-A6AC-CC234713A50F", &IsA<ScanROICmd>, "ScanROICmd"},
    {"7AF991F9-B004-4104-AA5A-5130E3E431ED", &IsA<ModbusControlCmd>, "ModbusControlCmd"},
    {"3EB21C58-18BD-471C-861E-334B08286850", &IsA<ProfinetControlCmd>, "ProfinetControlCmd"},
    {"FFBFBF12-E5A8-4224-B9C6-61339B73BF7C", &IsA<EthernetIpControlCmd>, "EthernetIpControlCmd"},
    {"4E5CA6EA-0592-481C-8B74-B2CBED96BC9C", &IsA<EthernetAsciiControlCmd>, "EthernetAsciiControlCmd"},
    {"21E553B5-4A50-4170-8092-A195E9A43D79", &IsA<SerialPortAsciiControlCmd>, "SerialPortAsciiControlCmd"},
    {"C1876429-CE69-43AC-A365-B34EDD852B19", &IsA<DigitalControlCmd>, "DigitalControlCmd"},
    {"C4B72140-7F4C-428E-81AE-58C480591B97", &IsA<AnalogControlCmd>, "AnalogControlCmd"},
    {"6EE49424-FE5C-4785-8649-44F67A221375", &IsA<MulitExposureActiveIndexCmd>, "MulitExposureActiveIndexCmd"},
    {"CB3B806D-2B73-4ADA-B120-51A9F8B66515", &IsA<TrackStatisCmd>, "TrackStatisCmd"},
    {"6CE5F38D-8A94-409E-8502-0AEF54FEDB9A", &IsA<StartupRuningCmd>, "StartupRuningCmd"},
    {"4666277B-4626-433E-AEB0-F80D5EB35001", &IsA<ModifyNetWorkAddress>, "ModifyNetWorkAddress"},
    {"F9D4DF9B-022B-4F7A-BA06-EE660972A84B", &IsA<ShowProfileCmd>, "ShowProfileCmd"},
    {"470D6737-2DD2-4064-B76D-D648BD766E58", &IsA<MotionCalibrationCmd>, "MotionCalibrationCmd"},
    {"717A09BE-F503-4404-B99B-E58C79147277", &IsA<UpgradeCmd>, "UpgradeCmd"},
    {"178C68E0-00A2-4692-8EBA-C28870D821EC", &IsA<SystemLayoutCmd>, "SystemLayoutCmd"},
    {"D31A908F-5CB3-4F5F-BAD6-857C4B63E10D", &IsA<MainSensorToAssistCmd>, "MainSensorToAssistCmd"},
    {"4EE11157-8345-477E-A151-B8A3F190D86E", &IsA<SystemLayoutForAssistCmd>, "SystemLayoutForAssistCmd"},
    {"858024C2-7D6D-4588-86BB-AB8EDE23D6D5", &IsA<ExceptionAcceleratedSensorRecoverCmd>, "ExceptionAcceleratedSensorRecoverCmd"},
    {"83FC654B-1719-4441-B0F4-611C1422C8C0", &IsA<MatrixEditCmd>, "MatrixEditCmd"},
    {"41AF0E35-502E-4104-A845-503B05A00FE3", &IsA<ScanPointCloudTransmissionCmd>, "ScanPointCloudTransmissionCmd"},
    {"3063955D-EDF9-4BE1-A09A-8DCDD01E327D", &IsA<ScanReGenPointCloundTransmissionCmd>, "ScanReGenPointCloundTransmissionCmd"},
    {"BFE87D3A-88AA-4933-A520-724E62E09A0D", &IsA<ScanPointCloudGenCmd>, "ScanPointCloudGenCmd"},
    {"D948B2AB-58DD-4A7A-8BE0-B15459793DBC", &IsA<ScanCollectIntensityCmd>, "ScanCollectIntensityCmd"},
    {"FAC872FA-D6CC-4402-8DCA-AB7B1066F08F", &IsA<ScanPartDetectionCmd>, "ScanPartDetectionCmd"},
    {"D46E584C-B3BF-4A40-808F-D5F326D4BCE3", &IsA<ResetCommandStateCmd>, "ResetCommandStateCmd"},
    {"79E0F769-5B28-402C-9331-2ACBBC2274C6", &IsA<ScanPointCloudProgressCmd>, "ScanPointCloudProgressCmd"},
    {"6B032D72-1DDD-40B1-84DB-112B83684A40", &IsA<SdkServerStatisCmd>, "SdkServerStatisCmd"},
    {"415AE51A-96CA-4137-B71E-3F375525C869", &IsA<LaserSetupCmd>, "LaserSetupCmd"},
    {"48BD4DD7-A7A2-4466-9F58-E8947E5DF96F", &IsA<SdkServerSettingCmd>, "SdkServerSettingCmd"},
    {"2692005D-7A49-4054-BB9A-028B9AD7B9B3", &IsA<ScanPartMatchingCmd>, "ScanPartMatchingCmd"},
    {"DDC185D0-B107-41A6-956D-D9C7B4BB6947", &IsA<PointCloudModelMatchingCmd>, "PointCloudModelMatchingCmd"},
    {"2498B304-50DC-4E34-AE6F-3B5983A1659E", &IsA<PointCloudModelMatchingResultCmd>, "PointCloudModelMatchingResultCmd"},
    {"353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49", &IsA<ProjectDataUploadCmd>, "ProjectDataUploadCmd"},
    {"0F639B05-9480-4904-BA7C-C151AE4C1430", &IsA<ScanHDRCmd>, "ScanHDRCmd"},
    {"31BFFC18-1A0C-D22B-70AB-E29F3879AFD2", &IsA<DebugExternalSignalCmd>, "DebugExternalSignalCmd"},
};

TEST(CommandFactoryStartUp, TheProgramsFactoryBuildsEveryRegisteredCommandAsItsClass) {
    CommandFactory::SetTestFamilies(nullptr);
    CommandFactory::StartUp();
    std::set<std::string> guids;
    for (const Registration& row : kProgramRegistrations) {
        guids.insert(row.guid);
        const auto command = CommandFactory::Instance().CreateCommandByGuid(row.guid);
        ASSERT_NE(command, nullptr) << row.class_name << " has no entry under " << row.guid;
        EXPECT_TRUE(row.is_expected_class(command)) << row.guid << " builds no " << row.class_name;
        EXPECT_EQ(command->GetGuid(), row.guid);
    }
    EXPECT_EQ(guids.size(), 83u) << "the table names each GUID once";
    EXPECT_EQ(CommandFactory::Instance().CreateCommandByGuid(LogMsgCmd::kGuid), nullptr)
        << "the log message is made by the logic module, not by the factory";
    CommandFactory::ShutDown();
}

}  // namespace
}  // namespace Quorvane::command
