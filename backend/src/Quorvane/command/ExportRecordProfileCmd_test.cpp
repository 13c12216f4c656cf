// The record export: one message per recorded frame, sent from the core
// hook itself.

#include "Quorvane/command/ExportRecordProfileCmd.h"
#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/records/ProfileData.h"
#include "common/runtime/TaskFlowManager.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

constexpr const char* kExportGuid = "3574B565-0ED1-4EC8-BFBA-5EF62170257E";

MatchedProfileTypePtr RecordedFrame(std::vector<std::shared_ptr<scan::ProfileData>> profiles) {
    auto frame = std::make_shared<MatchedProfileType>();
    int sensor = 0;
    for (auto& profile : profiles) {
        frame->second["S" + std::to_string(sensor++)] = {0, 0, std::move(profile)};
    }
    return frame;
}

class RecordExport : public ::testing::Test {
protected:
    void SetUp() override {
        setting::CoreSettingManager::StartUp();
        DataRecordManager::StartUp();
        ExportRecordProfileCmd::SetPublisher([this](std::shared_ptr<std::string> text) {
            std::lock_guard<std::mutex> lock(mutex_);
            messages_.push_back(*text);
            sent_.notify_all();
        });
    }
    void TearDown() override {
        ExportRecordProfileCmd::SetPublisher(nullptr);
        DataRecordManager::ShutDown();
        setting::CoreSettingManager::ShutDown();
    }

    std::vector<Json::Value> Messages() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Json::Value> parsed;
        for (const auto& text : messages_) {
            parsed.emplace_back();
            EXPECT_TRUE(utility::ParseJsonText(text, parsed.back()));
        }
        return parsed;
    }

    std::mutex mutex_;
    std::condition_variable sent_;
    std::vector<std::string> messages_;
};

TEST_F(RecordExport, OneMessagePerFrameWithThirtyTwoBitValues) {
    auto uniform = std::make_shared<scan::ProfileData>();
    uniform->uniform_sampling = true;
    uniform->profile_data_z32 = {0.1};
    uniform->profile_data_x32 = {5.0};
    auto rawOnly = std::make_shared<scan::ProfileData>();
    rawOnly->profile_data_z = {12};
    auto& records = DataRecordManager::Instance();
    ASSERT_TRUE(records.RecordProfile(RecordedFrame({uniform})));
    ASSERT_TRUE(records.RecordProfile(RecordedFrame({})));
    ASSERT_TRUE(records.RecordProfile(RecordedFrame({rawOnly})));

    ExportRecordProfileCmd command(kExportGuid);
    command.run_time_guid = "RT";
    command.VekInCoreModulePost();
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (std::uint32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(messages[n]["cur_index"].asUInt(), n + 1);
        EXPECT_EQ(messages[n]["total_size"].asUInt(), 3u);
        EXPECT_EQ(messages[n]["run_time_guid"].asString(), "RT");
    }
    const auto& first = messages[0]["export_profiles"][0];
    EXPECT_EQ(first["profile_data_z"][0].asDouble(), 0.10000000149011612);
    EXPECT_FALSE(first.isMember("profile_data_x")) << "uniformly sampled";
    EXPECT_FALSE(messages[1].isMember("export_profiles")) << "a frame without profiles";
    EXPECT_FALSE(messages[2]["export_profiles"][0].isMember("profile_data_z")) << "raw values are not exported";
}

TEST_F(RecordExport, NothingForAnotherRecordingOrAnEmptyOne) {
    ExportRecordProfileCmd empty(kExportGuid);
    empty.VekInCoreModulePost();
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        settings.ScanModel = 0;  // images
    }
    settings.UpdateSettings(scan::ScanCommonGuid::ScanModeGuid_);
    ExportRecordProfileCmd images(kExportGuid);
    images.VekInCoreModulePost();
    EXPECT_TRUE(Messages().empty());
}

// The hook holds the core thread for the whole export: every message has
// gone when it returns, even with a task executor running.
TEST_F(RecordExport, EveryMessageHasGoneWhenTheCoreHookReturns) {
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(DataRecordManager::Instance().RecordProfile(RecordedFrame({std::make_shared<scan::ProfileData>()})));
    }
    TaskFlowManager::StartUp();
    ExportRecordProfileCmd command(kExportGuid);
    command.VekInCoreModulePost();
    const auto messages = Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[2]["cur_index"].asUInt(), 3u);
    TaskFlowManager::ShutDown();
}

// A stop of the backend ends an export under way after its current message.
TEST_F(RecordExport, AStopEndsAnExportUnderWay) {
    constexpr std::uint32_t kFrames = 2000;  // a minute of messages
    for (std::uint32_t n = 0; n < kFrames; ++n) {
        ASSERT_TRUE(DataRecordManager::Instance().RecordProfile(RecordedFrame({std::make_shared<scan::ProfileData>()})));
    }
    std::thread core([] { ExportRecordProfileCmd(kExportGuid).VekInCoreModulePost(); });
    {
        std::unique_lock<std::mutex> lock(mutex_);
        EXPECT_TRUE(sent_.wait_for(lock, std::chrono::seconds(30), [this] { return !messages_.empty(); }));
    }
    ExportRecordProfileCmd::CancelExports();
    core.join();
    EXPECT_LT(Messages().size(), kFrames);
}

}  // namespace
