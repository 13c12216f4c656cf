/*
 * Exposes a CameraSDK object to remote callers: each procedure name is bound to one handler, and
 * each handler makes one call on the shared camera and returns its result, if there is one.
 * RegisterRpcServerHandle does the binding, and ProcedureNames lists the same names for those who
 * need them without a server. Handlers take the connection first and ignore it, so the answer does
 * not depend on who calls. Most enumerations arrive as 32-bit integers and are cut to their low
 * byte, while those read back are widened to integers. The handlers hold no lock and check no
 * ranges, so ordering and validation rest with the camera and the caller.
 */
#include "Quorvane/accelerator/CameraRpcHandle.h"

#include "Quorvane/accelerator/RpcServer.h"

namespace Quorvane {
namespace {

// Only the low eight bits of an enumeration's integer reach the camera.
template <class Enumeration, class Integer>
Enumeration LowByte(Integer value) {
    // The inner cast keeps the value modulo 256, so 258 becomes 2, 256 becomes 0 and -1 becomes
    // 255. The result is not compared with the named enumerators, so a byte without a name is
    // passed on as it is.
    return static_cast<Enumeration>(static_cast<std::uint8_t>(value));
}

}  // namespace

// Shares ownership, so the camera lives at least as long as this handle. The pointer must not be
// null: the handlers dereference it without a check.
CameraRpcHandle::CameraRpcHandle(std::shared_ptr<CameraSDK> camera) : camera_(std::move(camera)) {}

// The names in the order in which RegisterRpcServerHandle binds them. Nothing in the code ties the
// two lists together, so a procedure that is added, renamed or removed has to be changed in both.
const std::vector<std::string>& CameraRpcHandle::ProcedureNames() {
    // Built once, on the first call, which C++ makes thread-safe; the returned reference stays
    // valid until the program's static objects are destroyed.
    static const std::vector<std::string> names{
        "RegisterHardwareInit",
        "GetLibVersion",
        "SetReverseMode",
        "GetCmosMaxImageSize",
        "GetImageWidth",
        "GetImageHeight",
        "SetDriveMode",
        "SetROIValues",
        "GetDriveMode",
        "SetTriSource",
        "VekSoftTrigger",
        "SetExtTriggerState",
        "SetDoorControlEn",
        "SetTriDelayStandard",
        "SetTriDelay",
        "SetTriggerSpace",
        "SetTraceMode",
        "SetTraceReverseDistance",
        "TransferMaxFrameValue",
        "GetEncoderHz",
        "SetExposureNum",
        "SetExposureTime",
        "SetMasterGroupId",
        "SetMasterState",
        "SetGlobalControl",
        "GetGlobalControlState",
        "SetRisThresholdValue",
        "SetStripWidthMin",
        "SetStripWidthMax",
        "SetScanStrategy",
        "ChangeCollectModel",
        "GetCollectMode",
        "SetStripRebuildValue",
        "SetMeasuringRange",
        "SetRoiOffset",
        "GetSensorTimeStamp",
        "GetSensorEncoderStamp",
        "ResetFrameID",
        "GetSensorTemperature",
        "GetSensorDebugTemperature",
        "GetCpuTemperature",
        "GetStripReleaseNum",
        "ResetStripReleaseNum",
        "GetTriggerDrop",
        "ResetTriggerDrop",
        "GetProfileCallbackDrop",
        "ResetProfileCallbackDrop",
        "OpenLaser",
        "CloseLaser",
        "SetLaserPower",
        "SetLaserMode",
        "GetDigitalPOTResolution",
        "SetOutEvent",
        "SetOutWidth",
        "SetOutputSWTrigger",
        "SetOutDelayEn",
        "SetOutDelay",
        "SetOutMode",
        "SetOutPolarity",
        "WRFifo",
        "SetExtTriDelayStandard",
        "SetDigitalOutputEnState",
        "SetDADelayEnState",
        "SetDAOutputDelay",
        "DAWrite",
        "SetFpgaSampleStrategy",
        "SetFpgaSampleParam",
        "UpdateLedState",
        "SetGain",
        "SetSensingMode",
        "SetHDRParam",
        "SetHDRParam24",
        "SetExternSignalFilter",
        "SetBrFlag",
        "SetContinuousFlag",
        "SetFpgaContinuous",
    };
    return names;
}

// Binds each name to its member function on this object. The server is given a plain this pointer,
// which does not keep the handle alive, so the handle must outlive the last call the server can
// make through it. The server pointer is used only during this function and is not stored in the
// handle.
void CameraRpcHandle::RegisterRpcServerHandle(std::shared_ptr<rpc::RpcServer> server) {
    // The string is the name a remote caller uses and the member pointer is what runs. The
    // compiler cannot check that the two agree, so a wrong pairing would show only when the
    // procedure is called.
    server->Register("RegisterHardwareInit", this, &CameraRpcHandle::RegisterHardwareInit);
    server->Register("GetLibVersion", this, &CameraRpcHandle::GetLibVersion);
    server->Register("SetReverseMode", this, &CameraRpcHandle::SetReverseMode);
    server->Register("GetCmosMaxImageSize", this, &CameraRpcHandle::GetCmosMaxImageSize);
    server->Register("GetImageWidth", this, &CameraRpcHandle::GetImageWidth);
    server->Register("GetImageHeight", this, &CameraRpcHandle::GetImageHeight);
    server->Register("SetDriveMode", this, &CameraRpcHandle::SetDriveMode);
    server->Register("SetROIValues", this, &CameraRpcHandle::SetROIValues);
    server->Register("GetDriveMode", this, &CameraRpcHandle::GetDriveMode);
    server->Register("SetTriSource", this, &CameraRpcHandle::SetTriSource);
    server->Register("VekSoftTrigger", this, &CameraRpcHandle::VekSoftTrigger);
    server->Register("SetExtTriggerState", this, &CameraRpcHandle::SetExtTriggerState);
    server->Register("SetDoorControlEn", this, &CameraRpcHandle::SetDoorControlEn);
    server->Register("SetTriDelayStandard", this, &CameraRpcHandle::SetTriDelayStandard);
    server->Register("SetTriDelay", this, &CameraRpcHandle::SetTriDelay);
    server->Register("SetTriggerSpace", this, &CameraRpcHandle::SetTriggerSpace);
    server->Register("SetTraceMode", this, &CameraRpcHandle::SetTraceMode);
    server->Register("SetTraceReverseDistance", this, &CameraRpcHandle::SetTraceReverseDistance);
    server->Register("TransferMaxFrameValue", this, &CameraRpcHandle::TransferMaxFrameValue);
    server->Register("GetEncoderHz", this, &CameraRpcHandle::GetEncoderHz);
    server->Register("SetExposureNum", this, &CameraRpcHandle::SetExposureNum);
    server->Register("SetExposureTime", this, &CameraRpcHandle::SetExposureTime);
    server->Register("SetMasterGroupId", this, &CameraRpcHandle::SetMasterGroupId);
    server->Register("SetMasterState", this, &CameraRpcHandle::SetMasterState);
    server->Register("SetGlobalControl", this, &CameraRpcHandle::SetGlobalControl);
    server->Register("GetGlobalControlState", this, &CameraRpcHandle::GetGlobalControlState);
    server->Register("SetRisThresholdValue", this, &CameraRpcHandle::SetRisThresholdValue);
    server->Register("SetStripWidthMin", this, &CameraRpcHandle::SetStripWidthMin);
    server->Register("SetStripWidthMax", this, &CameraRpcHandle::SetStripWidthMax);
    server->Register("SetScanStrategy", this, &CameraRpcHandle::SetScanStrategy);
    server->Register("ChangeCollectModel", this, &CameraRpcHandle::ChangeCollectModel);
    server->Register("GetCollectMode", this, &CameraRpcHandle::GetCollectMode);
    server->Register("SetStripRebuildValue", this, &CameraRpcHandle::SetStripRebuildValue);
    server->Register("SetMeasuringRange", this, &CameraRpcHandle::SetMeasuringRange);
    server->Register("SetRoiOffset", this, &CameraRpcHandle::SetRoiOffset);
    server->Register("GetSensorTimeStamp", this, &CameraRpcHandle::GetSensorTimeStamp);
    server->Register("GetSensorEncoderStamp", this, &CameraRpcHandle::GetSensorEncoderStamp);
    server->Register("ResetFrameID", this, &CameraRpcHandle::ResetFrameID);
    server->Register("GetSensorTemperature", this, &CameraRpcHandle::GetSensorTemperature);
    server->Register("GetSensorDebugTemperature", this, &CameraRpcHandle::GetSensorDebugTemperature);
    server->Register("GetCpuTemperature", this, &CameraRpcHandle::GetCpuTemperature);
    server->Register("GetStripReleaseNum", this, &CameraRpcHandle::GetStripReleaseNum);
    server->Register("ResetStripReleaseNum", this, &CameraRpcHandle::ResetStripReleaseNum);
    server->Register("GetTriggerDrop", this, &CameraRpcHandle::GetTriggerDrop);
    server->Register("ResetTriggerDrop", this, &CameraRpcHandle::ResetTriggerDrop);
    server->Register("GetProfileCallbackDrop", this, &CameraRpcHandle::GetProfileCallbackDrop);
    server->Register("ResetProfileCallbackDrop", this, &CameraRpcHandle::ResetProfileCallbackDrop);
    server->Register("OpenLaser", this, &CameraRpcHandle::OpenLaser);
    server->Register("CloseLaser", this, &CameraRpcHandle::CloseLaser);
    server->Register("SetLaserPower", this, &CameraRpcHandle::SetLaserPower);
    server->Register("SetLaserMode", this, &CameraRpcHandle::SetLaserMode);
    server->Register("GetDigitalPOTResolution", this, &CameraRpcHandle::GetDigitalPOTResolution);
    server->Register("SetOutEvent", this, &CameraRpcHandle::SetOutEvent);
    server->Register("SetOutWidth", this, &CameraRpcHandle::SetOutWidth);
    server->Register("SetOutputSWTrigger", this, &CameraRpcHandle::SetOutputSWTrigger);
    server->Register("SetOutDelayEn", this, &CameraRpcHandle::SetOutDelayEn);
    server->Register("SetOutDelay", this, &CameraRpcHandle::SetOutDelay);
    server->Register("SetOutMode", this, &CameraRpcHandle::SetOutMode);
    server->Register("SetOutPolarity", this, &CameraRpcHandle::SetOutPolarity);
    server->Register("WRFifo", this, &CameraRpcHandle::WRFifo);
    server->Register("SetExtTriDelayStandard", this, &CameraRpcHandle::SetExtTriDelayStandard);
    server->Register("SetDigitalOutputEnState", this, &CameraRpcHandle::SetDigitalOutputEnState);
    server->Register("SetDADelayEnState", this, &CameraRpcHandle::SetDADelayEnState);
    server->Register("SetDAOutputDelay", this, &CameraRpcHandle::SetDAOutputDelay);
    server->Register("DAWrite", this, &CameraRpcHandle::DAWrite);
    server->Register("SetFpgaSampleStrategy", this, &CameraRpcHandle::SetFpgaSampleStrategy);
    server->Register("SetFpgaSampleParam", this, &CameraRpcHandle::SetFpgaSampleParam);
    server->Register("UpdateLedState", this, &CameraRpcHandle::UpdateLedState);
    server->Register("SetGain", this, &CameraRpcHandle::SetGain);
    server->Register("SetSensingMode", this, &CameraRpcHandle::SetSensingMode);
    server->Register("SetHDRParam", this, &CameraRpcHandle::SetHDRParam);
    server->Register("SetHDRParam24", this, &CameraRpcHandle::SetHDRParam24);
    server->Register("SetExternSignalFilter", this, &CameraRpcHandle::SetExternSignalFilter);
    server->Register("SetBrFlag", this, &CameraRpcHandle::SetBrFlag);
    server->Register("SetContinuousFlag", this, &CameraRpcHandle::SetContinuousFlag);
    server->Register("SetFpgaContinuous", this, &CameraRpcHandle::SetFpgaContinuous);
}

// The unnamed Connection parameter keeps the common handler shape; the camera's success flag goes
// back to the caller unchanged.
bool CameraRpcHandle::RegisterHardwareInit(Connection) {
    return camera_->RegisterHardwareInit();
}
// Only the integer travels back. The string is this handler's own copy, so a change made to it
// during the call would not reach the remote caller.
std::int32_t CameraRpcHandle::GetLibVersion(Connection, std::string first) {
    return camera_->GetLibVersion(first);
}
// The mode crosses the wire as a 32-bit integer and is reduced to one byte here, so 257 selects
// the same mode as 1.
void CameraRpcHandle::SetReverseMode(Connection, std::int32_t first) {
    camera_->SetReverseMode(LowByte<CameraSDK::EReverseMode>(first));
}
// Both dimensions come back in one reply, in the order the camera returns them.
std::pair<std::int32_t, std::int32_t> CameraRpcHandle::GetCmosMaxImageSize(Connection) {
    return camera_->GetCmosMaxImageSize();
}
std::int32_t CameraRpcHandle::GetImageWidth(Connection) {
    return camera_->GetImageWidth();
}
std::int32_t CameraRpcHandle::GetImageHeight(Connection) {
    return camera_->GetImageHeight();
}
// The returned flag is the camera's verdict on the low byte alone. A caller that sends 256 plus a
// valid mode gets the same answer as for the mode itself, so true does not show that the whole
// integer was valid.
bool CameraRpcHandle::SetDriveMode(Connection, std::int32_t first) {
    return camera_->SetDriveMode(LowByte<CameraSDK::EImageMode>(first));
}
// Four integers of the same type, forwarded in order. Swapping two of them would still compile, so
// the order has to match between the caller, this handler and the camera.
bool CameraRpcHandle::SetROIValues(Connection, std::int32_t first, std::int32_t second, std::int32_t third,
                                   std::int32_t fourth) {
    return camera_->SetROIValues(first, second, third, fourth);
}
// The enumeration is turned into a plain integer for the reply. A value from 0 to 255 can be sent
// back through SetDriveMode and comes out of LowByte unchanged.
std::int32_t CameraRpcHandle::GetDriveMode(Connection) {
    return static_cast<std::int32_t>(camera_->GetDriveMode());
}
// There is no result, so a caller is not told when its integer had bits above the low byte that
// were discarded.
void CameraRpcHandle::SetTriSource(Connection, std::int32_t first) {
    camera_->SetTriSource(LowByte<CameraSDK::ETriggerSource>(first));
}
void CameraRpcHandle::VekSoftTrigger(Connection) {
    camera_->VekSoftTrigger();
}
// Unlike the trigger source above, this is a plain number and is forwarded without the cut to one
// byte.
void CameraRpcHandle::SetExtTriggerState(Connection, std::uint32_t first) {
    camera_->SetExtTriggerState(first);
}
void CameraRpcHandle::SetDoorControlEn(Connection, bool first) {
    camera_->SetDoorControlEn(first);
}
// One enumeration value, cut to its low byte. SetExtTriDelayStandard further down has a similar
// name but takes two plain unsigned integers, so the two are not interchangeable.
void CameraRpcHandle::SetTriDelayStandard(Connection, std::int32_t first) {
    camera_->SetTriDelayStandard(LowByte<CameraSDK::ETriDelayStandard>(first));
}
// The delay is carried as an unsigned 64-bit number, so values above 4294967295 are not cut in
// this handler.
void CameraRpcHandle::SetTriDelay(Connection, std::uint64_t first) {
    camera_->SetTriDelay(first);
}
void CameraRpcHandle::SetTriggerSpace(Connection, std::uint64_t first) {
    camera_->SetTriggerSpace(first);
}
void CameraRpcHandle::SetTraceMode(Connection, std::int32_t first) {
    camera_->SetTraceMode(LowByte<CameraSDK::ETraceMode>(first));
}
// The distance is 64 bits wide and unsigned; the direction of travel cannot be given as a negative
// number here.
void CameraRpcHandle::SetTraceReverseDistance(Connection, std::uint64_t first) {
    camera_->SetTraceReverseDistance(first);
}
// Takes nothing from the caller in spite of its name: it asks the camera for a number and returns
// it.
std::uint32_t CameraRpcHandle::TransferMaxFrameValue(Connection) {
    return camera_->TransferMaxFrameValue();
}
std::uint32_t CameraRpcHandle::GetEncoderHz(Connection) {
    return camera_->GetEncoderHz();
}
void CameraRpcHandle::SetExposureNum(Connection, std::uint32_t first) {
    camera_->SetExposureNum(first);
}
// Both values are unsigned 32-bit integers in the camera's own order; exchanging them would not be
// caught by the compiler.
void CameraRpcHandle::SetExposureTime(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetExposureTime(first, second);
}
void CameraRpcHandle::SetMasterGroupId(Connection, std::uint32_t first) {
    camera_->SetMasterGroupId(first);
}
void CameraRpcHandle::SetMasterState(Connection, bool first) {
    camera_->SetMasterState(first);
}
void CameraRpcHandle::SetGlobalControl(Connection, bool first) {
    camera_->SetGlobalControl(first);
}
// The reply is a full integer although SetGlobalControl takes a bool, so a caller should not
// assume that only 0 and 1 can come back.
std::int32_t CameraRpcHandle::GetGlobalControlState(Connection) {
    return camera_->GetGlobalControlState();
}
void CameraRpcHandle::SetRisThresholdValue(Connection, std::uint32_t first) {
    camera_->SetRisThresholdValue(first);
}
void CameraRpcHandle::SetStripWidthMin(Connection, std::uint32_t first) {
    camera_->SetStripWidthMin(first);
}
void CameraRpcHandle::SetStripWidthMax(Connection, std::uint32_t first) {
    camera_->SetStripWidthMax(first);
}
// The strategy is passed on as a whole integer, unlike the mode setters that go through LowByte:
// 256 stays 256 here instead of becoming 0.
void CameraRpcHandle::SetScanStrategy(Connection, std::int32_t first) {
    camera_->SetScanStrategy(first);
}
// Writes the mode that GetCollectMode reads; the two names differ, so look for both when changing
// one. The integer is cut to its low byte on the way in.
void CameraRpcHandle::ChangeCollectModel(Connection, std::int32_t first) {
    camera_->ChangeCollectModel(LowByte<CameraSDK::ECollectType>(first));
}
std::int32_t CameraRpcHandle::GetCollectMode(Connection) {
    return static_cast<std::int32_t>(camera_->GetCollectMode());
}
// The camera receives only a pointer to the first element, with no length, so the count of 21 is
// fixed by this signature and must agree with what the camera reads. The array is a by-value
// parameter and is gone when the handler returns, so the pointer is good only for the duration of
// the call.
void CameraRpcHandle::SetStripRebuildValue(Connection, std::array<std::int32_t, 21> first) {
    camera_->SetStripRebuildValue(first.data());
}
// Two unsigned integers come first and two doubles after them. A mix-up between the pairs would
// convert silently, for example cutting 1.5 to 1, so keep the order.
void CameraRpcHandle::SetMeasuringRange(Connection, const std::uint32_t& first, const std::uint32_t& second,
                                        const double& third, const double& fourth) {
    camera_->SetMeasuringRange(first, second, third, fourth);
}
void CameraRpcHandle::SetRoiOffset(Connection, const std::uint32_t& first, const std::uint32_t& second) {
    camera_->SetRoiOffset(first, second);
}
// The stamp is returned in full 64-bit width, with no conversion of units; the encoder stamp below
// is handled in the same way.
std::uint64_t CameraRpcHandle::GetSensorTimeStamp(Connection) {
    return camera_->GetSensorTimeStamp();
}
std::uint64_t CameraRpcHandle::GetSensorEncoderStamp(Connection) {
    return camera_->GetSensorEncoderStamp();
}
void CameraRpcHandle::ResetFrameID(Connection) {
    camera_->ResetFrameID();
}
// Signed, so a reading below zero can be returned, whereas the debug reading that follows is
// unsigned and the CPU reading is a float. The three replies have different types and a client
// must decode each as its own.
std::int32_t CameraRpcHandle::GetSensorTemperature(Connection) {
    return camera_->GetSensorTemperature();
}
std::uint32_t CameraRpcHandle::GetSensorDebugTemperature(Connection) {
    return camera_->GetSensorDebugTemperature();
}
float CameraRpcHandle::GetCpuTemperature(Connection) {
    return camera_->GetCpuTemperature();
}
// Reading and resetting are separate remote calls with nothing here to join them. Whatever the
// camera counts between the two may be cleared without having been read. The trigger-drop and
// profile-callback-drop pairs below work the same way.
std::uint64_t CameraRpcHandle::GetStripReleaseNum(Connection) {
    return camera_->GetStripReleaseNum();
}
void CameraRpcHandle::ResetStripReleaseNum(Connection) {
    camera_->ResetStripReleaseNum();
}
std::uint64_t CameraRpcHandle::GetTriggerDrop(Connection) {
    return camera_->GetTriggerDrop();
}
void CameraRpcHandle::ResetTriggerDrop(Connection) {
    camera_->ResetTriggerDrop();
}
std::uint64_t CameraRpcHandle::GetProfileCallbackDrop(Connection) {
    return camera_->GetProfileCallbackDrop();
}
void CameraRpcHandle::ResetProfileCallbackDrop(Connection) {
    camera_->ResetProfileCallbackDrop();
}
// No result is returned, so a completed call tells the caller that the request was forwarded, not
// that the laser changed state.
void CameraRpcHandle::OpenLaser(Connection) {
    camera_->OpenLaser();
}
void CameraRpcHandle::CloseLaser(Connection) {
    camera_->CloseLaser();
}
// The power is forwarded as a float without scaling or limits, so its unit and range are whatever
// the camera expects.
void CameraRpcHandle::SetLaserPower(Connection, float first) {
    camera_->SetLaserPower(first);
}
void CameraRpcHandle::SetLaserMode(Connection, std::uint32_t first) {
    camera_->SetLaserMode(first);
}
std::uint32_t CameraRpcHandle::GetDigitalPOTResolution(Connection) {
    return camera_->GetDigitalPOTResolution();
}
// This and several of the output setters below take two unsigned integers and pass them on in the
// same order. Their signatures are identical, so binding a name to the wrong one of them would
// compile.
void CameraRpcHandle::SetOutEvent(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetOutEvent(first, second);
}
void CameraRpcHandle::SetOutWidth(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetOutWidth(first, second);
}
void CameraRpcHandle::SetOutputSWTrigger(Connection, std::uint32_t first) {
    camera_->SetOutputSWTrigger(first);
}
void CameraRpcHandle::SetOutDelayEn(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetOutDelayEn(first, second);
}
// The second value is 64 bits wide, unlike that of the neighbouring output setters, so large
// delays are not cut in this handler.
void CameraRpcHandle::SetOutDelay(Connection, std::uint32_t first, std::uint64_t second) {
    camera_->SetOutDelay(first, second);
}
void CameraRpcHandle::SetOutMode(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetOutMode(first, second);
}
void CameraRpcHandle::SetOutPolarity(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetOutPolarity(first, second);
}
void CameraRpcHandle::WRFifo(Connection, std::uint32_t first) {
    camera_->WRFifo(first);
}
// Both integers go through whole, with no reduction to a byte.
void CameraRpcHandle::SetExtTriDelayStandard(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetExtTriDelayStandard(first, second);
}
void CameraRpcHandle::SetDigitalOutputEnState(Connection, std::uint32_t first, std::uint32_t second) {
    camera_->SetDigitalOutputEnState(first, second);
}
// An unsigned integer and not a bool: a value such as 2 is passed on as 2 and is not turned into
// true.
void CameraRpcHandle::SetDADelayEnState(Connection, std::uint32_t first) {
    camera_->SetDADelayEnState(first);
}
void CameraRpcHandle::SetDAOutputDelay(Connection, std::uint32_t first) {
    camera_->SetDAOutputDelay(first);
}
// Signed, so negative values are handed to the camera as they are.
void CameraRpcHandle::DAWrite(Connection, std::int32_t first) {
    camera_->DAWrite(first);
}
// Picks the strategy from the low byte; the numbers that go with sampling are set by a separate
// call, SetFpgaSampleParam, and this handler imposes no order between the two.
void CameraRpcHandle::SetFpgaSampleStrategy(Connection, std::int32_t first) {
    camera_->SetFpgaSampleStrategy(LowByte<CameraSDK::EFpgaSampleStrategy>(first));
}
// Five integers of one type, forwarded by position alone, so a change of order has to be made on
// both sides of the call.
void CameraRpcHandle::SetFpgaSampleParam(Connection, std::int32_t first, std::int32_t second,
                                         std::int32_t third, std::int32_t fourth, std::int32_t fifth) {
    camera_->SetFpgaSampleParam(first, second, third, fourth, fifth);
}
void CameraRpcHandle::UpdateLedState(Connection, bool first) {
    camera_->UpdateLedState(first);
}
void CameraRpcHandle::SetGain(Connection, std::uint32_t first) {
    camera_->SetGain(first);
}
void CameraRpcHandle::SetSensingMode(Connection, std::int32_t first) {
    camera_->SetSensingMode(LowByte<CameraSDK::ESensingMode>(first));
}
// The position is cut to its low byte, while the second value is already limited to 0 to 65535 by
// its 16-bit type.
void CameraRpcHandle::SetHDRParam(Connection, std::int32_t first, std::uint16_t second) {
    camera_->SetHDRParam(LowByte<CameraSDK::EKPosition>(first), second);
}
// Takes three doubles and no position, so it is not a wider form of SetHDRParam and cannot replace
// it.
void CameraRpcHandle::SetHDRParam24(Connection, double first, double second, double third) {
    camera_->SetHDRParam24(first, second, third);
}
void CameraRpcHandle::SetExternSignalFilter(Connection, std::uint32_t first) {
    camera_->SetExternSignalFilter(first);
}
void CameraRpcHandle::SetBrFlag(Connection, bool first) {
    camera_->SetBrFlag(first);
}
void CameraRpcHandle::SetContinuousFlag(Connection, bool first) {
    camera_->SetContinuousFlag(first);
}
// The mode arrives unsigned here, while the other enumeration handlers take a signed integer;
// LowByte is a template over the integer type and accepts both. For example, 300 becomes 44.
void CameraRpcHandle::SetFpgaContinuous(Connection, std::uint32_t first) {
    camera_->SetFpgaContinuous(LowByte<CameraSDK::EFpgaContinuousMode>(first));
}

}  // namespace Quorvane
