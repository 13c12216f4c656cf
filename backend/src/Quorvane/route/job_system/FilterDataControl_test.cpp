/*
 * Sends filter requests through a ControlDriver with a test hub and fake peers, then checks the
 * replies, the stored settings and the saved flag. The fixture walks both visitors through the
 * core module as soon as they are handled, so a request runs from its JSON text to its reply
 * inside the test. Valid model texts come from the default job's own models, which are changed for
 * a moment and put back. The last test swaps the handler to hold the visitor and report by hand.
 */
#include "Quorvane/route/job_system/FilterDataControl.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using G = scan::ScanCommonGuid;
using FilterRecord = setting::ProfileFilterSetting setting::CoreSettingManager::*;

// Has to match the GUID the reply visitor writes, since the first test compares the two.
const char* const kFilterDataGuid = "F0E0FE73-E1D1-43BE-91EE-97F6B470E32D";

// The project with its current job on a sensor alone, the saved flag set.
class FilterDataControlTest : public ::testing::Test {
protected:
    FilterDataControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
        project::AppProject::Instance().is_save_job = true;
        // Core is given as the current module because PreUpdate does nothing in any other one.
        driver_.Handle<FilterDataVekVisitor>(
            [](FilterDataVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        driver_.Handle<SendFilterDataResultToFrontend>(
            [](SendFilterDataResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    }
    ~FilterDataControlTest() override {
        // Undone in the reverse order of the constructor: the controls first, then the command
        // factory.
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
    }

    static std::shared_ptr<scan::ScanParameterModel> Model(const std::string& guid) {
        return scan::ScanParameterManager::Instance().GetParameterModelByGuid(
            job::JobManager::Instance().GetDefaultJob()->GetGuid(), guid, "");
    }
    static std::string ModelText(const std::string& guid) {
        Json::Value json;
        Model(guid)->ConvertParameterToJson(json);
        return utility::JsonToStdString(json);
    }
    // The model text of guid with its filter switched on at value; the
    // settings are put back.
    static std::string FilterText(const std::string& guid, FilterRecord record, double value) {
        auto& settings = setting::CoreSettingManager::Instance();
        // Read before the lock below is taken, because Stored takes the same lock itself.
        const setting::ProfileFilterSetting kept = Stored(record);
        {
            auto lock = settings.Lock();
            (settings.*record).Enabled = true;
            (settings.*record).Value = value;
        }
        // The model takes over the changed settings here, so the text made from it carries the
        // filter at the new value.
        auto model = Model(guid);
        model->UpdateSettingToParameter();
        const std::string text = ModelText(guid);
        {
            auto lock = settings.Lock();
            settings.*record = kept;
        }
        // The model has to forget the value too. Without this second update it would already hold
        // what the request is meant to bring, and the test would prove less.
        model->UpdateSettingToParameter();
        return text;
    }
    static std::string Request(const std::string& text, const std::string& runTimeGuid) {
        Json::Value request = testing::DesktopRequest(kFilterDataGuid, 14, "FilterDataCmd", runTimeGuid);
        // The model text travels as a string inside the request's JSON and is parsed separately by
        // the visitor. That is how "not json" can be sent in a request that is itself well formed.
        request["parameter_serialize_string"] = text;
        return utility::JsonToStdString(request);
    }
    // Returns a copy made under the lock, so a value read before a request can be compared with
    // one read after it.
    static setting::ProfileFilterSetting Stored(FilterRecord record) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        return settings.*record;
    }

    job::testing::ProjectScope project_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::RouteTestHub hub_;
    testing::FakePeers peers_;
    // Declared last because it is built from hub_, layout_ and peers_, which must exist before it
    // and outlive it.
    ControlDriver driver_{hub_, layout_, peers_};
};

TEST_F(FilterDataControlTest, AFilterModelIsAppliedMarkedUnsavedAndAnswered) {
    struct Case {
        const std::string& guid;
        FilterRecord record;
    };
    const Case cases[] = {
        {G::FilterGapFillingXGuid_, &setting::CoreSettingManager::FilterGapFillingX_},
        {G::FilterMedianYGuid_, &setting::CoreSettingManager::FilterMedianY_},
        {G::FilterDecimationXGuid_, &setting::CoreSettingManager::FilterDecimationX_},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guid);
        // Set again in each round: the request before it cleared the flag, and the check for false
        // below would otherwise pass by itself.
        project::AppProject::Instance().is_save_job = true;
        const std::string runTimeGuid = "REQ-" + std::to_string(++number);
        // The number has already been raised, so the three rounds send 6.0, 7.0 and 8.0. With a
        // different value each time, a result left from another round does not pass.
        driver_.Request(Request(FilterText(c.guid, c.record, 5.0 + number), runTimeGuid));
        // Asserted rather than expected, because back() below needs at least one reply.
        ASSERT_TRUE(driver_.RunUntilReplied());
        const Json::Value& reply = driver_.Replies().back();
        ASSERT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kFilterDataGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), runTimeGuid);
        EXPECT_TRUE(Stored(c.record).Enabled);
        EXPECT_DOUBLE_EQ(Stored(c.record).Value, 5.0 + number);
        EXPECT_FALSE(project::AppProject::Instance().is_save_job);

