#pragma once

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/geometry/ScanRoiControlVisitor.h"

#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Quorvane::route {

// What an assist sensor reports after taking a region: its measurement area
// (missing corners 0), image size and y offset; none when a key is missing
// or holds no usable value.
struct RoiAssistResult {
    setting::MeasurementAreaSetting measure{};
    std::pair<std::int32_t, std::int32_t> image_size{};
    double y_offset = 0.0;

    static std::optional<RoiAssistResult> Read(const Json::Value& extension);
    // The "ext_str" text an assist sensor answers with.
    static std::string Write(const setting::MeasurementAreaSetting& measure, std::uint32_t width,
                             std::uint32_t height, double yOffset);
};

// What the control that runs a region exchange does for it.
class ScanRoiExchangeHost {
public:
    virtual ~ScanRoiExchangeHost() = default;
    // A wait of the exchange; a new one replaces the one before.
    virtual void AwaitExchange(std::chrono::milliseconds timeout) = 0;
    // A wait for the exchange's own visitor, which reports on every way it
    // ends; the host decides whether it is bounded.
    virtual void AwaitExchangeReport() = 0;
    virtual void EndExchangeWait() = 0;
    virtual void ExchangeFailed(const std::string& reason) = 0;
    // Applied everywhere (0), or refused by the region check (1 to 4).
    virtual void ExchangeFinished(std::uint16_t refusalCode) = 0;
};

// A region of interest taken by a main sensor and its assist sensors: the
// first pass in this sensor's modules; with assist sensors the region goes
// to them, their results come back into a second pass that combines the
// system's measurement area, and for a new region the master and the assist
// sensors take the scan speed that follows. Runs in the hub only.
class ScanRoiExchange {
public:
    explicit ScanRoiExchange(ScanRoiExchangeHost& host) : host_(host) {}

    // controlId names the visitors' reports and the commands to the other
    // sensors; requested is the region as the assist sensors take it.
    void Start(const std::string& controlId, const SensorLayoutInfoType& layout, bool hasAssistSensors,
               std::int32_t operation, const RoiRegion& region, const command::RoiValues& requested);
    // False for a notification that is not the exchange's.
    bool Update(const IStateNotify& notify);
    std::string DescribeWait() const;

private:
    enum class Phase { Idle, FirstPass, RegionExchange, SecondPass, FrameRateExchange };

    void OnRegionDone(const IStateNotify& notify);
    void StartRegionExchange(const RoiNeedAssistProcessNotify& need);
    void StartFrameRateExchange(const IStateNotify& notify);
    void OnAnswer(const IStateNotify& notify);
    void RunSecondPass();
    void Await(Phase phase, std::chrono::milliseconds timeout);
    void AwaitReport(Phase phase);
    void Fail(const std::string& reason);
    void Finish(std::uint16_t refusalCode);

    ScanRoiExchangeHost& host_;
    std::string control_id_;
    SensorLayoutInfoType layout_;
    bool has_assist_sensors_ = false;
    std::int32_t operation_ = 0;
    RoiRegion region_{};
    command::RoiValues requested_;
    Phase phase_ = Phase::Idle;
    // An assist that answers again brings its newer data.
    ControlAnswerCollector answers_{ControlAnswerCollector::Repeats::ReplaceEarlier};
    // Each assist sensor's answer to the region, by device id.
    std::map<std::string, Json::Value> assist_results_;
};

}  // namespace Quorvane::route
