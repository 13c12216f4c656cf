#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Quorvane {

// The backend's network-facing run module on the logic actor's thread: it
// owns the settings and the managers needed before any network traffic and
// all state of the network side (transport endpoint, handshake, heartbeat,
// announcement).
class LogicModule : public PersistentRunModule, public utility::Module<LogicModule> {
public:
    using Clock = std::chrono::steady_clock;

    LogicModule();
    ~LogicModule() override;

    void BeginMainLoop() override;
    void EndMainLoop() override;
    void FixedUpdate() override;

    // Loads the settings and starts the setting-dependent managers; false
    // when the settings cannot be loaded (nothing else is touched then).
    bool InitSetting();
    bool InitCameraSdkSetting();
    bool SaveSetting();
    bool InitNet();
    bool IsNetInit() const { return net_initialised_; }

    // The sensor-layout record built from the loaded settings.
    SensorLayoutInfoType MakeSensorLayout() const;

    // Fields written by the logic actor's states and visitors (logic thread).
    bool job_sync_finished_ = false;
    bool frontend_connected_ = false;
    std::unordered_map<std::string, bool> assist_connect_state_;
    bool master_connected_ = false;
    std::atomic<bool> main_hand_shake_finished_{false};
    std::atomic<bool> master_heartbeat_alive_{false};
    std::string group_id_;
    bool is_main_sensor_ = true;
    bool heartbeat_enabled_ = false;
    bool hand_shake_sending_ = false;
    std::uint8_t hand_shake_step_ = 0;
    bool is_upgrading_ = false;
    bool announcement_enabled_ = true;
    std::string main_sensor_address_;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    bool net_initialised_ = false;
};

}  // namespace Quorvane
