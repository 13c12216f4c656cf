#include "Quorvane/accelerator/CameraRpcHandle.h"
#include "Quorvane/accelerator/RecordingCameraTestSupport.h"
#include "Quorvane/accelerator/RemoteCameraSDK.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/accelerator/RpcTestSupport.h"
#include "common/testing/LogLineCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <numeric>
#include <set>

namespace Quorvane {
namespace {

using namespace std::chrono_literals;
using testing::Text;

// An accelerator's remote camera driving a recording camera on a head
// over loopback.
class CameraProcedures : public ::testing::Test {
protected:
    void SetUp() override {
        const rpc::RpcServerOptions options = testing::LoopbackServerOptions(2);
        server = std::make_shared<rpc::RpcServer>(options);
        handle->RegisterRpcServerHandle(server);
        server->AsyncRun();
        ASSERT_TRUE(client.Connect("127.0.0.1", server->Port(), 20s));
    }

    std::shared_ptr<testing::RecordingCamera> recording = std::make_shared<testing::RecordingCamera>();
    std::shared_ptr<CameraRpcHandle> handle = std::make_shared<CameraRpcHandle>(recording);
    std::shared_ptr<rpc::RpcServer> server;
    rpc::RpcClient client;
    RemoteCameraSDK camera{client};
};

TEST_F(CameraProcedures, EveryOperationReachesTheHeadsCameraWithItsArgumentsAndResult) {
    std::array<std::int32_t, 22> block{};
    std::iota(block.begin(), block.end(), 1);  // the 22nd is not sent
    const std::uint32_t u32s[2] = {4000000000u, 4000000000u};
    const double doubles[2] = {0.25, 0.25};
    const struct {
        std::string call;
        std::string result;
        std::function<std::string()> run;
    } rows[] = {
        {"RegisterHardwareInit()", "1", [&] { return Text(camera.RegisterHardwareInit()); }},
        {"GetLibVersion(SN-1)", "-1234", [&] { return Text(camera.GetLibVersion(std::string("SN-1"))); }},
        {"SetReverseMode(2)", "",
         [&] {
             camera.SetReverseMode(2);
             return std::string();
         }},
        {"GetCmosMaxImageSize()", "1280,1024", [&] { return Text(camera.GetCmosMaxImageSize()); }},
        {"GetImageWidth()", "-1234", [&] { return Text(camera.GetImageWidth()); }},
        {"GetImageHeight()", "-1234", [&] { return Text(camera.GetImageHeight()); }},
        {"SetDriveMode(2)", "1",
         [&] { return Text(camera.SetDriveMode(static_cast<CameraSDK::EImageMode>(258))); }},
        {"SetROIValues(-5,-5,-5,-5)", "1", [&] { return Text(camera.SetROIValues(-5, -5, -5, -5)); }},
        {"GetDriveMode()", "17", [&] { return Text(camera.GetDriveMode()); }},
        {"SetTriSource(2)", "",
         [&] {
             camera.SetTriSource(static_cast<CameraSDK::ETriggerSource>(258));
             return std::string();
         }},
        {"VekSoftTrigger()", "",
         [&] {
             camera.VekSoftTrigger();
             return std::string();
         }},
        {"SetExtTriggerState(4000000000)", "",
         [&] {
             camera.SetExtTriggerState(4000000000u);
             return std::string();
         }},
        {"SetDoorControlEn(1)", "",
         [&] {
             camera.SetDoorControlEn(true);
             return std::string();
         }},
        {"SetTriDelayStandard(2)", "",
         [&] {
             camera.SetTriDelayStandard(static_cast<CameraSDK::ETriDelayStandard>(258));
             return std::string();
         }},
        {"SetTriDelay(1099511627776)", "",
         [&] {
             camera.SetTriDelay(std::uint64_t{1} << 40);
             return std::string();
         }},
        {"SetTriggerSpace(1099511627776)", "",
         [&] {
             camera.SetTriggerSpace(std::uint64_t{1} << 40);
             return std::string();
         }},
        {"SetTraceMode(2)", "",
         [&] {
             camera.SetTraceMode(static_cast<CameraSDK::ETraceMode>(258));
             return std::string();
         }},
        {"SetTraceReverseDistance(1099511627776)", "",
         [&] {
             camera.SetTraceReverseDistance(std::uint64_t{1} << 40);
             return std::string();
         }},
        {"TransferMaxFrameValue()", "4000000001", [&] { return Text(camera.TransferMaxFrameValue()); }},
        {"GetEncoderHz()", "4000000001", [&] { return Text(camera.GetEncoderHz()); }},
        {"SetExposureNum(4000000000)", "",
         [&] {
             camera.SetExposureNum(4000000000u);
             return std::string();
         }},
        {"SetExposureTime(4000000000,4000000000)", "",
         [&] {
             camera.SetExposureTime(4000000000u, 4000000000u);
             return std::string();
         }},
        {"SetMasterGroupId(4000000000)", "",
         [&] {
             camera.SetMasterGroupId(4000000000u);
             return std::string();
         }},
        {"SetMasterState(1)", "",
         [&] {
             camera.SetMasterState(true);
             return std::string();
         }},
        {"SetGlobalControl(1)", "",
         [&] {
             camera.SetGlobalControl(true);
             return std::string();
         }},
        {"GetGlobalControlState()", "-1234", [&] { return Text(camera.GetGlobalControlState()); }},
        {"SetRisThresholdValue(4000000000)", "",
         [&] {
             camera.SetRisThresholdValue(4000000000u);
             return std::string();
         }},
        {"SetStripWidthMin(4000000000)", "",
         [&] {
             camera.SetStripWidthMin(4000000000u);
             return std::string();
         }},
        {"SetStripWidthMax(4000000000)", "",
         [&] {
             camera.SetStripWidthMax(4000000000u);
             return std::string();
         }},
        {"SetScanStrategy(-5)", "",
         [&] {
             camera.SetScanStrategy(-5);
             return std::string();
         }},
        {"ChangeCollectModel(2)", "",
         [&] {
             camera.ChangeCollectModel(static_cast<CameraSDK::ECollectType>(258));
             return std::string();
         }},
        {"GetCollectMode()", "1", [&] { return Text(camera.GetCollectMode()); }},
        {"SetStripRebuildValue(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21)", "",
         [&] {
             camera.SetStripRebuildValue(block.data());
             return std::string();
         }},
        {"SetMeasuringRange(4000000000,4000000000,0.25,0.25)", "",
         [&] {
             camera.SetMeasuringRange(u32s[0], u32s[1], doubles[0], doubles[1]);
             return std::string();
         }},
        {"SetRoiOffset(4000000000,4000000000)", "",
         [&] {
             camera.SetRoiOffset(u32s[0], u32s[1]);
             return std::string();
         }},
        {"GetSensorTimeStamp()", "1099511627783", [&] { return Text(camera.GetSensorTimeStamp()); }},
        {"GetSensorEncoderStamp()", "1099511627783", [&] { return Text(camera.GetSensorEncoderStamp()); }},
        {"ResetFrameID()", "",
         [&] {
             camera.ResetFrameID();
             return std::string();
         }},
        {"GetSensorTemperature()", "-1234", [&] { return Text(camera.GetSensorTemperature()); }},
        {"GetSensorDebugTemperature()", "4000000001",
         [&] { return Text(camera.GetSensorDebugTemperature()); }},
        {"GetCpuTemperature()", "37.5", [&] { return Text(camera.GetCpuTemperature()); }},
        {"GetStripReleaseNum()", "1099511627783", [&] { return Text(camera.GetStripReleaseNum()); }},
        {"ResetStripReleaseNum()", "",
         [&] {
             camera.ResetStripReleaseNum();
             return std::string();
         }},
        {"GetTriggerDrop()", "1099511627783", [&] { return Text(camera.GetTriggerDrop()); }},
        {"ResetTriggerDrop()", "",
         [&] {
             camera.ResetTriggerDrop();
             return std::string();
         }},
        {"GetProfileCallbackDrop()", "1099511627783", [&] { return Text(camera.GetProfileCallbackDrop()); }},
        {"ResetProfileCallbackDrop()", "",
         [&] {
             camera.ResetProfileCallbackDrop();
             return std::string();
         }},
        {"OpenLaser()", "",
         [&] {
             camera.OpenLaser();
             return std::string();
         }},
        {"CloseLaser()", "",
         [&] {
             camera.CloseLaser();
             return std::string();
         }},
        {"SetLaserPower(2.5)", "",
         [&] {
             camera.SetLaserPower(2.5f);
             return std::string();
         }},
        {"SetLaserMode(4000000000)", "",
         [&] {
             camera.SetLaserMode(4000000000u);
             return std::string();
         }},
        {"GetDigitalPOTResolution()", "4000000001", [&] { return Text(camera.GetDigitalPOTResolution()); }},
        {"SetOutEvent(4000000000,4000000000)", "",
         [&] {
             camera.SetOutEvent(4000000000u, 4000000000u);
             return std::string();
         }},
        {"SetOutWidth(4000000000,4000000000)", "",
         [&] {
             camera.SetOutWidth(4000000000u, 4000000000u);
             return std::string();
         }},
        {"SetOutputSWTrigger(4000000000)", "",
         [&] {
             camera.SetOutputSWTrigger(4000000000u);
             return std::string();
         }},
        {"SetOutDelayEn(4000000000,4000000000)", "",
         [&] {
             camera.SetOutDelayEn(4000000000u, 4000000000u);
             return std::string();
         }},
        {"SetOutDelay(4000000000,1099511627776)", "",
         [&] {
             camera.SetOutDelay(4000000000u, std::uint64_t{1} << 40);
             return std::string();
         }},
        {"SetOutMode(4000000000,4000000000)", "",
         [&] {
             camera.SetOutMode(4000000000u, 4000000000u);
             return std::string();
         }},
        {"SetOutPolarity(4000000000,4000000000)", "",
         [&] {
             camera.SetOutPolarity(4000000000u, 4000000000u);
             return std::string();
         }},
        {"WRFifo(4000000000)", "",
         [&] {
             camera.WRFifo(4000000000u);
             return std::string();
         }},
        {"SetExtTriDelayStandard(4000000000,4000000000)", "",
         [&] {
             camera.SetExtTriDelayStandard(4000000000u, 4000000000u);
             return std::string();
         }},
        {"SetDigitalOutputEnState(4000000000,4000000000)", "",
         [&] {
             camera.SetDigitalOutputEnState(4000000000u, 4000000000u);
             return std::string();
         }},
        {"SetDADelayEnState(4000000000)", "",
         [&] {
             camera.SetDADelayEnState(4000000000u);
             return std::string();
         }},
        {"SetDAOutputDelay(4000000000)", "",
         [&] {
             camera.SetDAOutputDelay(4000000000u);
             return std::string();
         }},
        {"DAWrite(-5)", "",
         [&] {
             camera.DAWrite(-5);
             return std::string();
         }},
        {"SetFpgaSampleStrategy(2)", "",
         [&] {
             camera.SetFpgaSampleStrategy(static_cast<CameraSDK::EFpgaSampleStrategy>(258));
             return std::string();
         }},
        {"SetFpgaSampleParam(-5,-5,-5,-5,-5)", "",
         [&] {
             camera.SetFpgaSampleParam(-5, -5, -5, -5, -5);
             return std::string();
         }},
        {"UpdateLedState(1)", "",
         [&] {
             camera.UpdateLedState(true);
             return std::string();
         }},
        {"SetGain(4000000000)", "",
         [&] {
             camera.SetGain(4000000000u);
             return std::string();
         }},
        {"SetSensingMode(2)", "",
         [&] {
             camera.SetSensingMode(static_cast<CameraSDK::ESensingMode>(258));
             return std::string();
         }},
        {"SetHDRParam(2,65535)", "",
         [&] {
             camera.SetHDRParam(258, std::uint16_t{65535});
             return std::string();
         }},
        {"SetHDRParam24(0.25,0.25,0.25)", "",
         [&] {
             camera.SetHDRParam24(0.25, 0.25, 0.25);
             return std::string();
         }},
        {"SetExternSignalFilter(4000000000)", "",
         [&] {
             camera.SetExternSignalFilter(4000000000u);
             return std::string();
         }},
        {"SetBrFlag(1)", "",
         [&] {
             camera.SetBrFlag(true);
             return std::string();
         }},
        {"SetContinuousFlag(1)", "",
         [&] {
             camera.SetContinuousFlag(true);
             return std::string();
         }},
        {"SetFpgaContinuous(2)", "",
         [&] {
             camera.SetFpgaContinuous(static_cast<CameraSDK::EFpgaContinuousMode>(258));
             return std::string();
         }},
    };
    ASSERT_EQ(std::size(rows), 76u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.run(), row.result) << row.call;
        EXPECT_EQ(recording->LastCall(), row.call);
    }
    EXPECT_EQ(recording->Calls().size(), 76u) << "one camera call per operation";
    EXPECT_TRUE(camera.InitCameraSDK());
    camera.RegisterEventHandler(CameraSDK::Image, nullptr);
    EXPECT_EQ(recording->Calls().size(), 76u) << "answered on the accelerator";
}

TEST_F(CameraProcedures, TheWireFormIsCheckedOnTheHead) {
    // Only the low eight bits of an enumeration count.
    client.CallVoid("SetTriSource", 20s, 258);
    EXPECT_EQ(recording->LastCall(), "SetTriSource(2)");
    client.CallVoid("SetFpgaContinuous", 20s, 258u);
    EXPECT_EQ(recording->LastCall(), "SetFpgaContinuous(2)");
    // A short block is padded with zeros; a long one never reaches the camera.
    client.CallVoid("SetStripRebuildValue", 20s, std::vector<int>{7, 8});
    EXPECT_EQ(recording->LastCall(), "SetStripRebuildValue(7,8,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)");
    const std::size_t before = recording->Calls().size();
    EXPECT_THROW(client.CallVoid("SetStripRebuildValue", 20s, std::vector<int>(22, 1)), rpc::RpcCallError);
    EXPECT_THROW(client.CallVoid("SetExposureNum", 20s, -1), rpc::RpcCallError) << "negative for unsigned";
    EXPECT_EQ(recording->Calls().size(), before);
    // The pair comes as a two-element array, first member first.
    EXPECT_EQ((client.Call<std::vector<int>>("GetCmosMaxImageSize", 20s)), (std::vector<int>{1280, 1024}));
    for (const char* name : {"InitCameraSDK", "RegisterEventHandler"}) {
        try {
            client.CallVoid(name, 20s);
            ADD_FAILURE() << name << " was served";
        } catch (const rpc::RpcCallError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "unknown function: " + std::to_string(rpc::FunctionId(name)));
        }
    }
    EXPECT_EQ(recording->Calls().size(), before + 1);
}

