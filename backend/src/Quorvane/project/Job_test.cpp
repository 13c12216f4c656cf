/*
 * Tests a default job by itself: its tool table, its run order, its JSON form and the numbering of
 * its outputs. The fixture holds one job and one log shared by its logging tools, so a test can
 * run the job and compare the logged run-time GUIDs with the order it expects. Editing the table
 * does not change the run sequence; RunOrder therefore rebuilds it before each run. The last test
 * covers a job that is destroyed while one of its tools throws.
 */
#include "Quorvane/project/DefaultJob.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/ProjectTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <limits>
#include <map>
#include <stdexcept>

namespace Quorvane::job {
namespace {

using testing::LoggingTool;
using testing::MakeLoggingTool;
using testing::Reference;
using tools::testing::MakeTestTool;

class JobTest : public ::testing::Test {
protected:
    // Tools numbered as the test names them (index = position + 1 unless
    // given).
    std::vector<std::shared_ptr<LoggingTool>> AddTools(std::size_t count) {
        // The numbers start at 1 only when the job is empty; otherwise appending goes on from the
        // largest index in use.
        std::vector<std::shared_ptr<LoggingTool>> tools;
        for (std::size_t i = 0; i < count; ++i) {
            tools.push_back(MakeLoggingTool(log_));
            EXPECT_TRUE(job_.AppendTool(tools.back()));
        }
        return tools;
    }
    // Gives the order in which the tools really ran, as run-time GUIDs. The log is emptied in
    // place, because the tools write to this same object, and a run before this one must not
    // count.
    std::vector<std::string> RunOrder() {
        log_->clear();
        job_.UpdateToolVekOrder();
        job_.Vek(tools::Tool::ProfileGroup(), tools::Tool::ProfileGroup());
        return *log_;
    }
    // The flag is checked here because an absent tool also gives a number, 0, which alone would
    // not show the miss.
    std::uint32_t IndexOf(const tools::Tool& tool) const {
        const auto found = job_.GetToolIndex(tool.GetRunTimeGuid());
        EXPECT_TRUE(found.first);
        return found.second;
    }

