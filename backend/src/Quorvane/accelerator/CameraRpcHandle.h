#pragma once

#include "Quorvane/accelerator/RpcServerHandle.h"
#include "Quorvane/camera/CameraSDK.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane {

namespace rpc {
class RpcConnection;
}

// The head's camera served call by call to its accelerator: each procedure
// runs the camera operation of the same name and answers its result.
// Enumerations arrive as integers, of which the low eight bits count.
class CameraRpcHandle : public RpcServerHandle {
public:
    using Connection = std::weak_ptr<rpc::RpcConnection>;

    explicit CameraRpcHandle(std::shared_ptr<CameraSDK> camera);
    // The 76 procedure names, in registration order.
    static const std::vector<std::string>& ProcedureNames();

    void RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer> server) override;

    bool RegisterHardwareInit(Connection connection);
    std::int32_t GetLibVersion(Connection connection, std::string first);
    void SetReverseMode(Connection connection, std::int32_t first);
    std::pair<std::int32_t, std::int32_t> GetCmosMaxImageSize(Connection connection);
    std::int32_t GetImageWidth(Connection connection);
    std::int32_t GetImageHeight(Connection connection);
    bool SetDriveMode(Connection connection, std::int32_t first);
    bool SetROIValues(Connection connection, std::int32_t first, std::int32_t second, std::int32_t third,
                      std::int32_t fourth);
    std::int32_t GetDriveMode(Connection connection);
    void SetTriSource(Connection connection, std::int32_t first);
    void VekSoftTrigger(Connection connection);
    void SetExtTriggerState(Connection connection, std::uint32_t first);
    void SetDoorControlEn(Connection connection, bool first);
    void SetTriDelayStandard(Connection connection, std::int32_t first);
    void SetTriDelay(Connection connection, std::uint64_t first);
    void SetTriggerSpace(Connection connection, std::uint64_t first);
    void SetTraceMode(Connection connection, std::int32_t first);
    void SetTraceReverseDistance(Connection connection, std::uint64_t first);
    std::uint32_t TransferMaxFrameValue(Connection connection);
    std::uint32_t GetEncoderHz(Connection connection);
    void SetExposureNum(Connection connection, std::uint32_t first);
    void SetExposureTime(Connection connection, std::uint32_t first, std::uint32_t second);
    void SetMasterGroupId(Connection connection, std::uint32_t first);
    void SetMasterState(Connection connection, bool first);
    void SetGlobalControl(Connection connection, bool first);
    std::int32_t GetGlobalControlState(Connection connection);
    void SetRisThresholdValue(Connection connection, std::uint32_t first);
    void SetStripWidthMin(Connection connection, std::uint32_t first);
    void SetStripWidthMax(Connection connection, std::uint32_t first);
    void SetScanStrategy(Connection connection, std::int32_t first);
    void ChangeCollectModel(Connection connection, std::int32_t first);
    std::int32_t GetCollectMode(Connection connection);
    void SetStripRebuildValue(Connection connection, std::array<std::int32_t, 21> first);
    void SetMeasuringRange(Connection connection, const std::uint32_t& first, const std::uint32_t& second,
                           const double& third, const double& fourth);
    void SetRoiOffset(Connection connection, const std::uint32_t& first, const std::uint32_t& second);
    std::uint64_t GetSensorTimeStamp(Connection connection);
    std::uint64_t GetSensorEncoderStamp(Connection connection);
    void ResetFrameID(Connection connection);
    std::int32_t GetSensorTemperature(Connection connection);
    std::uint32_t GetSensorDebugTemperature(Connection connection);
    float GetCpuTemperature(Connection connection);
    std::uint64_t GetStripReleaseNum(Connection connection);
    void ResetStripReleaseNum(Connection connection);
    std::uint64_t GetTriggerDrop(Connection connection);
    void ResetTriggerDrop(Connection connection);
    std::uint64_t GetProfileCallbackDrop(Connection connection);
    void ResetProfileCallbackDrop(Connection connection);
    void OpenLaser(Connection connection);
    void CloseLaser(Connection connection);
    void SetLaserPower(Connection connection, float first);
    void SetLaserMode(Connection connection, std::uint32_t first);
    std::uint32_t GetDigitalPOTResolution(Connection connection);
    void SetOutEvent(Connection connection, std::uint32_t first, std::uint32_t second);
    void SetOutWidth(Connection connection, std::uint32_t first, std::uint32_t second);
    void SetOutputSWTrigger(Connection connection, std::uint32_t first);
    void SetOutDelayEn(Connection connection, std::uint32_t first, std::uint32_t second);
    void SetOutDelay(Connection connection, std::uint32_t first, std::uint64_t second);
    void SetOutMode(Connection connection, std::uint32_t first, std::uint32_t second);
    void SetOutPolarity(Connection connection, std::uint32_t first, std::uint32_t second);
    void WRFifo(Connection connection, std::uint32_t first);
    void SetExtTriDelayStandard(Connection connection, std::uint32_t first, std::uint32_t second);
    void SetDigitalOutputEnState(Connection connection, std::uint32_t first, std::uint32_t second);
    void SetDADelayEnState(Connection connection, std::uint32_t first);
    void SetDAOutputDelay(Connection connection, std::uint32_t first);
    void DAWrite(Connection connection, std::int32_t first);
    void SetFpgaSampleStrategy(Connection connection, std::int32_t first);
    void SetFpgaSampleParam(Connection connection, std::int32_t first, std::int32_t second,
                            std::int32_t third, std::int32_t fourth, std::int32_t fifth);
    void UpdateLedState(Connection connection, bool first);
    void SetGain(Connection connection, std::uint32_t first);
    void SetSensingMode(Connection connection, std::int32_t first);
    void SetHDRParam(Connection connection, std::int32_t first, std::uint16_t second);
    void SetHDRParam24(Connection connection, double first, double second, double third);
    void SetExternSignalFilter(Connection connection, std::uint32_t first);
    void SetBrFlag(Connection connection, bool first);
    void SetContinuousFlag(Connection connection, bool first);
    void SetFpgaContinuous(Connection connection, std::uint32_t first);

private:
    std::shared_ptr<CameraSDK> camera_;
};

}  // namespace Quorvane
