#pragma once

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::staticstics {

// Statistics of the running job: per tool its times and the statistics of
// each of its output parameters.
class ToolsStatusInfo {
public:
    struct OutputParameter {
        std::int32_t cur_value_valid = 0;
        bool cur_value_qualitified = false;
        double cur_value = 0;
        double min_value = 0;
        double max_value = 0;
        double mean_value = 0;
        double range = 0;
        double standard_deviation = 0;
        std::uint64_t qualitified_count = 0;
        std::uint64_t unqualitified_count = 0;
        std::uint64_t invalid_count = 0;
        std::uint64_t overflow_count = 0;
        std::string parameter_name;
        std::string parameter_guid;
        bool parameter_pin = false;
    };
    struct Tool {
        std::string tool_name;
        std::string tool_runtime_guid;
        std::uint64_t cur_time_performance = 0;
        std::uint64_t min_time_performance = 0;
        std::uint64_t max_time_performance = 0;
        std::uint64_t mean_time_performance = 0;
        std::vector<OutputParameter> output_parameters;
    };

    // False (record unchanged) when "tools" is absent or a member has another type.
    bool ConvertFromJsonValue(const Json::Value& value);

    std::vector<Tool> tools;
};

// Counters of the sensor's frame pipeline, by their publication keys.
struct TraceStatusInfo {
    static constexpr std::size_t kCounterCount = 25;
    static const char* const kKeys[kCounterCount];
    std::uint64_t counters[kCounterCount] = {};
};

// Shares one counter record with every copy.
class TrackStaticsObject : public QObject {
    Q_OBJECT

public:
    explicit TrackStaticsObject(QObject* parent = nullptr);
    explicit TrackStaticsObject(std::shared_ptr<TraceStatusInfo> info, QObject* parent = nullptr);
    TrackStaticsObject(const TrackStaticsObject& other);
    TrackStaticsObject& operator=(const TrackStaticsObject& other);
    ~TrackStaticsObject() override;

    std::shared_ptr<TraceStatusInfo> info;
};

// Shares one statistics record with every copy.
class StatusStaticsObject : public QObject {
    Q_OBJECT

public:
    explicit StatusStaticsObject(QObject* parent = nullptr);
    explicit StatusStaticsObject(std::shared_ptr<ToolsStatusInfo> info, QObject* parent = nullptr);
    StatusStaticsObject(const StatusStaticsObject& other);
    StatusStaticsObject& operator=(const StatusStaticsObject& other);
    ~StatusStaticsObject() override;

    std::shared_ptr<ToolsStatusInfo> info;
};

}  // namespace Quorvane::staticstics

Q_DECLARE_METATYPE(Quorvane::staticstics::TrackStaticsObject)
Q_DECLARE_METATYPE(Quorvane::staticstics::StatusStaticsObject)
