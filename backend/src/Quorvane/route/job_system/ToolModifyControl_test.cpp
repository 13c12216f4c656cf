#include "Quorvane/route/control/ToolReRunVisitor.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/VekCmdLogicAndCoreVisitor.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

constexpr const char* kRenameGuid = "71277508-391A-4B99-B524-7DB3E1FE4915";
constexpr const char* kAddGuid = "6124235B-1777-46D0-8B3C-7158A8E48926";
constexpr std::uint32_t kEditModules = EModuleTyp_Logic | EModuleTyp_Core;

// The project (its default job gets one test tool), the tool-edit commands and
// the controls; the edits' visitors walk the logic and core modules.
class ToolModifyControlTest : public ::testing::Test {
protected:
    ToolModifyControlTest() : layout_(testing::SensorLayout(true, "MAIN", {})) {
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        command::CommandFactory::StartUp();
        command::CmdUtility::RegisterAllCmd();
        job::RegisterProjectCmds(command::CommandFactory::Instance());
        RegisterRunTimeControls();
        driver_.Handle<VekCmdLogicAndCoreVisitor>([this](VekCmdLogicAndCoreVisitor& visitor) {
            walked_.push_back("edit");
            testing::WalkVisitor(visitor, kEditModules);
        });
        driver_.Handle<ToolReRunVisitor>([this](ToolReRunVisitor& visitor) {
            walked_.push_back("re-run");
            testing::WalkVisitor(visitor, kEditModules);
        });
        Json::Value add = testing::DesktopRequest(kAddGuid, 7, "AddToolCmd", "ADD");
        add["add_tool_guid"] = tools::testing::TestTool::kGuid;
        driver_.Request(utility::JsonToStdString(add));
        EXPECT_TRUE(driver_.RunUntil([this] { return walked_.size() == 2; }));
        walked_.clear();
        project::AppProject::Instance().is_save_job = true;
    }
    ~ToolModifyControlTest() override {
        UnregisterRunTimeControls();
        command::CommandFactory::ShutDown();
        RecordPlayBackStateManager::ShutDown();
    }

    static std::shared_ptr<tools::Tool> OnlyTool() {
        const auto& tools = job::JobManager::Instance().GetDefaultJob()->GetTools();
        return tools.size() == 1 ? tools.begin()->second.second : nullptr;
    }
    static std::string Rename(const std::string& name, const std::string& runTimeGuid) {
        Json::Value request = testing::DesktopRequest(kRenameGuid, 7, "RenameToolCmd", runTimeGuid);
        request["tool_run_time_guid"] = OnlyTool()->GetRunTimeGuid();
        request["tool_new_name"] = name;
        return utility::JsonToStdString(request);
    }

    job::testing::ProjectScope project_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::RouteTestHub hub_;
    FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
    std::vector<std::string> walked_;
};

TEST_F(ToolModifyControlTest, AnEditIsAnsweredWithTheCommandsResultThenTheFrameRunsAgain) {
    ASSERT_NE(OnlyTool(), nullptr);
    driver_.Request(Rename("Height", "REQ-1"));
    ASSERT_TRUE(driver_.RunUntilReplied());
    ASSERT_TRUE(driver_.RunUntil([&] { return walked_.size() == 2; }));

    const Json::Value& reply = driver_.Replies().back();
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kRenameGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_NE(reply["job_serialize_string"].asString().find("Height"), std::string::npos);
    EXPECT_EQ(OnlyTool()->GetShowName(), "Height");
    EXPECT_EQ(walked_, (std::vector<std::string>{"edit", "re-run"}));
    EXPECT_FALSE(project::AppProject::Instance().is_save_job);
}

