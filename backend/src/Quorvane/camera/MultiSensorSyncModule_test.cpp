/*
 * Runs the synchronisation module step by step and checks which frames come out. The fixture puts
 * records into the two input queues of the frame memory, has the module collect them into its
 * rings, and a test then calls the pairing itself. Results are read from the output queues, the
 * ring sizes and the statistics counters. The module has to be started and its main loop begun
 * before records are fed, because the ring table dates from that moment.
 */
#include "Quorvane/camera/MultiSensorSyncModule.h"

#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/camera/SensorFrameProfileData.h"
#include "Quorvane/records/ProfileData.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quorvane {
namespace {

using testing::CameraModules;

const std::string kMain = "MAIN-0001";
const std::string kAssist = "ASSIST-01";

// The same id stands in element 1 and in the main sensor's entry. The parameter changes just the
// assist sensor's enabled flag, so the assist sensor stays listed in the layout even when it is
// disabled.
SensorLayoutInfoType Layout(bool assistEnabled) {
    SensorLayoutInfoType layout;
    std::get<0>(layout) = true;
    std::get<1>(layout) = kMain;
    std::get<2>(layout) = MainSensorEntry{kMain, 0, 0, 1};
    std::get<3>(layout)[kAssist] = AssistSensorEntry{assistEnabled, 0, 1, 1};
    return layout;
}

// The other values follow from the stamp, so a test can predict a frame's key: stamp 40 gives
// frame number 4 and encoder value -40. Division drops the remainder, so stamps 5, 6 and 7 share
// frame number 0 and can be told apart by stamp alone.
SensorFrameMsgPtr Record(const std::string& sensor, std::uint64_t stamp) {
    auto record = std::make_shared<SensorFrameProfileData>();
    record->sensor_id = sensor;
    record->frame_number = stamp / 10;
    record->time_stamp = stamp;
    record->encoder_value = -static_cast<std::int64_t>(stamp);
    record->column_index = sensor == kMain ? 0 : 1;
    record->profile = std::make_shared<scan::ProfileData>();
    return record;
}

// The synchronisation module of one layout on top of the camera modules.
class SyncFixture : public ::testing::Test {
protected:
    void Start(bool assistEnabled = true) {
        MultiSensorSyncModule::StartUp(Layout(assistEnabled));
        Sync().BeginMainLoop();
    }
    // The check is needed because a test may already have shut the module down itself. Google Test
    // calls this before it destroys the fixture, so modules_ still exists during the shutdown.
    void TearDown() override {
        if (MultiSensorSyncModule::IsStartedUp()) {
            MultiSensorSyncModule::ShutDown();
        }
    }
    static MultiSensorSyncModule& Sync() { return MultiSensorSyncModule::Instance(); }

    // Main records and assist records enter through different queues, as the module expects them.
    // An ASSERT that fails here leaves this helper but not the calling test. Collecting fills the
    // rings without pairing, so a test can still look at or change the state first.
    void Feed(const std::vector<std::uint64_t>& main, const std::vector<std::uint64_t>& assist) {
        for (auto stamp : main) {
            ASSERT_TRUE(modules_.Memory().own_frame_queue_->try_enqueue(Record(kMain, stamp)));
        }
        for (auto stamp : assist) {
            ASSERT_TRUE(modules_.Memory().sensor_frame_queue_->try_enqueue(Record(kAssist, stamp)));
        }
        Sync().CollectProfileData();
    }

    // Empties the queue, so a second call returns just the frames built since. The stamp is read
    // from the frame's key.
    std::vector<std::uint64_t> TakeSyncFrames() {
        std::vector<std::uint64_t> stamps;
        MatchedProfileTypePtr frame;
        while (modules_.Memory().sync_frame_queue_->try_dequeue(frame)) {
            stamps.push_back(std::get<1>(frame->first));
        }
        return stamps;
    }

    // Built together with the fixture, and so before a test can call Start().
    CameraModules modules_{"Q2105"};
};

TEST_F(SyncFixture, PairsRecordsOfEqualTimeStamps) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> main, assist, built;
        // Ring sizes expected after pairing.
        std::uint32_t mainLeft, assistLeft;
    };
    // The target is the largest of the rings' oldest stamps. In the second row it is first 15,
    // which drops main record 10; main record 20 is then newer, so the target becomes 20, assist
    // record 15 goes and its ring is empty. One main record stays behind. In the third row the
    // target 20 empties the main ring and leaves both assist records waiting.
    const Case cases[] = {
        {"stale main record dropped", {10, 20, 30}, {20, 30}, {20, 30}, 0, 0},
        {"assist record between two main records", {10, 20}, {15}, {}, 1, 0},
        {"assist ahead", {10}, {20, 30}, {}, 0, 2},
        {"equal sets", {5, 6, 7}, {5, 6, 7}, {5, 6, 7}, 0, 0},
        {"one side empty", {1, 2}, {}, {}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Sync().SetScanMode(1);
        Feed(c.main, c.assist);
        Sync().VekSyncLogic();
        EXPECT_EQ(TakeSyncFrames(), c.built);
        EXPECT_EQ(Sync().RingSize(kMain), c.mainLeft);
        EXPECT_EQ(Sync().RingSize(kAssist), c.assistLeft);
        // Records left in the rings by one row must not reach the next, so every row gets a newly
        // started module.
        MultiSensorSyncModule::ShutDown();
    }
}

