/*
 * Sends pin requests as the desktop program's command text through the control and looks at four
 * results: the reply, the tool's own flag, the rebuilt statistics and the project's saved state. A
 * driver stands between the control and the modules, and the handlers registered on it decide
 * whether a posted visitor is walked through the core module or dropped. The first test walks the
 * visitors and records the order of answer and re-run. The second registers no handlers, so the
 * control has to end through the drop path. Both use the one tool that the fixture adds to the
 * default job.
 */
#include "Quorvane/route/job_system/StatisticsParamsPinControl.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ParameterStatics.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

// The current job of a main sensor holding one test tool with one output,
// its statistics built.
class StatisticsParamsPinControlTest : public ::testing::Test {
protected:
    // The play-back manager, command factory and run-time controls are started before any test
    // builds a driver. The tool joins the default job before UpdateStatusStatics, because the
    // statistics have to be built from a job that already holds it; in the other order
    // StatisticsSeePin would find no entry for the output.
    StatisticsParamsPinControlTest() {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        RegisterRunTimeControls();
        tool_ = std::make_shared<tools::testing::TestTool>();
        tool_->InitTool();
        job::JobManager::Instance().GetDefaultJob()->AddTool(tool_, 1);
        staticstics::StatusStaticsManager::Instance().UpdateStatusStatics();
    }
    // Undoes the constructor's global registrations in reverse order, so that the next test can
    // start them again.
    ~StatisticsParamsPinControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    static std::string Request(const std::string& tool, const std::string& parameter, bool pin,
                               const std::string& runTimeGuid = "REQ-1") {
        Json::Value request = testing::DesktopRequest("58688EA0-A877-419E-9F76-464099BCF439", 52,
                                                      "StatisticsParamsPinCmd", runTimeGuid);
        request["tool_runtime_guid"] = tool;
        request["tool_param_runtime_guid"] = parameter;
        request["tool_param_pin"] = pin;
        return utility::JsonToStdString(request);
    }
    std::string OutputGuid() const { return tool_->GetOutputParameters().at(0)->GetRunTimeGuid(); }
    // Reads the flag from the statistics and not from the tool, which shows whether the rebuild
    // took over the change. A missing entry or one of another type fails the test and returns
    // false, without dereferencing null.
    bool StatisticsSeePin() const {
        const auto& statics = staticstics::StatusStaticsManager::Instance().GetStatics();
        const auto entry = statics.find(OutputGuid());
        const auto* parameter = entry != statics.end()
                                    ? dynamic_cast<staticstics::ParameterStatics*>(entry->second.get())
                                    : nullptr;
        EXPECT_NE(parameter, nullptr) << "the output has statistics";
        return parameter != nullptr && parameter->parameter_pin;
    }

    testing::RouteTestHub hub_;
    testing::ManualControlClock clock_;
    job::testing::ProjectScope project_;
    FakePeers peers_;
    std::shared_ptr<tools::testing::TestTool> tool_;
};