        Json::Value result;
        ASSERT_TRUE(utility::ParseJsonText(reply["parameter_serialize_string"].asString(), result)) << reply;
        // Linked models may follow in the list, so only a lower bound is checked; the filter
        // itself must come first.
        ASSERT_GE(result["models"].size(), 1u);
        EXPECT_EQ(result["models"][0]["guid"].asString(), c.guid);
    }
}

// Other models, unreadable text and early stops change nothing and are
// answered with an error, never left unanswered.
TEST_F(FilterDataControlTest, AnythingButAFilterModelIsRefusedWithAnErrorReply) {
    // The first three name other models and are refused by the GUID check, while "not json"
    // already stops at the parse.
    const std::string texts[] = {
        ModelText(G::ScanExposeSettingGuid_),
        ModelText(G::ActiveAreaGuid_),
        R"({"guid":")" + G::MotionCalibration_ + R"(","value":{}})",
        R"({"guid":"00000000-0000-0000-0000-000000000000","value":{}})",
        R"({"value":{}})",
        "not json",
        "",
    };
    const setting::ProfileFilterSetting before = Stored(&setting::CoreSettingManager::FilterGapFillingX_);
    int number = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        const std::string runTimeGuid = "BAD-" + std::to_string(++number);
        driver_.Request(Request(text, runTimeGuid));
        ASSERT_TRUE(driver_.RunUntilReplied());
        const Json::Value& reply = driver_.Replies().back();
        EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), runTimeGuid);
        // The flag is not set again between rounds, so one text that is wrongly accepted fails
        // this check in its own round and in those after it.
        EXPECT_TRUE(project::AppProject::Instance().is_save_job);
    }
    const setting::ProfileFilterSetting after = Stored(&setting::CoreSettingManager::FilterGapFillingX_);
    EXPECT_EQ(after.Enabled, before.Enabled);
    EXPECT_DOUBLE_EQ(after.Value, before.Value);
}

// The filter's step in the core module has no time-out: however long the
// module holds it, the request waits for its report (here its drop).
TEST_F(FilterDataControlTest, AFilterHeldInTheCoreModuleIsWaitedForUntilItReports) {
    std::shared_ptr<FilterDataVekVisitor> held;
    // Copies the visitor instead of walking it, so nothing is reported yet. The copy keeps the
    // control id and can still answer for the same control later.
    driver_.Handle<FilterDataVekVisitor>(
        [&](FilterDataVekVisitor& visitor) { held = std::make_shared<FilterDataVekVisitor>(visitor); });
    // FilterText puts the settings back, so a 7.0 found at the end could only come from the
    // request.
    const setting::ProfileFilterSetting before = Stored(&setting::CoreSettingManager::FilterMedianX_);
    driver_.Request(Request(
        FilterText(G::FilterMedianXGuid_, &setting::CoreSettingManager::FilterMedianX_, 7.0), "REQ-HELD"));
    ASSERT_TRUE(driver_.RunUntil([&] { return held != nullptr; }));
    // Expires the waits that do have a limit; the empty reply list afterwards shows that the
    // filter's wait is not among them.
    driver_.Deliver(clock_.Expire());
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    held->OnDropped();
    ASSERT_TRUE(driver_.RunUntilReplied());
    // Lets any further work run first, so that a second reply would show in the count below.
    driver_.Settle();
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_EQ(driver_.Replies()[0]["run_time_guid"].asString(), "REQ-HELD");
    const setting::ProfileFilterSetting after = Stored(&setting::CoreSettingManager::FilterMedianX_);
    EXPECT_EQ(after.Enabled, before.Enabled);
    EXPECT_DOUBLE_EQ(after.Value, before.Value);
    EXPECT_EQ(driver_.OpenBatches(), 0);
}

}  // namespace
}  // namespace Quorvane::route
