#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/control/IStateControlForSDK.h"
#include "Quorvane/route/geometry/ScanRoiExchange.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane {
class IModuleVisitor;

namespace route {

// The common shape of the SDK request controls: the request becomes one
// visitor, its finish notification carries the result code, and the control
// then asks to be ended. A visitor that does not report within the control
// wait time-out is answered with the time-out code. Runs in the hub only.
class SDKVisitorControl : public IStateControlForSDK {
public:
    // The visitor for the request; null when this backend cannot carry the
    // request out (answered as refused).
    using VisitorMaker = std::function<std::shared_ptr<IModuleVisitor>(const ISDkControlInfo& info)>;

    // The request is answered with its visitor's code: 0 once it finished,
    // unless it was refused or failed (a request that answers no code of its
    // own hears only of a failure).
    SDKVisitorControl(SensorLayoutInfoType layout, bool direct, std::string finishNotifyName,
                      VisitorMaker maker);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;

protected:
    // Ends the work with the code, once.
    void FinishWork(std::uint16_t code);
    // How long the visitor may take before the request ends with the
    // time-out code.
    virtual std::chrono::milliseconds VisitorWaitTimeout() const { return WaitTimeout(); }

private:
    std::string finish_notify_name_;
    VisitorMaker make_visitor_;
    bool work_done_ = false;
};

// The members, one per SDK control GUID (direct ones start at once, the
// others inside the base's preparation and restoring steps).
class SDKPlayStateControl final : public SDKVisitorControl {
public:
    explicit SDKPlayStateControl(SensorLayoutInfoType layout);
};
class SDKSoftTriggerControl final : public SDKVisitorControl {
public:
    explicit SDKSoftTriggerControl(SensorLayoutInfoType layout);
};
// Answered only when the reboot command failed; otherwise the sensor restarts.
class SDKRebootSensorControl final : public SDKVisitorControl {
public:
    explicit SDKRebootSensorControl(SensorLayoutInfoType layout);
};
class SDKFramePeriodControl final : public SDKVisitorControl {
public:
    explicit SDKFramePeriodControl(SensorLayoutInfoType layout);
};
class SDKScanExposureControl final : public SDKVisitorControl {
public:
    explicit SDKScanExposureControl(SensorLayoutInfoType layout);
};
class SDKLaserStateControl final : public SDKVisitorControl {
public:
    explicit SDKLaserStateControl(SensorLayoutInfoType layout);
};
class SDKFullImageModelControl final : public SDKVisitorControl {
public:
    explicit SDKFullImageModelControl(SensorLayoutInfoType layout);
};
class IOLevelSignalControl final : public SDKVisitorControl {
public:
    explicit IOLevelSignalControl(SensorLayoutInfoType layout);
};
class SDKPointCloudLenthControl final : public SDKVisitorControl {
public:
    explicit SDKPointCloudLenthControl(SensorLayoutInfoType layout);
};
class SDKScanModelControl final : public SDKVisitorControl {
public:
    explicit SDKScanModelControl(SensorLayoutInfoType layout);
};
class SDKScanFpsControl final : public SDKVisitorControl {
public:
    explicit SDKScanFpsControl(SensorLayoutInfoType layout);
};
class SDKExtTriggerControl final : public SDKVisitorControl {
public:
    explicit SDKExtTriggerControl(SensorLayoutInfoType layout);
};
class SDKTriggerSourceControl final : public SDKVisitorControl {
public:
    explicit SDKTriggerSourceControl(SensorLayoutInfoType layout);
};
// The selector is the region operation (1 to 5) and the four values the
// region's field of view, measurement range, x start and z start (mm). A
// selector outside 1 to 5, a value that is no finite number and a region
// the sensor's area does not hold are refused. On a main sensor with assist
// sensors the region goes to them as well and the system's measurement area
// is combined from every sensor's (full image is for a single sensor only).
class SDKScanROIControl final : public SDKVisitorControl, private ScanRoiExchangeHost {
public:
    explicit SDKScanROIControl(SensorLayoutInfoType layout);
    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;

private:
    void AwaitExchange(std::chrono::milliseconds timeout) override;
    void AwaitExchangeReport() override;
    void EndExchangeWait() override;
    void ExchangeFailed(const std::string& reason) override;
    void ExchangeFinished(std::uint16_t refusalCode) override;

    ScanRoiExchange exchange_{*this};
};

// The control for a request's control GUID; null for a GUID no control serves.
std::shared_ptr<IStateControlForSDK> MakeSDKControl(const std::string& controlGuid,
                                                    const SensorLayoutInfoType& layout);

}  // namespace route
}  // namespace Quorvane
