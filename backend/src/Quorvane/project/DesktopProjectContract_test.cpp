// What the desktop program's project image reads (frontend/src/model/contract/)
// is what this backend writes: the project image and the job update of a job
// with one tool of each profile kind, with the tools' handles, and a display
// batch with one primitive of every kind.

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/Tools/profile/ProfileToolKinds.h"
#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/DesktopContractTestSupport.h"
#include "Quorvane/project/FrontendProject.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/PrimitiveFactory.h"
#include "common/primitive/PrimitiveRecordFill.h"
#include "common/primitive/PrimitiveTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Quorvane::job {
namespace {

using testing::ReadModelContract;

// The keys and kinds of a document, not its values: run-time GUIDs are new
// in every run and the tool table follows a hash map. Integers of either
// sign are one kind, as the desktop's readers take them; a list compares as
// the sorted shapes of its elements.
std::string Shape(const Json::Value& value) {
    switch (value.type()) {
        case Json::nullValue:
            return "null";
        case Json::intValue:
        case Json::uintValue:
            return "int";
        case Json::realValue:
            return "real";
        case Json::stringValue:
            return "text";
        case Json::booleanValue:
            return "bool";
        case Json::arrayValue: {
            std::vector<std::string> elements;
            for (const Json::Value& element : value) {
                elements.push_back(Shape(element));
            }
            std::sort(elements.begin(), elements.end());
            std::string shape = "[";
            for (const std::string& element : elements) {
                shape += element + ",";
            }
            return shape + "]";
        }
        case Json::objectValue: {
            std::string shape = "{";
            for (const std::string& key : value.getMemberNames()) {
                shape += "\"" + key + "\":" + Shape(value[key]) + ",";
            }
            return shape + "}";
        }
    }
    return "?";
}

// The first place where two shapes part, with a little of both around it.
std::string Parting(const std::string& written, const std::string& contract) {
    const auto at = static_cast<std::size_t>(
        std::mismatch(written.begin(), written.end(), contract.begin(), contract.end()).first -
        written.begin());
    const std::size_t from = at > 200 ? at - 200 : 0;
    return "written:  ..." + written.substr(from, 400) + "\ncontract: ..." + contract.substr(from, 400);
}

// The type GUIDs of a job's tools, sorted.
std::vector<std::string> ToolKinds(const Json::Value& tools) {
    std::vector<std::string> kinds;
    for (const Json::Value& tool : tools) {
        kinds.push_back(tool["value"]["guid"].asString());
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// The type GUID of every profile kind of the catalogue, sorted.
std::vector<std::string> ProfileKinds() {
    std::vector<std::string> kinds;
    for (const auto& [guid, entry] : tools::ToolFactory::Instance().GetRegistry()) {
        if (entry.classify == tools::Tool::ClassifyProfile) {
            kinds.push_back(guid);
        }
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

TEST(DesktopProjectContract, TheProjectImageAndJobUpdateHaveTheContractsShape) {
    tools::AddProfileToolKinds();
    testing::FrontendProjectScope scope;
    tools::ToolDefaultValueManager::StartUp();
    tools::TemplateMasterStore::Forget();
    // The project the sensor ships, its job with the protocol sets of the
    // protocol contract, the display settings of a stand-alone sensor.
    ASSERT_TRUE(project::AppProject::Instance().OpenProject(std::string(QUORVANE_DEFAULT_DATA_DIR) +
                                                            "/Data/Vek/Project.json"));
    const auto job = JobManager::Instance().GetDefaultJob();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(outpro::ProtocolManager::Instance().ImportProtoclos(job->GetGuid(),
                                                                    ReadModelContract("protocol_list.json")));
    {
        auto& settings = setting::CoreSettingManager::Instance();
        const auto lock = settings.Lock();
        settings.ProfileDisplay.top_enable = true;
        settings.ProfileDisplay.top_show = true;
        settings.ProfileDisplay.sensors = {{"00000000", 0, 0, false}};
    }
    const std::vector<std::string> kinds = ProfileKinds();
    ASSERT_FALSE(kinds.empty());
    for (const std::string& kind : kinds) {
        const auto tool = tools::ToolFactory::Instance().CreateToolFromGuid(kind);
        ASSERT_NE(tool, nullptr) << kind;
        tool->InitTool();
        tool->CacheParamers();
        tool->UpdateParams();
        ASSERT_TRUE(job->AppendTool(tool)) << kind;
    }
    job->UpdateToolsConfluence();
    job->UpdateToolVekOrder();

    auto& frontend = FrontendProject::Instance();
    ASSERT_TRUE(frontend.FlushProject());
    Json::Value written(Json::objectValue);
    ASSERT_TRUE(frontend.ConvertToJsonValue(written));
    // As the desktop gets it: the text (a NaN goes out as null).
    Json::Value image;
    ASSERT_TRUE(utility::ParseJsonText(utility::JsonToStdString(written), image));
    const auto updateText = frontend.MakeJobUpdateInfo();
    ASSERT_TRUE(updateText);
    Json::Value update;
    ASSERT_TRUE(utility::ParseJsonText(*updateText, update));

    tools::TemplateMasterStore::Forget();
    tools::ToolDefaultValueManager::ShutDown();
    const Json::Value contractImage = ReadModelContract("project_image.json");
    const Json::Value contractUpdate = ReadModelContract("job_update.json");
    EXPECT_EQ(ToolKinds(image["cur_job"]["job"]["tools"]), kinds);
    EXPECT_EQ(ToolKinds(contractImage["cur_job"]["job"]["tools"]), kinds) << "one tool of each kind";
    EXPECT_EQ(ToolKinds(contractUpdate["job_info"]["tools"]), kinds) << "one tool of each kind";
    EXPECT_FALSE(image["cur_job"]["interactive_primitive"].empty()) << "some profile kinds have handles";
    const std::string imageShape = Shape(image);
    const std::string contractImageShape = Shape(contractImage);
    EXPECT_TRUE(imageShape == contractImageShape) << Parting(imageShape, contractImageShape);
    const std::string updateShape = Shape(update);
    const std::string contractUpdateShape = Shape(contractUpdate);
    EXPECT_TRUE(updateShape == contractUpdateShape) << Parting(updateShape, contractUpdateShape);
}

// One primitive of every kind, each value changed from its default, under
// fixed GUIDs: the batch text is the contract's, value for value.
TEST(DesktopProjectContract, ADisplayBatchOfEveryKindIsWrittenAsTheContracts) {
    primitive::PrimitiveBatch batch("6a5b4c3d-2e1f-4071-8293-a4b5c6d7e8f9");
    for (primitive::Primitive::PrimitiveType code = 1; code < 64; ++code) {
        const auto created = primitive::PrimitiveFactory::CreateParameterFromType(code);
        if (!created) {
            continue;
        }
        Json::Value record;
        ASSERT_TRUE(created->ConvertToJsonValue(record));
        Json::Value own = record;
        for (const char* key : {"type", "target", "name", "run_time_guid", "target_run_time_guid", "pin"}) {
            own.removeMember(key);
        }
        Json::Value changed = primitive::testing::ChangedRecord(code, own);
        changed["type"] = code;
        changed["target"] = 1;
        changed["name"] = "kind " + std::to_string(code);
        changed["run_time_guid"] = "primitive-" + std::to_string(code);
        changed["target_run_time_guid"] = batch.GetToolRunTimeGuid();
        changed["pin"] = true;
        const auto read = primitive::testing::PrimitiveFromRecord(changed);
        ASSERT_NE(read, nullptr) << code;
        batch.GetPrimitives().push_back(read);
    }
    EXPECT_EQ(batch.GetPrimitives().size(), 31u);
    std::string text;
    ASSERT_TRUE(batch.WriteJsonText(text));
    Json::Value written;
    ASSERT_TRUE(utility::ParseJsonText(text, written));
    const Json::Value contract = ReadModelContract("display_batch.json");
    EXPECT_EQ(utility::JsonToStdString(written), utility::JsonToStdString(contract));
}

}  // namespace
}  // namespace Quorvane::job
