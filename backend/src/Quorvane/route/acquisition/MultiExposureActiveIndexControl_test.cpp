/*
 * Checks the choice of an exposure slot from the bare rank calculation up to the desktop reply.
 * The fixture stores one three-slot record for both MAIN and A, and a ControlDriver takes the
 * desktop request while Walk leads the posted visitors through their modules. A choice for MAIN
 * must end in the simulated reconstruction, while one for A must be forwarded and wait for A. The
 * settings live in a singleton that outlasts a test, so the edited device and changed records are
 * put back. Settle runs before replies are counted, so that a surplus second reply would be seen.
 */
#include "Quorvane/route/acquisition/MultiExposureActiveIndexControl.h"

#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;
using testing::PeerBehaviour;
using testing::SettingControlScope;

// The reply is expected to bear the same guid as the request.
const char* const kSlotRequestGuid = "6EE49424-FE5C-4785-8649-44F67A221375";
const char* const kSlotForAssistGuid = "8D463461-0BEE-47C2-8621-987F148E69A2";

// Multiple exposure with slots 0 (500), 2 (100) and 4 (300) enabled.
setting::ExposureSettingRecord ThreeSlotRecord() {
    // Slots count from 0 but the members from 1, so slot 4 is exposure5. The disabled slots hold
    // 50 and 0, both shorter than any enabled time: a rank that counted them would give slot 2 the
    // value 2 instead of 0.
    setting::ExposureSettingRecord record;
    record.mode = 1;
    record.exposure1 = {true, 500};
    record.exposure2 = {false, 50};
    record.exposure3 = {true, 100};
    record.exposure4 = {false, 0};
    record.exposure5 = {true, 300};
    return record;
}

