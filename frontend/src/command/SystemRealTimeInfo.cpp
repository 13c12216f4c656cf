#include "command/SystemRealTimeInfo.h"

namespace Quorvane::command {

SystemRealTimeInfo::SystemRealTimeInfo(QObject* parent) : QObject(parent) {}

SystemRealTimeInfo::SystemRealTimeInfo(const SystemRealTimeInfo& other) : QObject(nullptr) {
    CopyFrom(other);
}

SystemRealTimeInfo& SystemRealTimeInfo::operator=(const SystemRealTimeInfo& other) {
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

SystemRealTimeInfo::~SystemRealTimeInfo() = default;

void SystemRealTimeInfo::CopyFrom(const SystemRealTimeInfo& other) {
    cpu_usage = other.cpu_usage;
    memory_usage = other.memory_usage;
    sensor_temperature = other.sensor_temperature;
    up_time = other.up_time;
    camera_sdk_version = other.camera_sdk_version;
    main_program_version = other.main_program_version;
    storage_used = other.storage_used;
    storage_all = other.storage_all;
    net_up_current = other.net_up_current;
    net_up_avg = other.net_up_avg;
    net_up_max_speed = other.net_up_max_speed;
    net_up_total = other.net_up_total;
    net_up_error_total = other.net_up_error_total;
    net_up_drop_total = other.net_up_drop_total;
    net_dowm_current = other.net_dowm_current;
    net_dowm_avg = other.net_dowm_avg;
    net_dowm_max_speed = other.net_dowm_max_speed;
    net_dowm_total = other.net_dowm_total;
    net_down_error_total = other.net_down_error_total;
    net_down_drop_total = other.net_down_drop_total;
}

}  // namespace Quorvane::command
