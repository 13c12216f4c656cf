// The project reply's text read the quick way (the job's tools parsed and
// read on several threads) against the road before (the text parsed whole,
// then the job read tool after tool): the same texts give the same tree, the
// same job and the same image, including what either refuses.

#include "model/project/ProjectTextReader.h"

#include "Quorvane/parameter/Parameter.h"
#include "command/CommandModels.h"
#include "common/utility/JsonText.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectImageTesting.h"
#include "model/project/ProjectLists.h"
#include "model/tools/Tool.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

namespace Quorvane {
namespace {

// Parameters, features or data blocks by index, as each writes itself.
template <class Map>
Json::Value DescribeRecords(const Map& records) {
    Json::Value list(Json::arrayValue);
    for (const auto& [index, record] : records) {
        Json::Value& element = list.append(Json::Value(Json::objectValue));
        element["index"] = index;
        if (!record->ConvertToJsonValue(element["value"])) {
            element["value"] = "not written";
        }
    }
    return list;
}

// Everything a job holds, as one value to compare.
Json::Value DescribeJob(const job::Job* job) {
    if (job == nullptr) {
        return "no job";
    }
    Json::Value described(Json::objectValue);
    described["guid"] = job->GetGuid();
    described["show_name"] = job->GetShowName();
    described["show_name_identify"] = job->GetShowNameIdentify();
    described["type"] = job->GetType();
    described["tools"] = Json::Value(Json::objectValue);
    for (const auto& [guid, entry] : job->GetTools()) {
        const tools::Tool& tool = *entry.second;
        Json::Value& element = described["tools"][guid];
        element["index"] = entry.first;
        element["guid"] = tool.GetGuid();
        element["run_time_guid"] = tool.GetRunTimeGuid();
        element["show_name"] = tool.GetShowName();
        element["show_name_identify"] = tool.GetShowNameIdentify();
        element["type"] = tool.GetType();
        element["classify"] = tool.GetClassify();
        element["state"] = tool.GetState();
        element["input"] = DescribeRecords(tool.GetInputParameters());
        element["script"] = DescribeRecords(tool.GetScriptParameters());
        element["output"] = DescribeRecords(tool.GetOutputParameters());
        element["reference"] = DescribeRecords(tool.GetReferenceParameters());
        element["features"] = DescribeRecords(tool.GetOutputFeatures());
        element["blocks"] = DescribeRecords(tool.GetOutputBlockDatas());
    }
    return described;
}

// What the image holds after a read, beside its job.
Json::Value DescribeImage(const FrontendProject& image, bool read) {
    Json::Value described(Json::objectValue);
    described["read"] = read;
    described["job"] = DescribeJob(image.GetCurrentJob().get());
    described["version"] = image.version;
    described["ip_address"] = image.ip_address;
    described["tool_list"] =
        image.GetToolList() ? static_cast<Json::UInt>(image.GetToolList()->tools.size()) : 0U;
    described["vek_order"] = static_cast<Json::UInt>(image.tools_vek_order.size());
    return described;
}

class ProjectTextReading : public ::testing::Test {
protected:
    void SetUp() override {
        ui::UISignalsAndSlots::StartUp();
        FrontendProject::StartUp();
        ASSERT_TRUE(testing::ReadCapturedProjectImage(captured_));
    }
    void TearDown() override {
        FrontendProject::ShutDown();
        ui::UISignalsAndSlots::ShutDown();
    }

    // The captured project with its job made of copies of its tools, count in all.
    Json::Value WithTools(int count) const {
        Json::Value project = captured_;
        const Json::Value own = captured_["cur_job"]["job"]["tools"];
        Json::Value& list = project["cur_job"]["job"]["tools"];
        list = Json::Value(Json::arrayValue);
        for (int i = 0; i < count; ++i) {
            Json::Value tool = own[static_cast<Json::ArrayIndex>(i) % own.size()];
            tool["index"] = i;
            tool["value"]["run_time_guid"] = "tool-" + std::to_string(i);
            list.append(tool);
        }
        return project;
    }

