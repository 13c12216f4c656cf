/*
 * Drives tool removal from end to end: a JSON request enters through the control driver, visitors
 * walk the modules, and the test reads the reply, the default job, the core settings and the
 * recorded module route. The fixture starts the singletons, registers commands and run-time
 * controls, and adds two tools before a test body begins. Remove sends one request and hands back
 * the newest reply, while ToolGuids and CoreActiveTool read the state it leaves. Much of that
 * state sits behind singletons, so the destructor clears the active tool and shuts down what the
 * constructor started.
 */
#include "Quorvane/route/job_system/RemoveToolControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/control/ToolReRunVisitor.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kRemoveGuid = "8F9911BC-1BA5-49A6-98CA-E48F9E298E8A";
constexpr const char* kAddToolGuid = "6124235B-1777-46D0-8B3C-7158A8E48926";
constexpr std::uint32_t kRemovalModules = EModuleTyp_Core | EModuleTyp_BatchCmd | EModuleTyp_Logic;

// The project's default job with two test tools, added through the tool
// edits; the removal's visitors walk the core module (no batch module here).
class RemoveToolControlTest : public ::testing::Test {
protected:
    RemoveToolControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        job::RegisterProjectCmds(command::CommandFactory::Instance());
        RegisterRunTimeControls();
        driver_.Handle<VekCmdLogicAndCoreVisitor>(
            [](VekCmdLogicAndCoreVisitor& visitor) { testing::WalkVisitor(visitor, kRemovalModules); });
        driver_.Handle<ToolReRunVisitor>(
            [](ToolReRunVisitor& visitor) { testing::WalkVisitor(visitor, kRemovalModules); });
        // Only this visitor's walk is kept. WalkVisitor returns the modules it passed through, and
        // the first test compares that list with the expected route; a later removal overwrites
        // it.
        driver_.Handle<RemoveToolToGlobalVekVisitor>([this](RemoveToolToGlobalVekVisitor& visitor) {
            removal_route_ = testing::WalkVisitor(visitor, kRemovalModules);
        });
        driver_.Handle<SendRemoveToolVekResultToFrontend>([](SendRemoveToolVekResultToFrontend& visitor) {
            testing::WalkVisitor(visitor, kRemovalModules);
        });
        // Two tools are the least the tests need: one to be active and a different one to remove.
        // The check is an EXPECT because a fatal ASSERT returns from its function, which a
        // constructor does not allow.
        for (const char* id : {"ADD-1", "ADD-2"}) {
            Json::Value add = testing::DesktopRequest(kAddToolGuid, 7, "AddToolCmd", id);
            add["add_tool_guid"] = tools::testing::TestTool::kGuid;
            driver_.Request(utility::JsonToStdString(add));
            EXPECT_TRUE(driver_.RunUntilReplied());
        }
        driver_.Settle();
    }
    ~RemoveToolControlTest() override {
        // Clears the GUID a test may have set, since the settings are a singleton and not a member
        // of the fixture. The shutdowns below run in the reverse order of the start-ups.
        SetCoreActiveTool("");
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    static void SetCoreActiveTool(const std::string& guid) {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.ActiveTool = guid;
    }
    static std::string CoreActiveTool() {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        return settings.ActiveTool;
    }

    // Each entry's value is itself a pair whose second half is the tool. The order is that of the
    // job's container, so callers may use front and back as two different tools but not as the
    // first and last added.
    static std::vector<std::string> ToolGuids() {
        std::vector<std::string> guids;
        for (const auto& entry : job::JobManager::Instance().GetDefaultJob()->GetTools()) {
            guids.push_back(entry.second.second->GetRunTimeGuid());
        }
        return guids;
    }
    // Removes the tool and returns the reply.
    Json::Value Remove(const std::string& toolGuid, const std::string& runTimeGuid = "REQ-1") {
        Json::Value request = testing::DesktopRequest(kRemoveGuid, 39, "RemoveToolCmd", runTimeGuid);
        request["tool_run_time_guid"] = toolGuid;
        driver_.Request(utility::JsonToStdString(request));
        EXPECT_TRUE(driver_.RunUntilReplied());
        // With no reply a null value is returned, because back() on an empty list is undefined;
        // the caller's checks then fail in the normal way.
        return driver_.Replies().empty() ? Json::Value() : driver_.Replies().back();
    }

    job::testing::ProjectScope project_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::RouteTestHub hub_;
    FakePeers peers_;
    // Takes hub_, layout_ and peers_ in its initializer, so it must stay declared after them.
    ControlDriver driver_{hub_, layout_, peers_};
    std::vector<EModuleTyp> removal_route_;
};

TEST_F(RemoveToolControlTest, TheActiveToolIsClearedOnlyWhenItIsTheOneRemoved) {
    struct Case {
        const char* what;
        bool remove_active;
    };
    // The order of the cases matters. The first pass needs two tools and removes the inactive one;
    // the second finds a single tool left, for which front and back are the same, and removes it
    // while active. The job goes from 2 tools to 1 to 0.
    for (const Case& c : {Case{"another tool", false}, Case{"the active tool", true}}) {
        SCOPED_TRACE(c.what);
        auto guids = ToolGuids();
        ASSERT_FALSE(guids.empty());
        const std::string active = guids.front();
        const std::string removed = c.remove_active ? active : guids.back();
        if (!c.remove_active) {
            ASSERT_NE(removed, active);
        }
        SetCoreActiveTool(active);

        const Json::Value reply = Remove(removed);
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        EXPECT_EQ(reply["guid"].asString(), kRemoveGuid);
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
        EXPECT_EQ(reply["job_serialize_string"].asString().find(removed), std::string::npos);
        EXPECT_EQ(ToolGuids().size(), guids.size() - 1);
        EXPECT_EQ(CoreActiveTool(), c.remove_active ? "" : active);
        EXPECT_EQ(removal_route_,
                  (std::vector<EModuleTyp>{EModuleTyp_BatchCmd, EModuleTyp_Core, EModuleTyp_BatchCmd}));
    }
    EXPECT_TRUE(ToolGuids().empty());
}

// A GUID naming no tool removes nothing; the request is still answered with
// the job unchanged.
TEST_F(RemoveToolControlTest, AnUnknownToolChangesNothingAndIsStillAnswered) {
    const auto before = ToolGuids();
    const Json::Value reply = Remove("NO-SUCH-TOOL");
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(ToolGuids(), before);
    // Finding a surviving tool's GUID shows that the answer carries the whole job and not just an
    // empty success.
    EXPECT_NE(reply["job_serialize_string"].asString().find(before.front()), std::string::npos);
}

}  // namespace
}  // namespace Quorvane::route
