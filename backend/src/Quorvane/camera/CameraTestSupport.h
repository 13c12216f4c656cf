#pragma once

// Test helpers of the camera area: modules started for the length of a test,
// and line-centre buffers encoded the way the camera library hands them over.

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/SeriesStrategyManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/scan/ScanParameterManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::testing {

template <class M>
void StartIfStopped() {
    if (!M::IsStartedUp()) {
        M::StartUp();
    }
}

template <class M>
void StopIfStarted() {
    if (M::IsStartedUp()) {
        M::ShutDown();
    }
}

// The modules the camera area reaches, started for one serial number and
// shut down again in reverse order.
class CameraModules {
public:
    explicit CameraModules(const std::string& serial) {
        StartIfStopped<APPSettingManager>();
        APPSettingManager::Instance().device_ser_num_ = serial;
        StartIfStopped<setting::CoreSettingManager>();
        StartIfStopped<scan::ScanParameterManager>();
        StartIfStopped<TrackStatisManager>();
        SeriesStrategyManager::StartUp();
        FrameMemoryManager::StartUp();
        CameraUtility::InitCameraUtilityImpl();
        CamearManager::StartUp();
    }
    ~CameraModules() {
        StopIfStarted<CamearManager>();
        CameraUtility::SetCameraUtilityImpl(nullptr);
        StopIfStarted<FrameMemoryManager>();
        StopIfStarted<SeriesStrategyManager>();
        StopIfStarted<TrackStatisManager>();
        StopIfStarted<scan::ScanParameterManager>();
        StopIfStarted<setting::CoreSettingManager>();
        StopIfStarted<APPSettingManager>();
    }
    CameraModules(const CameraModules&) = delete;
    CameraModules& operator=(const CameraModules&) = delete;

    TrackStatisManager& Statistics() { return TrackStatisManager::Instance(); }
    FrameMemoryManager& Memory() { return FrameMemoryManager::Instance(); }
    CamearManager& Camera() { return CamearManager::Instance(); }
};

// A main measurement area over X xMin..xMax, Z -5..5, as the merges take it.
inline setting::MainMeasurementAreaSetting MergeTestArea(double xMin, double xMax) {
    return {true, {xMin, -5.0, xMax, -5.0, xMin, 5.0, xMax, 5.0}};
}

inline void AppendLittleEndian(std::vector<char>& bytes, std::uint64_t value, unsigned size) {
    for (unsigned i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

// One record: the 32-byte header and the point words of pointBytes each.
inline void AppendRecord(std::vector<char>& bytes, std::uint64_t frame, std::uint64_t timeStamp,
                         std::int64_t encoder, const std::vector<std::uint64_t>& pointWords,
                         unsigned pointBytes) {
    AppendLittleEndian(bytes, frame, 8);
    AppendLittleEndian(bytes, timeStamp, 8);
    AppendLittleEndian(bytes, static_cast<std::uint64_t>(encoder), 8);
    AppendLittleEndian(bytes, pointWords.size(), 8);
    for (std::uint64_t word : pointWords) {
        AppendLittleEndian(bytes, word, pointBytes);
    }
}

inline RawLineBufferPtr MakeRawBuffer(std::uint32_t recordCount, std::vector<char> bytes) {
    return std::make_shared<RawLineBuffer>(recordCount, 0u, std::move(bytes));
}

// A buffer of records with consecutive fields, one per (frame, time stamp).
inline RawLineBufferPtr FramesBuffer(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& frames,
                                     const std::vector<std::uint64_t>& pointWords, unsigned pointBytes) {
    std::vector<char> bytes;
    for (const auto& [frame, stamp] : frames) {
        AppendRecord(bytes, frame, stamp, -static_cast<std::int64_t>(frame), pointWords, pointBytes);
    }
    return MakeRawBuffer(static_cast<std::uint32_t>(frames.size()), std::move(bytes));
}

}  // namespace Quorvane::testing
