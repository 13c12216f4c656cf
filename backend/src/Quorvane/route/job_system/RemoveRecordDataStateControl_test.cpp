#include "Quorvane/route/job_system/RemoveRecordDataStateControl.h"

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GlobalParameterManager.h"
#include "Quorvane/route/job_system/PlayStateRecordFields.h"
#include "Quorvane/route/job_system/ResetStatusStaticsStateControl.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/states/WorkerStates.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kRemoveRecordGuid = "C316FB25-BE01-4D27-8211-7785E58B2C48";

// The play-back machine counts what the recording module holds.
class RecordedPlayBack : public PlayBackEnvironment {
public:
    void ClearRecords() override {}
    std::uint32_t RecordCount() override { return DataRecordManager::Instance().GetCurrentRecordDataSize(); }
    void NotifyBatch(const std::string&) override {}
    void NotifyReconstruction(std::shared_ptr<FrameVekStateNotify>) override {}
};

// The settings, the play-state model, the play-back machine over an image
// recording, and the core actor's run-time state that drops the recording.
class RemoveRecordDataStateControlTest : public ::testing::Test {
protected:
    RemoveRecordDataStateControlTest()
        : layout_(testing::SensorLayout(true, "MAIN", {})), modules_(layout_), core_state_(layout_) {
        project::GlobalParameterManager::StartUp();
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ScanModel = 0;  // an image recording
        }
        DataRecordManager::StartUp();
        RecordPlayBackStateManager::StartUp(std::make_shared<RecordedPlayBack>());
        RegisterRunTimeControls();
        core_state_.InitState();
        driver_.Handle<RemoveRecordDataVekVisitor>([this](RemoveRecordDataVekVisitor& visitor) {
            removal_route_ = testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_BatchCmd);
            // The core actor takes the clear notice before the reply visitor.
            auto clear = hub_.Next(
                testing::HubMessage::WorkerNotify,
                [](const testing::HubMessage& m) {
                    return m.mask == EModuleTyp_Core && m.notify &&
                           m.notify->GetNotifyName() == CommonNotifyName::clear_record_data_notify_;
                },
                std::chrono::seconds(60));
            ASSERT_TRUE(clear);
            core_state_.ProcessStateNotify(clear->notify);
        });
        driver_.Handle<SendRemoveRecordDataStateVekResultToFrontend>(
            [](SendRemoveRecordDataStateVekResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
            });
    }
    ~RemoveRecordDataStateControlTest() override {
        UnregisterRunTimeControls();
        RecordPlayBackStateManager::ShutDown();
        DataRecordManager::ShutDown();
        project::GlobalParameterManager::ShutDown();
    }

    static std::string Request(const std::string& runTimeGuid,
                               const std::string& commandGuid = kRemoveRecordGuid) {
        Json::Value request =
            testing::DesktopRequest(commandGuid, 18, "RemovePlayRecordDataCmd", runTimeGuid);
        request["play_state_str"] = "";
        return utility::JsonToStdString(request);
    }
    static void Record(int images) {
        for (int i = 0; i < images; ++i) {
            DataRecordManager::Instance().RecordImage(static_cast<std::uint64_t>(i),
                                                      std::make_shared<cv::Mat>(), nullptr);
        }
    }
    // Play-back of the recording, playing; the core settings show it.
    static void PlayBackRunning() {
        auto& machine = RecordPlayBackStateManager::Instance();
        machine.GetPlayData().record_count = DataRecordManager::Instance().GetCurrentRecordDataSize();
        for (std::uint8_t event : {1, 4}) {
            machine.GetPlayData().play_command = event;
            machine.ProcessEvent();
        }
        ASSERT_EQ(machine.GetState(), PlayBackState::PlaybackPlaying);
        ASSERT_TRUE(machine.GetPublished().play_enable);
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        PlayRecordToSettings(PlayRecordFromPlayData(machine.GetPublished()), settings.PlayState);
    }

    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
    testing::RouteTestHub hub_;
    FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
    core::RunTimeState core_state_;
    std::vector<EModuleTyp> removal_route_;
};