    // Members are destroyed from the last to the first, so the job and its tools go while the log
    // and the modules still exist. Keep the job below both.
    testing::JobModulesScope modules_;
    std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
    DefaultJob job_{"job-1"};
};

TEST_F(JobTest, EditingKeepsGuidsAndIndexesUnique) {
    const auto tools = AddTools(2);
    EXPECT_EQ(IndexOf(*tools[0]), 1U) << "the first tool of an empty job";
    auto third = MakeTestTool();
    // Leaves a gap, indexes 1, 2 and 5, so the next append has to give 6, one more than the
    // largest, and not the free 3.
    ASSERT_TRUE(job_.AddTool(third, 5));
    auto fourth = MakeTestTool();
    ASSERT_TRUE(job_.AppendTool(fourth));
    EXPECT_EQ(IndexOf(*fourth), 6U);

    EXPECT_FALSE(job_.AddTool(tools[0], 9)) << "run-time GUID present";
    EXPECT_FALSE(job_.AddTool(MakeTestTool(), 5)) << "index used";
    EXPECT_FALSE(job_.AddTool(nullptr, 9));
    // A job's tool cannot be given the index it already has: that index counts as used, even by
    // the tool itself.
    EXPECT_FALSE(job_.ModifyToolIndex(third->GetRunTimeGuid(), 5)) << "its own index";
    EXPECT_FALSE(job_.ModifyToolIndex(third->GetRunTimeGuid(), 1));
    EXPECT_FALSE(job_.ModifyToolIndex("absent", 7));
    EXPECT_TRUE(job_.ModifyToolIndex(third->GetRunTimeGuid(), 7));
    EXPECT_EQ(job_.GetToolByIndex(7), third);
    EXPECT_EQ(job_.GetToolByIndex(5), nullptr);
    EXPECT_EQ(job_.GetTools().size(), 4U);
    EXPECT_EQ(job_.GetToolIndex("absent"), std::make_pair(false, 0U));

    // Renaming changes only the shown name, so code that goes by GetName sees no difference.
    ASSERT_TRUE(job_.RenameTool(third->GetRunTimeGuid(), "Height"));
    EXPECT_EQ(third->GetShowNameIdentify(), "Height");
    EXPECT_EQ(third->GetName(), "test tool") << "the name stays";
    EXPECT_FALSE(job_.RenameTool("absent", "x"));
}

TEST_F(JobTest, MovingSwapsWithTheNeighbourInIndexOrder) {
    const auto tools = AddTools(3);
    // The indexes become 1, 4 and 9. With such gaps a swap of two indexes gives other numbers than
    // adding or taking 1 would.
    ASSERT_TRUE(job_.ModifyToolIndex(tools[2]->GetRunTimeGuid(), 9));
    ASSERT_TRUE(job_.ModifyToolIndex(tools[1]->GetRunTimeGuid(), 4));
    EXPECT_FALSE(job_.UpOrDownMoveToolOrder(tools[0]->GetRunTimeGuid(), true)) << "first moving up";
    EXPECT_FALSE(job_.UpOrDownMoveToolOrder(tools[2]->GetRunTimeGuid(), false)) << "last moving down";
    EXPECT_FALSE(job_.UpOrDownMoveToolOrder("absent", true));

    // The middle tool trades its 4 for the 1 of the tool above it.
    ASSERT_TRUE(job_.UpOrDownMoveToolOrder(tools[1]->GetRunTimeGuid(), true));
    EXPECT_EQ(IndexOf(*tools[1]), 1U);
    EXPECT_EQ(IndexOf(*tools[0]), 4U);
    // That tool, now at 4, trades with the one at 9. The order is then the second, third and first
    // tool, as the run below confirms.
    ASSERT_TRUE(job_.UpOrDownMoveToolOrder(tools[0]->GetRunTimeGuid(), false));
    EXPECT_EQ(IndexOf(*tools[0]), 9U);
    EXPECT_EQ(IndexOf(*tools[2]), 4U);
    EXPECT_EQ(RunOrder(), (std::vector<std::string>{tools[1]->GetRunTimeGuid(), tools[2]->GetRunTimeGuid(),
                                                    tools[0]->GetRunTimeGuid()}));
}

// Tools 1..n; references as (from, to) pairs of tool numbers; the expected
// run order as tool numbers.
struct OrderCase {
    const char* name;
    std::size_t count;
    std::vector<std::pair<std::size_t, std::size_t>> references;
    // Numbers of the tools that are marked as scripts before the run.
    std::vector<std::size_t> scripts;
    std::vector<std::size_t> expected;
};

// Runs a table of small reference graphs. Where a reference leads to another tool of the job, the
// target has to run first. In "one of two references" tool 3 moves to the very front, also ahead
// of the unrelated tool 1: 3, 1, 2. A cycle or a self reference must not hang the ordering or
// repeat a tool; for the cycle of 1 and 2 the result is 2, 1, 3.
TEST_F(JobTest, EveryToolRunsAfterTheToolsItReferences) {
    const std::vector<OrderCase> cases = {
        {"chain", 3, {{1, 2}, {2, 3}}, {}, {3, 2, 1}},
        {"one of two references", 3, {{2, 3}}, {}, {3, 1, 2}},
        {"shared reference", 4, {{1, 4}, {2, 4}, {3, 1}}, {}, {4, 1, 2, 3}},
        {"reference of a reference", 4, {{1, 3}, {3, 4}}, {}, {4, 3, 1, 2}},
        {"cycle", 3, {{1, 2}, {2, 1}, {3, 1}}, {}, {2, 1, 3}},
        {"self reference", 2, {{1, 1}}, {}, {1, 2}},
        // Queue 2, 1, 3, 4: of the two script tools only 3, the later one, runs, last.
        {"one script tool, last", 4, {{1, 2}}, {2, 3}, {1, 4, 3}},
        {"a single script tool runs last", 3, {}, {1}, {2, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop walks a copy, since RemoveTool changes the table it would otherwise be
        // iterating over. Emptying the job makes the next case number its tools from 1 again.
        for (const auto& entry : std::map<std::string, std::pair<std::uint32_t, std::shared_ptr<tools::Tool>>>(
                 job_.GetTools().begin(), job_.GetTools().end())) {
            job_.RemoveTool(entry.first);
        }
        const auto tools = AddTools(c.count);
        for (const auto& [from, to] : c.references) {
            // The cases count tools from 1 and the vector from 0, hence the minus 1.
            Reference(*tools[from - 1], *tools[to - 1]);
        }
        for (const auto number : c.scripts) {
            tools[number - 1]->SetClassify(tools::Tool::ClassifyScript);
        }
        std::vector<std::string> expected;
        for (const auto number : c.expected) {
            expected.push_back(tools[number - 1]->GetRunTimeGuid());
        }
        EXPECT_EQ(RunOrder(), expected);
    }
}

TEST_F(JobTest, AReferenceToAToolNotInTheJobIsSkipped) {
    const auto tools = AddTools(2);
    auto elsewhere = MakeTestTool();
    // This target was never added to the job, so it must neither run nor stop the reference to the
    // second tool from counting.
    Reference(*tools[0], *elsewhere);
    Reference(*tools[0], *tools[1]);
    EXPECT_EQ(RunOrder(), (std::vector<std::string>{tools[1]->GetRunTimeGuid(), tools[0]->GetRunTimeGuid()}));

    // A removed tool runs until the order is rebuilt, then its consumer
    // runs alone.
    ASSERT_TRUE(job_.RemoveTool(tools[1]->GetRunTimeGuid()));
    // RemoveTool leaves the run sequence alone, so the removed tool stays in it, and stays alive,
    // until UpdateToolVekOrder runs.
    ASSERT_EQ(job_.GetRunSequence().size(), 2U);
    EXPECT_EQ(job_.GetRunSequence()[0], tools[1]);
    EXPECT_EQ(RunOrder(), std::vector<std::string>{tools[0]->GetRunTimeGuid()});
}

TEST_F(JobTest, JsonKeepsToolsAndIndexes) {
    const auto tools = AddTools(2);
    // The indexes 1 and 7 show that the stored numbers come back as they are and are not counted
    // afresh.
    ASSERT_TRUE(job_.ModifyToolIndex(tools[1]->GetRunTimeGuid(), 7));
    job_.SetName("Gauge");
    Json::Value stored;
    ASSERT_TRUE(job_.ConvertToJsonValue(stored));
    EXPECT_EQ(stored["guid"], "job-1");
    // No shown name was set on this job, so its name is stored in that place.
    EXPECT_EQ(stored["show_name"], "Gauge");
    EXPECT_EQ(stored["type"].asInt(), 1);
    ASSERT_EQ(stored["tools"].size(), 2U);

    // Goes through the factory, so the stored "type" has to lead back to the right kind of job as
    // well.
    const auto read = JobFactory::Instance().CreateJobFromJson(stored);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetGuid(), "job-1");
    EXPECT_EQ(read->GetName(), "Gauge");
    EXPECT_EQ(read->GetToolIndex(tools[0]->GetRunTimeGuid()), std::make_pair(true, 1U));
    EXPECT_EQ(read->GetToolIndex(tools[1]->GetRunTimeGuid()), std::make_pair(true, 7U));
    EXPECT_TRUE(read->GetRunSequence().empty()) << "left for the order rebuild";

    // Reading again replaces the tools; a repeated index gets a free one
    // and no tool is lost.
    Json::Value renumbered = stored;
    // Gives both entries the same index, that of the first entry, whichever tool that is.
    renumbered["tools"][1]["index"] = renumbered["tools"][0]["index"];
    const auto holder = MakeTestTool();
    // This tool is in the job but not in the JSON, so it has to be gone after the reading.
    ASSERT_TRUE(job_.AddTool(holder, 3));
    ASSERT_TRUE(job_.ConvertFromJsonValue(renumbered));
    EXPECT_EQ(job_.GetTools().size(), 2U);
    EXPECT_EQ(job_.GetToolByRunTimeGuid(holder->GetRunTimeGuid()), nullptr);
    const auto first = job_.GetToolIndex(tools[0]->GetRunTimeGuid());
    const auto second = job_.GetToolIndex(tools[1]->GetRunTimeGuid());
    ASSERT_TRUE(first.first && second.first);
    EXPECT_NE(first.second, second.second);
    // One tool keeps the repeated index and the other gets the next free one: 1 and 1 become 1 and
    // 2, or 7 and 7 become 7 and 8.
    const auto kept = renumbered["tools"][0]["index"].asUInt();
    EXPECT_EQ(std::min(first.second, second.second), kept);
    EXPECT_EQ(std::max(first.second, second.second), kept + 1);
    job_.UpdateToolVekOrder();
    EXPECT_EQ(job_.GetRunSequence().size(), 2U);
}

TEST_F(JobTest, JsonWithoutToolsOrWithAToolThatCannotBeBuilt) {
    Json::Value empty;
    ASSERT_TRUE(job_.ConvertToJsonValue(empty));
    EXPECT_FALSE(empty.isMember("tools"));
    DefaultJob read("other");
    // Reading reports false without a "tools" key, yet the GUID is taken over: the job made as
    // "other" is "job-1" afterwards.
    EXPECT_FALSE(read.ConvertFromJsonValue(empty));
    EXPECT_TRUE(read.GetTools().empty());
    EXPECT_EQ(read.GetGuid(), "job-1");

    const auto tools = AddTools(2);
    Json::Value stored;
    ASSERT_TRUE(job_.ConvertToJsonValue(stored));
    Json::Value broken = stored;
    // The entry that cannot be built stands between two others, so the checks show that the result
    // is false and that just one tool is kept.
    broken["tools"][1]["value"]["guid"] = "not a tool";
    Json::Value third(Json::objectValue);
    third["index"] = 9;
    third["value"] = stored["tools"][0]["value"];
    broken["tools"].append(third);
    EXPECT_FALSE(read.ConvertFromJsonValue(broken));
    EXPECT_EQ(read.GetTools().size(), 1U) << "the tool before it stays";

    Json::Value wrongTypes = stored;
    wrongTypes["tools"][0]["index"] = "one";
    wrongTypes["tools"][1]["index"] = -4;
    // A text as "type" does not disturb the job's own reading. The factory would return null for
    // it, since it needs the number to choose a creator.
    wrongTypes["type"] = "1";
    EXPECT_TRUE(read.ConvertFromJsonValue(wrongTypes));
    EXPECT_EQ(read.GetTools().size(), 2U) << "tools without a usable index get one";

    // Whole numbers past the signed 64-bit range made the reader throw.
    for (const Json::Value& type : {Json::Value(Json::UInt64(18446744073709551615ULL)), Json::Value(1.8223287632569420e19)}) {
        Json::Value wide = stored;
        wide["type"] = type;
        // Both values are above 2^63 - 1, so isInt64 is false and the factory gives null before it
        // converts anything. The job's own reading still succeeds on the same object.
        EXPECT_EQ(JobFactory::Instance().CreateJobFromJson(wide), nullptr);
        EXPECT_TRUE(read.ConvertFromJsonValue(wide));
    }
}

// The ids in use are 0, 1 and 3, spread over both tools, so the ids have to be unique in the whole
// job. The free ones are handed out from the smallest up: "c" gets 2, then "e" skips the used 3
// and gets 4.
TEST_F(JobTest, ActiveOutputsWithoutIdGetTheSmallestFreeIds) {
    const auto tools = AddTools(2);
    auto& outputs = tools[0]->GetOutputParameters();
    outputs[0]->SetId(0);
    outputs[1] = tools::ParameterUtility::MakeOutputParameter("b");
    outputs[1]->SetId(1);
    outputs[2] = tools::ParameterUtility::MakeOutputParameter("c");
    outputs[3] = tools::ParameterUtility::MakeOutputParameter("inactive");
    tools::ParameterUtility::GetOutputValueParameter(outputs[3])->SetActive(false);
    tools[1]->GetOutputParameters()[0]->SetId(3);
    tools[1]->GetOutputParameters()[5] = tools::ParameterUtility::MakeOutputParameter("e");

    JobUtility::UpdateJobOutputId(&job_);
    EXPECT_EQ(outputs[2]->GetId(), 2U);
    EXPECT_EQ(tools[1]->GetOutputParameters()[5]->GetId(), 4U);
    // The largest 64-bit value is what an output holds while it has no id; the inactive one keeps
    // it.
    EXPECT_EQ(outputs[3]->GetId(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(tools[1]->GetOutputParameters()[0]->GetId(), 3U);
}

// A tool whose clean-up fails.
class StubbornTool : public tools::testing::TestTool {
public:
    void PreToolDestory() override { throw std::runtime_error("still busy"); }
};

TEST_F(JobTest, AJobGoesAlsoWhenAToolFailsToLetGo) {
    auto stubborn = std::make_shared<StubbornTool>();
    // This tool is made directly and not by MakeTestTool, so the test has to initialise it itself.
    stubborn->InitTool();
    auto other = MakeTestTool();
    {
        // The inner block ends the job's life before the check. A destructor lets no exception out
        // by default, so one that got past the job's clean-up would end the program through
        // std::terminate.
        DefaultJob job("job-2");
        ASSERT_TRUE(job.AppendTool(stubborn));
        ASSERT_TRUE(job.AppendTool(other));
    }
    // A count of 1 is the test's own pointer, so nothing else still holds the tool.
    EXPECT_EQ(stubborn.use_count(), 1) << "the job let go of it";
}

}  // namespace
}  // namespace Quorvane::job