TEST(ExposureSlotRank, RankCountsTheEnabledSlotsWithShorterExposures) {
    struct Case {
        const char* what;
        std::int32_t mode;
        std::int32_t slot;
        std::int32_t rank;
    };
    // In ascending time the enabled slots are 2 (100), 4 (300) and 0 (500), which gives them ranks
    // 0, 1 and 2.
    const Case cases[] = {
        {"slot 4 (300) after slot 2 (100)", 1, 4, 1},
        {"slot 2, the shortest", 1, 2, 0},
        {"slot 0, the longest", 1, 0, 2},
        {"slot 1 is disabled", 1, 1, -1},
        {"slot 5 is outside the five", 1, 5, -1},
        {"a negative slot", 1, -1, -1},
        {"single exposure has no slots", 0, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setting::ExposureSettingRecord record = ThreeSlotRecord();
        // The single exposure case asks for slot 4, which has rank 1 in mode 1, so its -1 can come
        // from the mode alone.
        record.mode = c.mode;
        EXPECT_EQ(MultiExposureActiveIndexVekVisitor::RankOfSlot(record, c.slot), c.rank);
    }
    // With slot 4 also at 100 it ties with slot 2. The lower slot goes first, so slot 4 keeps rank
    // 1, and slot 0 at 500 stays behind both.
    setting::ExposureSettingRecord equal = ThreeSlotRecord();
    equal.exposure5.second = 100;
    EXPECT_EQ(MultiExposureActiveIndexVekVisitor::RankOfSlot(equal, 4), 1)
        << "equal times keep the slot order";
}

class MultiExposureActiveIndexControlTest : public ::testing::Test {
protected:
    // The tables are written under the settings lock. B gets no record, since the tests here edit
    // only MAIN and A.
    MultiExposureActiveIndexControlTest() : scope_("MAIN", {"A", "B"}) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.ExposureSettingTable["MAIN"] = ThreeSlotRecord();
        settings.ExposureSettingTable["A"] = ThreeSlotRecord();
    }
    // Tests that edit A would otherwise leave it as the edited device for whatever runs next in
    // the process.
    ~MultiExposureActiveIndexControlTest() override { SettingControlScope::SetEditedDevice("MAIN"); }

    // Without a slot the key is left out altogether; sending 0 instead would be a valid choice of
    // slot 0.
    static std::string SlotRequest(std::optional<std::int32_t> slot) {
        Json::Value request =
            testing::DesktopRequest(kSlotRequestGuid, 37, "MulitExposureActiveIndexCmd", "REQ-1");
        if (slot) {
            request["active_index"] = *slot;
        }
        return utility::JsonToStdString(request);
    }
    // The applying visitor passes through core and reconstruction, the reply visitor through core
    // only, because it just reads the settings.
    void Walk(ControlDriver& driver) {
        driver.Handle<MultiExposureActiveIndexVekVisitor>([](MultiExposureActiveIndexVekVisitor& visitor) {
            testing::WalkVisitor(visitor, testing::kCoreAndReconstruction);
        });
        driver.Handle<MultiExpoActiveIndexResultToFrontend>(
            [](MultiExpoActiveIndexResultToFrontend& visitor) {
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
    }
    // The chosen slot is the third element of the record's multi tuple. It is the slot as
    // requested, not its rank.
    static std::int32_t StoredSlot(const std::string& device) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return std::get<2>(settings.ExposureSettingTable[device].multi);
    }
    static std::vector<Json::Value> ForwardsOf(const FakePeers& peers) {
        return peers.PublishedOf(kSlotForAssistGuid);
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    SettingControlScope scope_;
};

TEST_F(MultiExposureActiveIndexControlTest, ThisSensorsReconstructionTakesTheRankOfTheSlot) {
    struct Case {
        const char* what;
        std::optional<std::int32_t> slot;
        std::int32_t rank;
    };
    // Slot and rank differ in both cases (4 and 1, 0 and 2), so storing one in place of the other
    // would fail the test.
    const Case cases[] = {
        {"slot 4", 4, 1},
        {"slot 0", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        // Both assists are present, so the empty list of forwards further down is the control's
        // decision and not a lack of receivers.
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(SlotRequest(c.slot));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kSlotRequestGuid);
        // The reply does not echo the choice: active_index reads 0 even after slot 4 was asked
        // for.
        EXPECT_EQ(reply["active_index"].asInt(), 0);
        EXPECT_EQ(SettingControlScope::ReplyModels(reply),
                  std::vector<std::string>{scan::ScanCommonGuid::ScanExposeSettingGuid_});
        // The reconstruction is switched on with the rank, while the settings below keep the slot.
        EXPECT_EQ(head.Reconstruction().GetMultiExposureActiveIndex(), std::make_pair(true, c.rank));
        EXPECT_EQ(StoredSlot("MAIN"), c.slot.value_or(0));
        EXPECT_TRUE(ForwardsOf(peers).empty());
        EXPECT_EQ(driver.OpenBatches(), 0);
        // The clock is shared by the cases, so waits still open are run out here, undelivered,
        // before the next case builds its driver.
        clock_.Expire();
    }
}

TEST_F(MultiExposureActiveIndexControlTest, ARequestWithoutItsSlotIsRefused) {
    testing::SimulatedHead head(scope_.Layout());
    // A known starting state makes any write to the reconstruction visible, since an accepted
    // choice would set the first value to true.
    head.Reconstruction().SetMultiExposureActiveIndex(false, 0);
    FakePeers peers;
    peers.AddAssist("A");
    ControlDriver driver(hub_, scope_.Layout(), peers);
    Walk(driver);
    driver.Request(SlotRequest(std::nullopt));
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
    EXPECT_EQ(head.Reconstruction().GetMultiExposureActiveIndex(), std::make_pair(false, 0));
    EXPECT_TRUE(ForwardsOf(peers).empty());
    EXPECT_EQ(driver.OpenBatches(), 0);
}

TEST_F(MultiExposureActiveIndexControlTest, SlotsTheDeviceDoesNotExposeWithAreRefusedAndNothingChanges) {
    struct Case {
        const char* what;
        std::int32_t slot;
        std::int32_t mode;
        std::string device;
    };
    // Each case breaks one condition for a rank. The last one shows that an assist's slot is
    // judged by the record held here, before anything is sent to A.
    const Case cases[] = {
        {"a disabled slot", 1, 1, "MAIN"},
        {"a slot outside the five", 7, 1, "MAIN"},
        {"single exposure", 4, 0, "MAIN"},
        {"a disabled slot of an assist sensor", 3, 1, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SimulatedHead head(scope_.Layout());
        head.Reconstruction().SetMultiExposureActiveIndex(false, 0);
        SettingControlScope::SetEditedDevice(c.device);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ExposureSettingTable[c.device].mode = c.mode;
            // No case asks for slot 2, so a slot stored in spite of the refusal would show up as a
            // changed value.
            std::get<2>(settings.ExposureSettingTable[c.device].multi) = 2;
        }
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(SlotRequest(c.slot));
        ASSERT_TRUE(driver.RunUntilReplied());
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0])) << driver.Replies()[0];
        EXPECT_EQ(StoredSlot(c.device), 2);
        EXPECT_EQ(head.Reconstruction().GetMultiExposureActiveIndex(), std::make_pair(false, 0));
        EXPECT_TRUE(ForwardsOf(peers).empty());
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            // Undoes the mode and the stored slot, so that neither carries over to the next case.
            settings.ExposureSettingTable[c.device] = ThreeSlotRecord();
        }
    }
}