TEST_F(SyncFixture, FrameCarriesTheMainKeyAndEverySensorsPlace) {
    Start();
    Sync().SetScanMode(1);
    Feed({40}, {40});
    Sync().VekSyncLogic();
    const auto frame = Sync().GetCurrentSyncFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->first, (FrameKey{4, 40, -40}));
    ASSERT_EQ(frame->second.size(), 2u);
    EXPECT_EQ(std::get<1>(frame->second.at(kAssist)), 1u);
    EXPECT_TRUE(std::get<2>(frame->second.at(kMain)));
    EXPECT_EQ(modules_.Statistics().profile_measure_trigger.load(), 1u);

    // Without an active own ring the key stays zero.
    Sync().UpdateSensorLayoutInfo(false, Layout(true));
    // Main record 50 is fed as well, but with its ring inactive the frame is built from the assist
    // record alone.
    Feed({50}, {50});
    Sync().VekSyncLogic();
    EXPECT_EQ(Sync().GetCurrentSyncFrame()->first, (FrameKey{0, 0, 0}));
    EXPECT_EQ(Sync().GetCurrentSyncFrame()->second.count(kMain), 0u);
}

TEST_F(SyncFixture, InactiveAssistNeverHoldsThePairingUp) {
    Start(false);
    Sync().SetScanMode(1);
    // With an active assist sensor 10 would pair, but 20 would not, since 15 would be dropped and
    // the assist ring would run empty. Getting both frames shows that the inactive ring is left
    // out of the search.
    Feed({10, 20}, {10, 15});
    Sync().VekSyncLogic();
    EXPECT_EQ(TakeSyncFrames(), (std::vector<std::uint64_t>{10, 20}));
    EXPECT_EQ(Sync().RingSize(kAssist), 2u);  // collected, never paired
}

TEST_F(SyncFixture, UnknownSensorsAndFullRingsDropRecords) {
    Start();
    ASSERT_TRUE(modules_.Memory().sensor_frame_queue_->try_enqueue(Record("STRANGER", 10)));
    // Three batches of 200 make 600 records for a ring of 512 slots, so 88 find no lasting place.
    // Each batch stays below kCollectBatch, even the first with the stranger's record in front.
    for (int batch = 0; batch < 3; ++batch) {
        std::vector<std::uint64_t> stamps;
        for (int i = 0; i < 200; ++i) {
            stamps.push_back(1000 + batch * 200 + i);
        }
        Feed({}, stamps);
    }
    EXPECT_EQ(Sync().RingSize(kAssist), 512u);
    EXPECT_EQ(Sync().RingSize("STRANGER"), 0u);
    // An empty queue shows that records without a place were taken out and dropped, not left to
    // block later ones.
    EXPECT_EQ(modules_.Memory().sensor_frame_queue_->size_approx(), 0u);
}

TEST_F(SyncFixture, ScanModeChoosesWhereFramesGo) {
    Start();
    for (std::int32_t mode : {-1, 1, 2}) {
        SCOPED_TRACE(mode);
        Sync().SetScanMode(mode);
        const auto before = modules_.Statistics().profile_syn_success_trigger.load();
        // The sum is unsigned and wraps for mode -1, which gives 99, then 101 and 102, so the
        // stamps rise from mode to mode.
        Feed({100u + mode}, {100u + mode});
        Sync().VekSyncLogic();
        // The counter rises in mode -1 too: it counts the pairing, not the delivery to a queue.
        EXPECT_EQ(modules_.Statistics().profile_syn_success_trigger.load(), before + 1);
        MatchedProfileTypePtr frame;
        EXPECT_EQ(modules_.Memory().sync_frame_queue_->try_dequeue(frame), mode == 1);
        EXPECT_EQ(modules_.Memory().point_cloud_frame_queue_->try_dequeue(frame), mode == 2);
    }
}

TEST_F(SyncFixture, ClearCacheBufferReleasesEveryRecord) {
    Start();
    auto held = Record(kMain, 7);
    std::weak_ptr<SensorFrameProfileData> watch = held;
    // Moving the pointer leaves the test without a share of the record, so the weak pointer
    // expires as soon as the module lets go of it.
    modules_.Memory().own_frame_queue_->try_enqueue(std::move(held));
    Sync().CollectProfileData();
    // These two records stay in the queues while record 7 already sits in a ring, so the call has
    // to clear both places.
    modules_.Memory().own_frame_queue_->try_enqueue(Record(kMain, 8));
    modules_.Memory().sensor_frame_queue_->try_enqueue(Record(kAssist, 8));
    Sync().ClearCacheBuffer();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(Sync().RingSize(kMain), 0u);
    EXPECT_EQ(modules_.Memory().own_frame_queue_->size_approx(), 0u);
    EXPECT_EQ(modules_.Memory().sensor_frame_queue_->size_approx(), 0u);
}

TEST_F(SyncFixture, ReceivedMessagesAreCheckedBeforeQueueing) {
    const std::string bytes = *SensorFrameProfileData::FastSerialization(Record(kAssist, 9));
    EXPECT_FALSE(MultiSensorSyncModule::ReceiveSensorFrame(bytes.data(), bytes.size()));  // not started
    Start();
    EXPECT_TRUE(MultiSensorSyncModule::ReceiveSensorFrame(bytes.data(), bytes.size()));
    EXPECT_FALSE(MultiSensorSyncModule::ReceiveSensorFrame(bytes.data(), bytes.size() - 1));
    // The count is 1, not 2: the call before the start was refused without being counted as
    // malformed.
    EXPECT_EQ(modules_.Statistics().sensor_frame_malformed_drop.load(), 1u);
    EXPECT_EQ(modules_.Memory().sensor_frame_queue_->size_approx(), 1u);
}

}  // namespace
}  // namespace Quorvane