// The cases run in order on the same tool, so each starts with the flag the one before it left.
// The third case pins the output, and the three failing cases after it ask for false but expect
// true: a request that finds nothing must not touch the flag.
TEST_F(StatisticsParamsPinControlTest, APinSetsTheFlagRebuildsTheStatisticsAnswersAndThenReRuns) {
    struct Case {
        const char* what;
        std::function<std::string(const tools::testing::TestTool&)> tool;
        std::function<std::string(const tools::testing::TestTool&)> parameter;
        bool pin;
        bool result;
        bool pinned_after;
    };
    const auto toolGuid = [](const tools::testing::TestTool& t) { return t.GetRunTimeGuid(); };
    const auto output = [](const tools::testing::TestTool& t) {
        return t.GetOutputParameters().at(0)->GetRunTimeGuid();
    };
    // The value parameter is addressed by its own run-time guid; a pin has to accept this as well
    // as the guid of the output that holds it.
    const auto value = [](const tools::testing::TestTool& t) { return t.OutputValue()->GetRunTimeGuid(); };
    const auto input = [](const tools::testing::TestTool& t) {
        return t.GetInputParameters().at(1)->GetRunTimeGuid();
    };
    const auto unknown = [](const tools::testing::TestTool&) { return std::string("NO-SUCH-GUID"); };
    const Case cases[] = {
        {"pin the output", toolGuid, output, true, true, true},
        {"unpin it", toolGuid, output, false, true, false},
        {"pin it by its value", toolGuid, value, true, true, true},
        {"an input parameter is no output", toolGuid, input, false, false, true},
        {"an unknown output", toolGuid, unknown, false, false, true},
        {"an unknown tool", unknown, output, false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to true before each request, so that the false expected at the end can be put down
        // to this request and not to an earlier case.
        project::AppProject::Instance().is_save_job = true;
        // A new driver for each case starts with no replies, so the count of one below belongs to
        // this case alone.
        ControlDriver driver(hub_, testing::SensorLayout(true, "MAIN", {}), peers_);
        driver.Handle<StatisticsParamsVekVisitor>(
            [](StatisticsParamsVekVisitor& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
        // The order in which the core module runs them.
        std::vector<std::string> core;
        // Both handlers note their name before walking the visitor, so the list holds the order in
        // which the visitors arrived, whatever the walk itself sets off.
        driver.Handle<StatisticsParamsPinCmdVekResultToFrontend>(
            [&core](StatisticsParamsPinCmdVekResultToFrontend& visitor) {
                core.push_back("answer");
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
        driver.Handle<ToolReRunVisitor>([&core](ToolReRunVisitor& visitor) {
            core.push_back("re-run");
            testing::WalkVisitor(visitor, EModuleTyp_Core);
        });
        const std::string runTimeGuid = "REQ-" + std::to_string(++n);
        driver.Request(Request(c.tool(*tool_), c.parameter(*tool_), c.pin, runTimeGuid));
        // Waits for two core entries and a reply; the Settle after it lets remaining work run, so
        // that a second reply would show up in the count.
        ASSERT_TRUE(driver.RunUntil([&] { return core.size() == 2 && !driver.Replies().empty(); }));
        driver.Settle();
        ASSERT_EQ(driver.Replies().size(), 1u);
        const Json::Value& reply = driver.Replies()[0];
        // A tool or output that is not found is still a regular reply: the false stands in
        // tool_param_pin_result, there is no error, and the re-run follows all the same.
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), "DE31AE28-60B2-4111-BEB7-3764C8711D52");
        EXPECT_EQ(reply["run_time_guid"].asString(), runTimeGuid);
        EXPECT_EQ(reply["tool_param_pin_result"].asBool(), c.result);
        EXPECT_EQ(core, (std::vector<std::string>{"answer", "re-run"}));
        EXPECT_EQ(tool_->OutputValue()->IsPin(), c.pinned_after);
        EXPECT_EQ(StatisticsSeePin(), c.pinned_after);
        EXPECT_FALSE(project::AppProject::Instance().is_save_job);
    }
}

TEST_F(StatisticsParamsPinControlTest, APinThatNeverReachesTheCoreModuleIsAnsweredWithAnError) {
    ControlDriver driver(hub_, testing::SensorLayout(true, "MAIN", {}), peers_);
    // No handler: the visitors are dropped as on a sensor without a core worker.
    driver.Request(Request(tool_->GetRunTimeGuid(), OutputGuid(), true));
    // The drop has to produce the answer, because no visitor gets as far as changing or reporting
    // anything in a module.
    ASSERT_TRUE(driver.RunUntilReplied());
    driver.Settle();
    ASSERT_EQ(driver.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver.Replies()[0]));
    EXPECT_FALSE(tool_->OutputValue()->IsPin());
}

}  // namespace
}  // namespace Quorvane::route