TEST_F(RemoveRecordDataStateControlTest, TheRecordingIsDroppedAndTheReplyShowsTheMachinesRecord) {
    struct Case {
        const char* what;
        int images;
        bool playing;
        PlayBackState after;
    };
    const Case cases[] = {
        {"nothing recorded, live", 0, false, PlayBackState::LiveIdle},
        // One more transition on the cleared record stops the play-back.
        {"during play-back", 3, true, PlayBackState::Playback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record(c.images);
        ASSERT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(),
                  static_cast<std::uint32_t>(c.images));
        if (c.playing) {
            PlayBackRunning();
        }
        driver_.Request(Request(std::string("REQ-") + c.what));
        ASSERT_TRUE(driver_.RunUntilReplied());
        const Json::Value& reply = driver_.Replies().back();
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kRemoveRecordGuid);
        EXPECT_EQ(reply["group"].asInt(), 18);
        EXPECT_EQ(reply["run_time_guid"].asString(), std::string("REQ-") + c.what);
        EXPECT_EQ(removal_route_, (std::vector<EModuleTyp>{EModuleTyp_Core, EModuleTyp_BatchCmd}));

        EXPECT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(), 0u);
        const auto& machine = RecordPlayBackStateManager::Instance();
        EXPECT_EQ(machine.GetState(), c.after);
        EXPECT_EQ(machine.GetPublished().record_count, 0u);
        EXPECT_EQ(machine.GetPublished().frame_index, 0u);
        std::string failure;
        EXPECT_EQ(reply["play_state_str"].asString(), PublishedPlayStateModelText(failure));
        EXPECT_NE(reply["play_state_str"].asString().find(
                      project::GlobalParameterModelCommonGuid::PlayStateModelGuid_),
                  std::string::npos);
    }
}

// The statistics reset's finish value, or this control's from another run,
// does not end it; a removal that never reports ends with an error.
TEST_F(RemoveRecordDataStateControlTest, OnlyItsOwnFinishEndsTheRemoval) {
    bool held = false;
    driver_.Handle<RemoveRecordDataVekVisitor>([&](RemoveRecordDataVekVisitor&) { held = true; });
    driver_.Request(Request("REQ-2"));
    ASSERT_TRUE(driver_.RunUntil([&] { return held; }));
    driver_.Deliver(std::make_shared<ControlStepNotify>(
        ResetStatusStaticsStateControl::reset_status_statics_vek_notify_, "CONTROL-1"));
    driver_.Deliver(std::make_shared<ControlStepNotify>(
        RemoveRecordDataStateControl::reset_status_statics_vek_notify_, "CONTROL-99"));
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());

    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    EXPECT_EQ(driver_.Replies().back()["run_time_guid"].asString(), "REQ-2");
}

// The factory refuses other classes under group 18; a control handed one
// anyway removes nothing and ends with an error reply.
TEST_F(RemoveRecordDataStateControlTest, AnotherCommandClassGetsAnErrorReply) {
    Record(2);
    auto request = std::make_shared<command::PlayStateCmd>("33F4DBEE-0F49-4981-9AFA-02FEB88BA8B7");
    request->run_time_guid = "REQ-3";
    auto control = std::make_shared<RemoveRecordDataStateControl>(layout_, request);
    control->VekControl();
    ASSERT_TRUE(hub_.NextNotify(CommonNotifyName::reset_state_control_ptr_, std::chrono::seconds(60)));
    control->PreSelfDestory();
    auto reply = hub_.Next(testing::HubMessage::ToFrontend, {}, std::chrono::seconds(60));
    ASSERT_TRUE(reply);
    Json::Value value;
    ASSERT_TRUE(utility::ParseJsonText(reply->text, value));
    EXPECT_TRUE(testing::ReplyFailed(value));
    EXPECT_EQ(value["run_time_guid"].asString(), "REQ-3");
    EXPECT_FALSE(hub_.Has(testing::HubMessage::Visitor));
    EXPECT_EQ(DataRecordManager::Instance().GetCurrentRecordDataSize(), 2u);
}

}  // namespace
}  // namespace Quorvane::route
