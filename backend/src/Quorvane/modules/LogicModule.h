#pragma once

#include "Quorvane/core/PersistentRunModule.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "common/utility/Module.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Transport::v1 {
class MessageInfo;
class Node;
}

namespace Quorvane {

class UdpBroadcast;
class RealtimeHightSpeedTransport;

// The backend's network-facing run module on the logic actor's thread: it
// owns the settings and the managers needed before any network traffic and
// all state of the network side: the transport endpoint, the handshake and
// heartbeat with other sensors, the desktop connection check and the UDP
// announcement.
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
    // Starts the same managers for a device whose settings files could not
    // all be read, on what was read and the defaults for the rest; false
    // when the camera does not start.
    bool InitDefaultSetting();
    bool InitCameraSdkSetting();
    bool SaveSetting();
    // The sensor-layout record built from the loaded settings.
    SensorLayoutInfoType MakeSensorLayout() const;

    // Network endpoints.
    bool InitNet();
    void UninitNet();
    bool IsNetInit() const;
    std::string GetHostIp() const;
    bool FrontendResponseFunc(const std::string& request, std::string& reply);
    // The same for a request whose sending node is known.
    bool FrontendResponseFuncFrom(const std::string& request, std::string& reply, const std::string& senderNode);
    bool BackendResponseFunc(const std::string& request, std::string& reply);
    void BackendSubsrciptCallback(const char* data, std::uint32_t length, const Transport::v1::MessageInfo& info);
    bool FrontendRequestMsg(const std::string& text);
    bool BackendRequestMsg(const std::string& text);
    bool FrontendPublicJsonMsg(const std::shared_ptr<std::string>& text);
    bool FrontendPublicPackMsg(const std::shared_ptr<std::string>& text);
    bool BackendPublicMsg(const std::string& text);

    // Handshake, heartbeat and desktop connection.
    void HandShakeMsgCommunication();
    bool HeartbeatCommunication();
    bool GetHeartbeatState();
    void CheckConnectState();
    bool BackendHeartbeatResponseFunc(const std::string& request, std::string& reply);
    void BackendSubsrciptHeartbeatCallback(const char* data, std::uint32_t length,
                                           const Transport::v1::MessageInfo& info);
    bool BackendPublicHeartbeat(const std::string& text);
    bool BackendRequestHeartbeat(const std::string& text);
    void UpdateMainHandShakeState(const std::string& sensorId, bool state);
    void UpdateAssistHandShakeState(const std::string& sensorId, bool state);
    void UpdateMasterHandShakeState(const std::string& sensorId, bool state);
    void UpdateAssistConnectState(const std::string& sensorId, bool state);

    // Sensor-to-sensor frame and statistics channels.
    void InitAssistSensorFrameMsgNet();
    void BackendFrameMsgCallback(const void* data, std::uint32_t length);
    void BackendStatisticsMsgCallback(const void* data, std::uint32_t length);
    bool HasFrameChannels() const { return frame_channel_ != nullptr || statistics_channel_ != nullptr; }
    // The statistics message's temperature: hundredths of a degree in single
    // precision, truncated, kept to 16 bits; none for a failed reading.
    static std::optional<std::int32_t> TemperatureCode(float celsius);
    // The statistics message of a sensor: its id with the temperature code,
    // or with null when the reading failed.
    static std::string StatisticsMessage(const std::string& deviceId, float celsius);

    // Announcement.
    void UpdateBoardMessage();
    void BroadCastMessage();
    const std::string& GetBoardMessage() const { return board_message_; }

    // Written by the logic actor's states and visitors (logic thread) unless
    // said otherwise.
    bool job_sync_finished_ = false;
    bool frontend_connected_ = false;
    std::map<std::string, bool> assist_connect_state_;
    bool master_connected_ = false;
    std::atomic<bool> main_hand_shake_finished_{false};  // set by the hub's handshake state
    std::atomic<bool> master_heartbeat_alive_{false};    // set by a reception thread
    std::string group_id_;
    bool is_main_sensor_ = true;
    bool heartbeat_enabled_ = false;
    bool hand_shake_sending_ = false;
    std::uint8_t hand_shake_step_ = 0;
    bool hand_shake_count_enabled_ = false;
    std::int32_t hand_shake_count_ = 0;
    std::int32_t hand_shake_period_ms_ = 500;
    std::uint64_t board_interval_s_ = 3;
    bool is_upgrading_ = false;
    bool board_enabled_ = true;
    std::string main_sensor_address_;
    std::uint64_t heartbeat_timeout_ms_ = 5000;
    std::uint64_t heartbeat_period_ms_ = 1000;

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    struct TransportEndpoint;

    // What depends on the settings: series strategy, frame memory, camera,
    // accelerator link and handshake identity.
    bool InitSettingDependents();
    bool IsJoinedSensorHead() const;
    std::string AcceleratorSuffix() const;
    std::string DeviceId() const;
    std::string FrontendResponseServiceName() const;
    // Keeps the recorded desktop program while its node still offers the
    // response service; otherwise records the sender when its node offers
    // it, else the first node that does (none: the record is cleared).
    static void RefreshDesktopClient(Transport::v1::Node& node, const std::string& responseService,
                                     const std::string& sender);
    void RestartDevice(const std::string& reason);
    static std::uint64_t ElapsedMs(Clock::time_point since);

    void StartFrameReceivers();

    std::unique_ptr<TransportEndpoint> endpoint_;
    // Touched only by the sending ends' own threads; declared before the
    // channels so that they outlive them.
    std::shared_ptr<std::string> frame_in_flight_;
    std::string statistics_text_;
    Clock::time_point last_statistics_time_{};
    std::unique_ptr<RealtimeHightSpeedTransport> frame_channel_;
    std::unique_ptr<RealtimeHightSpeedTransport> statistics_channel_;
    std::shared_ptr<UdpBroadcast> board_socket_;
    std::string board_message_;
    // Host address and host name as the first announcement found them.
    std::optional<std::pair<std::string, std::string>> announced_host_;
    Clock::time_point last_board_time_{};
    Clock::time_point last_hand_shake_time_{};
    Clock::time_point last_heartbeat_time_{};
    bool accelerator_link_up_ = false;

    // Guards the peer handshake and heartbeat tables and the heartbeat times;
    // the transport's reception thread writes them.
    std::mutex heartbeat_mutex_;
    std::map<std::string, bool> peer_hand_shake_;
    std::map<std::string, bool> peer_heartbeat_;
    std::map<std::string, Clock::time_point> peer_heartbeat_time_;
    Clock::time_point master_heartbeat_time_{};
};

// Builds the device broadcast record (the announcement text).
void MakeBroadCastMessage(const std::string& groupId, const std::string& deviceId, bool isMainSensor,
                          bool jobSyncFinished, bool isUpgrading,
                          const std::map<std::string, bool>& assistConnectState, bool masterConnected,
                          bool frontendConnected, const std::string& hostAddress, const std::string& hostName,
                          std::string& out);

}  // namespace Quorvane