// A head that answers the temperature with an integer and fails a name.
class OddHead {
public:
    std::int32_t Temperature(rpc::ConnectionRef) { return 37; }
    std::int32_t Width(rpc::ConnectionRef) { throw std::runtime_error("no sensor"); }
};

TEST(RemoteCamera, FailuresAreLoggedWithTheProcedureAndGiveTheFamilysValue) {
    testing::SpdlogCapture log;
    OddHead odd;
    const rpc::RpcServerOptions options = testing::LoopbackServerOptions();
    rpc::RpcServer head(options);
    head.Register("GetCpuTemperature", &odd, &OddHead::Temperature);
    head.Register("GetImageWidth", &odd, &OddHead::Width);
    head.AsyncRun();
    rpc::RpcClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", head.Port(), 20s));
    RemoteCameraSDK camera(client);
    EXPECT_FLOAT_EQ(camera.GetCpuTemperature(), 37.0f) << "an integer answer is converted";
    EXPECT_EQ(camera.GetImageWidth(), 0);
    EXPECT_NE(log.Text().find("error no sensor [GetImageWidth]"), std::string::npos);
    EXPECT_FALSE(camera.SetDriveMode(CameraSDK::SubSampled));
    EXPECT_NE(log.Text().find("[SetDriveMode]"), std::string::npos) << "a name the head does not serve";
}