// The edited device is the assist A: only its answer ends the request.
TEST_F(MultiExposureActiveIndexControlTest, AnotherDeviceIsForwardedTheRankAndOnlyItsAnswerEndsTheRequest) {
    struct Case {
        const char* what;
        PeerBehaviour a;
        bool answered;
    };
    // B is there in all cases and must never end the request. A foreign guid from A must count as
    // little as silence.
    const Case cases[] = {
        {"A answers", PeerBehaviour::Answer, true},
        {"only B answers", PeerBehaviour::Silent, false},
        {"A answers for another request", PeerBehaviour::ForeignGuid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingControlScope::SetEditedDevice("A");
        // No head is simulated, as a choice for A does not touch this sensor's reconstruction.
        FakePeers peers;
        peers.AddAssist("A");
        peers.AddAssist("B");
        peers.Script("A", c.a);
        ControlDriver driver(hub_, scope_.Layout(), peers);
        Walk(driver);
        driver.Request(SlotRequest(4));
        if (c.answered) {
            ASSERT_TRUE(driver.RunUntilReplied());
        } else {
            // Waiting for the forward first gives the check for no reply its meaning; before that,
            // an empty list would prove nothing.
            ASSERT_TRUE(driver.RunUntil([&] { return !ForwardsOf(peers).empty(); }));
            driver.Settle();
            EXPECT_TRUE(driver.Replies().empty()) << "the request waits for A";
            // The expired wait has to be delivered to the driver before the control can end the
            // request with an error.
            driver.Deliver(clock_.Expire());
            ASSERT_TRUE(driver.RunUntilReplied());
        }
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        EXPECT_EQ(testing::ReplyFailed(driver.Replies()[0]), !c.answered) << driver.Replies()[0];
        const std::vector<Json::Value> forwards = ForwardsOf(peers);
        ASSERT_EQ(forwards.size(), 1u);
        EXPECT_EQ(forwards[0]["device_id"].asString(), "A");
        EXPECT_TRUE(forwards[0]["active_index_enable"].asBool());
        // A is sent the rank, worked out here from its stored record: slot 4 (300) comes after
        // slot 2 (100), hence 1.
        EXPECT_EQ(forwards[0]["active_index_value"].asInt(), 1);
        // The slot stays stored even when A never answers; a failed forward does not take it back.
        EXPECT_EQ(StoredSlot("A"), 4);
        EXPECT_EQ(driver.OpenBatches(), 0);
        clock_.Expire();
    }
}

}  // namespace
}  // namespace Quorvane::route