    Json::Value captured_;
};

// The texts both roads are given: the sensor's project, a job of many tools,
// and the texts where the quick road has to step aside or refuse.
std::vector<std::pair<std::string, std::string>> Cases(const Json::Value& captured, const Json::Value& many) {
    std::vector<std::pair<std::string, std::string>> cases;
    const std::string text = utility::JsonToStdString(captured);
    cases.emplace_back("the sensor's project", text);
    cases.emplace_back("a job of 24 tools", utility::JsonToStdString(many));
    {
        // Names whose text holds brackets, quotes, backslashes and escapes at
        // every place of an eight-byte word: each tool's end is found past them.
        Json::Value project = many;
        Json::Value& list = project["cur_job"]["job"]["tools"];
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            list[i]["value"]["show_name"] =
                std::string(i % 8, 'x') + "]}\"[{\\\n\t\u00e9/" + std::to_string(i);
        }
        cases.emplace_back("names holding brackets and escapes", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"]["job"]["tools"][5]["value"]["type"] = "seven";
        cases.emplace_back("a tool that does not read", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"]["job"]["tools"][3]["index"] = "three";
        cases.emplace_back("an index that is no number", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"]["job"]["tools"][7] = 7;
        cases.emplace_back("an element that is no object", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"]["job"]["tools"][2]["value"]["run_time_guid"] =
            project["cur_job"]["job"]["tools"][9]["value"]["run_time_guid"];
        cases.emplace_back("two tools under one run-time GUID", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"]["job"]["guid"] = 12;
        cases.emplace_back("a job GUID that is no text", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"]["job"]["tools"] = Json::Value(Json::arrayValue);
        cases.emplace_back("no tools", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"]["job"]["tools"] = Json::Value(Json::objectValue);
        cases.emplace_back("tools that are no list", utility::JsonToStdString(project));
    }
    {
        Json::Value project = many;
        project["cur_job"].removeMember("job");
        cases.emplace_back("no job", utility::JsonToStdString(project));
    }
    // The earlier of a repeated current job is replaced, its tools unread.
    cases.emplace_back(
        "a repeated current job",
        "{\"cur_job\":{\"job\":{\"tools\":[{\"index\":0,\"value\":{\"type\":\"x\"}}]}}," + text.substr(1));
    {
        // A comment in a tool: the full reader's text.
        std::string commented = utility::JsonToStdString(many);
        const std::size_t at = commented.find("\"input_parameters\":");
        commented.insert(at, "/* edited */ ");
        cases.emplace_back("a comment in a tool", commented);
    }
    {
        // Deeper than the quick reader goes, within the full reader's limit.
        Json::Value project = many;
        Json::Value deep(Json::arrayValue);
        for (int i = 0; i < 150; ++i) {
            Json::Value outer(Json::arrayValue);
            outer.append(deep);
            deep = outer;
        }
        project["cur_job"]["job"]["tools"][4]["value"]["deep"] = deep;
        cases.emplace_back("a tool nested 150 levels deep", utility::JsonToStdString(project));
    }
    {
        std::string cut = utility::JsonToStdString(many);
        cut.resize(cut.find("\"input_parameters\":") + 40);
        cases.emplace_back("a text cut inside a tool", cut);
    }
    cases.emplace_back("no JSON", "project");
    return cases;
}

// The tree is the one ParseJsonText gives and the job the one read from it;
// a text that does not parse does not parse on either road.
TEST_F(ProjectTextReading, ReadsTheTreeAndTheJobOfTheRoadBefore) {
    for (const auto& [name, text] : Cases(captured_, WithTools(24))) {
        Json::Value before;
        const bool parsedBefore = utility::ParseJsonText(text, before);
        const auto jobBefore = parsedBefore ? FrontendProject::ReadCurrentJob(before) : nullptr;
        Json::Value after;
        std::shared_ptr<job::Job> jobAfter;
        ASSERT_EQ(ProjectTextReader::Read(text, after, jobAfter), parsedBefore) << name;
        if (parsedBefore) {
            EXPECT_EQ(after, before) << name;
        }
        EXPECT_EQ(DescribeJob(jobAfter.get()), DescribeJob(jobBefore.get())) << name;
    }
}

// Through the image as the project request fills it: prepared from the text
// on the logic thread, then read; the image ends as the road before leaves
// it, and the tools left out of the tree are not missed.
TEST_F(ProjectTextReading, TheImageEndsAsTheRoadBeforeLeavesIt) {
    for (const auto& [name, text] : Cases(captured_, WithTools(24))) {
        Json::Value before;
        const bool parsedBefore = utility::ParseJsonText(text, before);
        const bool readBefore = parsedBefore && FrontendProject::Instance().ConvertFromJsonValue(before);
        const Json::Value imageBefore = DescribeImage(FrontendProject::Instance(), readBefore);
        FrontendProject::ShutDown();
        FrontendProject::StartUp();
        const auto restarted = command::CommandModels::Project();
        ASSERT_NE(restarted, nullptr);
        Json::Value after;
        std::shared_ptr<command::IPreparedJob> prepared;
        ASSERT_EQ(restarted->PrepareFromText(text, after, prepared), parsedBefore) << name;
        const bool readAfter = parsedBefore && restarted->ConvertWithPreparedJob(after, prepared);
        EXPECT_EQ(DescribeImage(FrontendProject::Instance(), readAfter), imageBefore) << name;
        FrontendProject::ShutDown();
        FrontendProject::StartUp();
    }
}

}  // namespace
}  // namespace Quorvane
