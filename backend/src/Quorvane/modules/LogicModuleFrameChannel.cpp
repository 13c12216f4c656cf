// The sensor-to-sensor channels of the logic module: assist sensors send their
// frames (port 18989) and processor temperatures (port 18988) to the main
// sensor.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/MultiSensorStatisticsSyncModule.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/modules/LogicModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/sdk_server/RealtimeHightSpeedTransport.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace Quorvane {
namespace {

constexpr std::uint16_t kFramePort = 18989;
constexpr std::uint16_t kStatisticsPort = 18988;
// The next-message functions return at least this often so that a stopping
// channel is not held up by an empty queue.
constexpr auto kSenderPoll = std::chrono::milliseconds(100);
constexpr auto kStatisticsPeriod = std::chrono::seconds(2);

// Both checks are needed: a module that was shut down must not be reached through Instance any
// more.
template <class T>
bool Running() {
    return utility::Module<T>::IsStartedUp() && !utility::Module<T>::IsDestroyed();
}

}  // namespace

// Scales to hundredths, so 45.5 degrees gives 4550. The range is checked before the cast, because
// converting a float outside the integer's range is undefined. The upper bound uses >= because the
// largest 32-bit integer rounds up to 2^31 as a float.
std::optional<std::int32_t> LogicModule::TemperatureCode(float celsius) {
    const float scaled = celsius * 100.0f;
    if (!MultiSensorStatisticsSyncModule::IsTemperatureReading(celsius) ||
        scaled < static_cast<float>(std::numeric_limits<std::int32_t>::min()) ||
        scaled >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
        return std::nullopt;
    }
    // Keeps the low 16 bits: a scaled value of 40000 would come out as -25536.
    return static_cast<std::int16_t>(static_cast<std::int32_t>(scaled));
}

std::string LogicModule::StatisticsMessage(const std::string& deviceId, float celsius) {
    Json::Value message;
    // Null is what the main sensor reads as "no reading"; a failed reading
    // never travels as 0 degrees.
    const std::optional<std::int32_t> code = TemperatureCode(celsius);
    message[deviceId] = code ? Json::Value(*code) : Json::Value(Json::nullValue);
    return utility::JsonToStdString(message);
}

void LogicModule::StartFrameReceivers() {
    const std::string host = GetHostIp();
    // The old channel is destroyed before its successor is made, so two never compete for the same
    // port. The callbacks hold this module's pointer, which is why OnShutDown closes the channels.
    frame_channel_.reset();
    frame_channel_ = std::make_unique<RealtimeHightSpeedTransport>();
    frame_channel_->Init(true, host, kFramePort,
                         std::make_unique<RealtimeTransportServerCB>([this](const void* data, std::uint32_t size) {
                             BackendFrameMsgCallback(data, size);
                         }));
    statistics_channel_.reset();
    statistics_channel_ = std::make_unique<RealtimeHightSpeedTransport>();
    statistics_channel_->Init(true, host, kStatisticsPort,
                              std::make_unique<RealtimeTransportServerCB>([this](const void* data, std::uint32_t size) {
                                  BackendStatisticsMsgCallback(data, size);
                              }));
}

// Makes the sending ends once; a repeated call returns at the first check. The main sensor's
// address is read here, so it must be set beforehand, and a later change does not reach an open
// channel.
void LogicModule::InitAssistSensorFrameMsgNet() {
    if (frame_channel_) {
        return;
    }
    frame_channel_ = std::make_unique<RealtimeHightSpeedTransport>();
    frame_channel_->Init(
        false, main_sensor_address_, kFramePort,
        std::make_unique<RealtimeTransportClientCB>(
            [this]() -> std::pair<bool, std::uint32_t> {
                // Lets go of the previous frame before waiting, so its memory is not held while
                // the queue is empty.
                frame_in_flight_.reset();
                auto& frames = utility::Module<FrameMemoryManager>::Instance();
                std::shared_ptr<std::string> next;
                // An empty queue gives up after 100 ms. A null frame, or one whose size does not
                // fit 32 bits, is taken off the queue and skipped.
                if (!frames.profile_ser_queue_ || !frames.profile_ser_queue_->wait_dequeue_timed(next, kSenderPoll) ||
                    !next || next->size() > std::numeric_limits<std::uint32_t>::max()) {
                    return {false, 0};
                }
                // Size and bytes are asked for in two separate calls; this member keeps the frame
                // alive until the second one has copied it.
                frame_in_flight_ = std::move(next);
                return {true, static_cast<std::uint32_t>(frame_in_flight_->size())};
            },
            [this](void* buffer, std::uint32_t size) { std::memcpy(buffer, frame_in_flight_->data(), size); }));

    if (statistics_channel_) {
        return;
    }
    // Starting the clock now puts the first temperature message one full period after the set-up.
    last_statistics_time_ = Clock::now();
    statistics_channel_ = std::make_unique<RealtimeHightSpeedTransport>();
    statistics_channel_->Init(
        false, main_sensor_address_, kStatisticsPort,
        std::make_unique<RealtimeTransportClientCB>(
            [this]() -> std::pair<bool, std::uint32_t> {
                if (Clock::now() - last_statistics_time_ < kStatisticsPeriod) {
                    // Pausing here avoids a busy loop between messages. As the period is checked
                    // in 100 ms steps, messages are slightly more than 2 s apart.
                    std::this_thread::sleep_for(kSenderPoll);
                    return {false, 0};
                }
                last_statistics_time_ = Clock::now();
                const float celsius = utility::Module<CamearManager>::Instance().GetCpuTemperature();
                // Kept in a member for the same reason as the frame: the copy function reads it
                // after this call has returned.
                statistics_text_ = StatisticsMessage(DeviceId(), celsius);
                return {true, static_cast<std::uint32_t>(statistics_text_.size())};
            },
            [this](void* buffer, std::uint32_t size) { std::memcpy(buffer, statistics_text_.data(), size); }));
}

void LogicModule::BackendFrameMsgCallback(const void* data, std::uint32_t length) {
    // Unpacked, checked and queued for pairing by the synchronisation module,
    // which counts what it drops; nothing while it does not run.
    MultiSensorSyncModule::ReceiveSensorFrame(static_cast<const char*>(data), length);
}

void LogicModule::BackendStatisticsMsgCallback(const void* data, std::uint32_t length) {
    if (!Running<MultiSensorStatisticsSyncModule>() || data == nullptr) {
        return;
    }
    Json::Value message;
    // Only an object of integer (or null) members is a statistics message;
    // anything else from the peer is dropped.
    if (!utility::ParseJsonText(std::string_view(static_cast<const char*>(data), length), message) ||
        !message.isObject()) {
        return;
    }
    auto& statistics = utility::Module<MultiSensorStatisticsSyncModule>::Instance();
    for (const auto& name : message.getMemberNames()) {
        // Members are judged one by one: a text or fractional value is skipped, while the
        // remaining sensors in the message are still stored.
        const Json::Value& value = message[name];
        if (value.isNull()) {
            statistics.ClearValue(name);  // the sensor could not take the reading
        } else if (value.isInt64()) {
            statistics.StoreValue(name, value.asInt64());
        }
    }
}

}  // namespace Quorvane
