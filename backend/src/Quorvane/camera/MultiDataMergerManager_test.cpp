#include "Quorvane/camera/MultiDataMergerManager.h"

#include "Quorvane/camera/AssistSensorSerThread.h"
#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/MultiSensorSyncModule.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace Quorvane::scan {
namespace {

using Quorvane::testing::CameraModules;

void SetMainArea(bool valid, double xMin, double xMax) {
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        settings.MainMeasurementArea = {valid, {xMin, -5.0, xMax, -5.0, xMin, 5.0, xMax, 5.0}};
    }
    settings.UpdateSettings(ScanCommonGuid::MainMeasurementAreaGuid_);
}

// A reconstructed profile of one sensor: a ramp z = 1 + x / 10 from xBegin,
// 51 points at 0.1 mm, in both forms.
std::shared_ptr<ProfileData> Ramp(double xBegin) {
    auto profile = std::make_shared<ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution = 0.1;
    profile->resolution_z = 0.001;
    profile->x_begin = xBegin;
    profile->x_end = xBegin + 5.1;
    for (int i = 0; i <= 50; ++i) {
        const double x = xBegin + i * 0.1;
        profile->profile_data_x32.push_back(x);
        profile->profile_data_z32.push_back(1.0 + x / 10);
    }
    profile->EncodeData16();
    return profile;
}

SensorFrameMsgPtr Record(const std::string& sensor, std::uint32_t column, std::uint64_t stamp, double xBegin) {
    auto record = std::make_shared<SensorFrameProfileData>();
    record->sensor_id = sensor;
    record->frame_number = stamp;
    record->time_stamp = stamp;
    record->column_index = column;
    record->profile = Ramp(xBegin);
    return record;
}

TEST(MultiDataMergerManager, FollowsTheMainMeasurementArea) {
    CameraModules modules("Q2105");
    SetMainArea(false, 0, 0);
    MultiDataMergerManager::StartUp();
    auto& manager = MultiDataMergerManager::Instance();
    const SensorProfileMap frame{{"A", {0, 0, Ramp(0.0)}}, {"B", {0, 1, Ramp(5.0)}}};
    ProfileGroups groups;
    EXPECT_FALSE(manager.Vek(frame, groups));  // no valid area yet

    SetMainArea(true, 0.0, 10.0);
    ASSERT_TRUE(manager.Vek(frame, groups));
    EXPECT_EQ(std::get<1>(std::get<0>(groups)).front()->profile_data_z32.size(), 101u);
    SetMainArea(true, 0.0, 20.0);
    ASSERT_TRUE(manager.Vek(frame, groups));
    EXPECT_EQ(std::get<1>(std::get<0>(groups)).front()->profile_data_z32.size(), 201u);

    MultiDataMergerManager::ShutDown();
    SetMainArea(true, 0.0, 5.0);  // the callback is gone with the manager
}

// Two sensors end to end: the assist sensor's records cross in their wire
// form (with one malformed message among them), the main sensor pairs them
// with its own on equal time stamps and the merge joins each pair into one
// profile on the common grid.
TEST(MultiDataMergerManager, TwoSensorsPairAndMergeIntoOneProfile) {
    CameraModules modules("Q2105");
    FrameMemoryManager& memory = modules.Memory();
    SetMainArea(true, 0.0, 10.0);
    MultiDataMergerManager::StartUp();

    // Assist sensor: its records are packed by the service thread.
    for (std::uint64_t stamp : {100u, 200u, 300u}) {
        memory.sensor_frame_queue_->enqueue(Record("ASSIST", 1, stamp, 5.0));
    }
    AssistSensorSerThread::CreateIns();
    std::vector<std::shared_ptr<std::string>> wire;
    for (int i = 0; i < 3; ++i) {
        std::shared_ptr<std::string> packed;
        ASSERT_TRUE(memory.profile_ser_queue_->wait_dequeue_timed(packed, std::chrono::seconds(5)));
        wire.push_back(packed);
    }
    AssistSensorSerThread::DestroyIns();
    auto malformed = std::make_shared<std::string>(*wire[1]);
    malformed->resize(malformed->size() / 2);
    wire.insert(wire.begin() + 1, malformed);

    // Main sensor.
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    std::get<1>(layout) = "MAIN";
    std::get<3>(layout)["ASSIST"] = AssistSensorEntry{true, 0, 1, 0};
    MultiSensorSyncModule::StartUp(layout);
    auto& sync = MultiSensorSyncModule::Instance();
    sync.BeginMainLoop();
    sync.SetScanMode(1);
    for (const auto& message : wire) {
        MultiSensorSyncModule::ReceiveSensorFrame(message->data(), static_cast<std::uint32_t>(message->size()));
    }
    EXPECT_EQ(modules.Statistics().sensor_frame_malformed_drop.load(), 1u);
    for (std::uint64_t stamp : {100u, 150u, 200u, 300u}) {
        memory.own_frame_queue_->enqueue(Record("MAIN", 0, stamp, 0.0));
    }
    sync.CollectProfileData();
    sync.VekSyncLogic();

    std::vector<std::uint64_t> stamps;
    MatchedProfileTypePtr frame;
    while (memory.sync_frame_queue_->try_dequeue(frame)) {
        stamps.push_back(std::get<1>(frame->first));
        // The capture step merges decoded profiles; records from the wire carry codes.
        SensorProfileMap decoded = frame->second;
        for (auto& [sensor, entry] : decoded) {
            auto copy = std::make_shared<ProfileData>(*std::get<2>(entry));
            copy->DecodeData32();
            std::get<2>(entry) = copy;
        }
        ProfileGroups groups;
        ASSERT_TRUE(MultiDataMergerManager::Instance().Vek(decoded, groups));
        ASSERT_TRUE(std::get<0>(std::get<0>(groups)));
        ASSERT_FALSE(std::get<0>(std::get<1>(groups)));
        const ProfileData& merged = *std::get<1>(std::get<0>(groups)).front();
        ASSERT_EQ(merged.profile_data_z32.size(), 101u);
        for (std::size_t i = 0; i < 101; ++i) {
            EXPECT_NEAR(merged.profile_data_z32[i], 1.0 + i * 0.01, 1e-3) << i;  // one ramp across both sensors
        }
    }
    EXPECT_EQ(stamps, (std::vector<std::uint64_t>{100, 200, 300}));

    MultiSensorSyncModule::ShutDown();
    MultiDataMergerManager::ShutDown();
}

}  // namespace
}  // namespace Quorvane::scan
