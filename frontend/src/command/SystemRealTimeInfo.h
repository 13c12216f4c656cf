#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <string>

namespace Quorvane::command {

// The sensor's system figures as the instrument displays show them; loads in percent.
class SystemRealTimeInfo : public QObject {
    Q_OBJECT

public:
    explicit SystemRealTimeInfo(QObject* parent = nullptr);
    // Copied member by member: the record travels by value through queued signals.
    SystemRealTimeInfo(const SystemRealTimeInfo& other);
    SystemRealTimeInfo& operator=(const SystemRealTimeInfo& other);
    ~SystemRealTimeInfo() override;

    float cpu_usage = 0;
    float memory_usage = 0;
    float sensor_temperature = 0;
    std::uint64_t up_time = 0;
    std::string camera_sdk_version;
    std::string main_program_version;
    float storage_used = 0;
    float storage_all = 0;
    float net_up_current = 0;
    float net_up_avg = 0;
    float net_up_max_speed = 0;
    float net_up_total = 0;
    std::uint64_t net_up_error_total = 0;
    std::uint64_t net_up_drop_total = 0;
    float net_dowm_current = 0;
    float net_dowm_avg = 0;
    float net_dowm_max_speed = 0;
    float net_dowm_total = 0;
    std::uint64_t net_down_error_total = 0;
    std::uint64_t net_down_drop_total = 0;

private:
    void CopyFrom(const SystemRealTimeInfo& other);
};

}  // namespace Quorvane::command

Q_DECLARE_METATYPE(Quorvane::command::SystemRealTimeInfo)