TEST_F(ToolModifyControlTest, TwoEditsBackToBackAreBothAppliedAndAnsweredInOrder) {
    driver_.Request(Rename("First", "REQ-1"));
    driver_.Request(Rename("Second", "REQ-2"));
    const std::size_t before = driver_.Replies().size();
    ASSERT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() == before + 2; }));
    driver_.Settle();

    ASSERT_EQ(driver_.Replies().size(), before + 2);
    const Json::Value& first = driver_.Replies()[before];
    const Json::Value& second = driver_.Replies()[before + 1];
    EXPECT_EQ(first["run_time_guid"].asString(), "REQ-1");
    EXPECT_FALSE(testing::ReplyFailed(first)) << first;
    EXPECT_NE(first["job_serialize_string"].asString().find("First"), std::string::npos);
    EXPECT_EQ(second["run_time_guid"].asString(), "REQ-2");
    EXPECT_FALSE(testing::ReplyFailed(second)) << second;
    EXPECT_EQ(OnlyTool()->GetShowName(), "Second");
    EXPECT_EQ(std::count(walked_.begin(), walked_.end(), "re-run"), 2);
}

// Group 7 runs any command sent with it: the tool catalogue request is
// answered with its own JSON like an edit; a command that is not executable
// (the tool removal's data command) runs nothing and is not answered. The
// frame runs again either way.
TEST_F(ToolModifyControlTest, AnyCommandOfTheGroupRunsAndOnlyAnExecutableOneIsAnswered) {
    struct Case {
        const char* guid;
        const char* name;
        bool answered;
    };
    const Case cases[] = {
        {"53DB0493-A1E8-42A5-ADD7-A9C71D6A24FF", "ToolListCmd", true},
        {"8F9911BC-1BA5-49A6-98CA-E48F9E298E8A", "RemoveToolCmd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walked_.clear();
        auto made = command::CommandFactory::Instance().CreateCommandByGuid(c.guid);
        ASSERT_NE(made, nullptr);
        Json::Value request;
        made->ConvertToJsonValue(request);
        request["group"] = 7;
        request["run_time_guid"] = std::string("REQ-") + c.name;
        request["tool_run_time_guid"] = OnlyTool()->GetRunTimeGuid();
        const std::size_t before = driver_.Replies().size();
        driver_.Request(utility::JsonToStdString(request));
        ASSERT_TRUE(driver_.RunUntil([this] { return walked_.size() == 2; }));
        driver_.Settle();
        EXPECT_EQ(walked_, (std::vector<std::string>{"edit", "re-run"}));
        ASSERT_EQ(driver_.Replies().size(), before + (c.answered ? 1 : 0));
        if (c.answered) {
            const Json::Value& reply = driver_.Replies().back();
            EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
            EXPECT_EQ(reply["guid"].asString(), c.guid);
            EXPECT_EQ(reply["run_time_guid"].asString(), request["run_time_guid"].asString());
        }
    }
    EXPECT_NE(OnlyTool(), nullptr) << "the removal's data command removes nothing here";
}

// Another command's finish does not end the edit, nor does any time-out:
// the edit waits for its own command's finish (here the drop's, which fails
// the command).
TEST_F(ToolModifyControlTest, OnlyItsOwnCommandsFinishEndsTheEdit) {
    std::shared_ptr<VekCmdLogicAndCoreVisitor> held;
    driver_.Handle<VekCmdLogicAndCoreVisitor>([&](VekCmdLogicAndCoreVisitor& visitor) {
        held = std::make_shared<VekCmdLogicAndCoreVisitor>(visitor);
    });
    const std::size_t before = driver_.Replies().size();
    driver_.Request(Rename("Held", "REQ-1"));
    ASSERT_TRUE(driver_.RunUntil([&] { return held != nullptr; }));
    driver_.Deliver(std::make_shared<VekCmdFinishedNotify>(""));
    driver_.Deliver(std::make_shared<VekCmdFinishedNotify>("CONTROL-99"));
    driver_.Deliver(
        std::make_shared<IStateNotify>(CommonNotifyName::vek_cmd_logic_and_core_visitor_finish_notify_));
    driver_.Deliver(clock_.Expire());
    driver_.Settle();
    EXPECT_EQ(driver_.Replies().size(), before);

    held->OnDropped();
    ASSERT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() == before + 1; }));
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    EXPECT_EQ(driver_.Replies().back()["run_time_guid"].asString(), "REQ-1");
}

}  // namespace
}  // namespace Quorvane::route
