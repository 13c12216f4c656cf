#pragma once

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/route/control/SyncWait.h"
#include "Quorvane/route/states/IActorState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {
class IStateControl;
class MultiSensorNeedAdjustFpsNotify;
class GenAssistAndMasterInfoFinishedNotify;

namespace route {

// The hub's state between the handshake and run time: once the core actor
// has the project, this sensor's initial data reach the core settings, and on
// a main sensor with assist sensors their initial data are collected, the
// scan settings are pushed to them and to the master, their current data are
// collected and the frame rate of the whole system is set; the job's
// settings then reach every module, and the logic actor's report switches
// the hub to run time. Every wait for the project, another sensor or the
// master ends after a time-out with an error, and the synchronisation goes on
// with what it has.
class JobSyncState : public IActorState {
public:
    explicit JobSyncState(SensorLayoutInfoType layout);
    ~JobSyncState() override;

    void InitState() override {}
    void VekState() override;
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

    const std::string& PendingRunTimeGuid() const { return pending_run_time_guid_; }
    bool SettingsExchangeOpen() const { return settings_exchange_open_; }
    bool FrameRateExchangeOpen() const { return frame_rate_exchange_open_; }
    const std::unordered_map<std::string, std::array<double, 8>>& AssistMeasureAreas() const {
        return assist_measure_areas_;
    }
    const std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>>& AssistImageSizes() const {
        return assist_image_sizes_;
    }
    const std::unordered_map<std::string, double>& AssistYOffsets() const { return assist_y_offsets_; }
    const std::shared_ptr<IStateControl>& CurrentControl() const { return current_control_; }

private:
    enum class Waiting { Nothing, Project, AssistInitInfo, Exchange, ControlToEnd };

    void OnProjectEvent(bool newProject);
    void OnInitInfoDone();
    void OnSwitchToRunTime(std::shared_ptr<IStateNotify> notify);
    void OnAssistAndMasterInfo(const GenAssistAndMasterInfoFinishedNotify& notify);
    void OnAdjustFrameRate(const MultiSensorNeedAdjustFpsNotify& notify);
    void OnBackendRequest(const std::string& text);
    void OnAssistAnswer(const std::string& deviceId, const std::string& runTimeGuid,
                        const std::string& extText);
    void OnFrontendRequest(const std::string& text);
    void OnWaitTimeout();
    void PostSyncJobInfo(bool hasAssistSensors);
    void PostInitInfo();
    void OpenExchange();
    void CheckCompletion();
    void CompleteExchange();
    void Wait(Waiting what, std::chrono::milliseconds timeout);
    std::vector<std::string> SilentInExchange() const;

    SensorLayoutInfoType layout_;
    bool main_sensor_;
    std::atomic<bool> has_assist_sensors_;
    std::vector<std::string> assist_ids_;
    std::string pending_run_time_guid_;
    std::unordered_map<std::string, bool> acknowledgements_;
    bool master_acknowledged_ = false;
    // The master answers only where the layout has one.
    bool master_awaited_ = false;
    bool new_project_ = false;
    std::string own_id_;
    std::unordered_map<std::string, std::array<double, 8>> assist_measure_areas_;
    std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> assist_image_sizes_;
    std::unordered_map<std::string, double> assist_y_offsets_;
    bool settings_exchange_open_ = false;
    bool frame_rate_exchange_open_ = false;
    std::shared_ptr<IStateControl> current_control_;
    // Assist sensors whose initial information came.
    std::set<std::string> assists_reported_;
    // Run time is asked for once; a second request would stay in the hub.
    bool switch_sent_ = false;
    SyncWait wait_{"job synchronisation"};
    Waiting waiting_ = Waiting::Nothing;
};

}  // namespace route
}  // namespace Quorvane
