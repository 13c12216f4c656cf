#pragma once

#include "Quorvane/route/control/IStateControlForSDK.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::route {

// Switches the running job by its index for an SDK client. After the switch
// the new job reaches every module of this sensor and, on a main sensor with
// other sensors, their answers to the parameter and frame-rate commands are
// collected first (matched by this request's run-time GUID). Every wait ends
// after the control wait time-out with the time-out code. Runs in the hub.
class SDKSwitchJobControl final : public IStateControlForSDK {
public:
    explicit SDKSwitchJobControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;

private:
    // Every module takes the new job, with this sensor's layout.
    void SyncModules();
    void OnParameterText(const IStateNotify& notify);
    void OnOtherBackendAnswer(const IStateNotify& notify);
    void OnFrameRateAdjustment(const IStateNotify& notify);
    // An assist's range, image size and y offset from its answer ("ext_str"
    // parsed); false, with nothing taken, when one is a number out of range.
    bool TakeAssistInfo(const std::string& deviceId, const Json::Value& extension);
    // Every device of the layout not yet answered, the master not yet either.
    void StartExchange();
    void CheckCompletion();
    void Finish(std::uint16_t code);

    std::unordered_map<std::string, bool> answered_;
    bool waiting_ = false;
    bool master_answered_ = false;
    // The layout has a master sensor, whose answer the exchange waits for.
    bool master_expected_ = false;
    bool sync_assists_pending_ = false;
    bool finish_pending_ = false;
    std::unordered_map<std::string, std::array<double, 8>> measure_ranges_;
    std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> image_sizes_;
    std::unordered_map<std::string, double> y_offsets_;
    bool done_ = false;
};

}  // namespace Quorvane::route