TEST(RemoteCamera, ASilentHeadGivesZeroFalseOrNothingAfterTheWait) {
    testing::SpdlogCapture log;
    rpc::RpcClientOptions options;
    options.reconnect_attempts = 0;
    rpc::RpcClient client(options);
    client.Connect("127.0.0.1", 1, 100ms);  // nobody listens there
    RemoteCameraSDK camera(client);
    EXPECT_TRUE(camera.InitCameraSDK());
    auto width = std::async(std::launch::async, [&camera] { return camera.GetImageWidth(); });
    auto init = std::async(std::launch::async, [&camera] { return camera.RegisterHardwareInit(); });
    auto drive =
        std::async(std::launch::async, [&camera] { return camera.SetDriveMode(CameraSDK::SubSampled); });
    auto roi = std::async(std::launch::async, [&camera] { return camera.SetROIValues(1, 2, 3, 4); });
    auto size = std::async(std::launch::async, [&camera] { return camera.GetCmosMaxImageSize(); });
    auto trigger =
        std::async(std::launch::async, [&camera] { camera.SetTriSource(CameraSDK::ExternalTrigger); });
    EXPECT_EQ(width.get(), 0);
    EXPECT_FALSE(init.get());
    EXPECT_FALSE(drive.get());
    EXPECT_FALSE(roi.get());
    EXPECT_EQ(size.get(), std::make_pair(0, 0));
    trigger.get();
    EXPECT_NE(log.Text().find("error timeout or deferred [GetImageWidth]"), std::string::npos);
}

TEST(CameraProcedureTable, NamesAreDistinctAndTheirIdsToo) {
    const auto& names = CameraRpcHandle::ProcedureNames();
    ASSERT_EQ(names.size(), 76u);
    std::set<std::string> all(names.begin(), names.end());
    for (const char* logic :
         {"ModifyAcceleratorJoined", "DownloadDataDir", "Ping", "UploadFile", "RemovePath",
          "AcceleratorHeartbeat", "TryHandShake", "Reboot", "SensorWorkMode", "GetSensorSystemInfo"}) {
        all.insert(logic);
    }
    EXPECT_EQ(all.size(), 86u);
    std::set<std::uint32_t> ids;
    for (const auto& name : all) {
        ids.insert(rpc::FunctionId(name));
    }
    EXPECT_EQ(ids.size(), all.size()) << "no two procedures share a function id";
}

}  // namespace
}  // namespace Quorvane
