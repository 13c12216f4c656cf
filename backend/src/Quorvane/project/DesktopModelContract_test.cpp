// What the desktop program's models read (frontend/src/model/contract/) is
// what this backend writes: the status statistics report of a running job
// and a job's output-protocol list.

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/DesktopContractTestSupport.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "Quorvane/project/StatusStaticsManager.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

namespace Quorvane::job {
namespace {

using testing::ReadModelContract;

// Both as text parsed again, so a number compares by its value, not by how
// it was typed in memory.
std::string Normalised(const Json::Value& value) {
    Json::Value parsed;
    EXPECT_TRUE(utility::ParseJsonText(utility::JsonToStdString(value), parsed));
    return utility::JsonToStdString(parsed);
}

// A test tool under a fixed run-time GUID whose output has a fixed one too.
std::shared_ptr<tools::testing::TestTool> FixedTool(const std::string& toolGuid,
                                                    const std::string& outputGuid, const std::string& name) {
    auto tool = std::make_shared<tools::testing::TestTool>(toolGuid);
    tool->InitTool();
    tool->SetName(name);
    auto value = tool->OutputValue();
    Json::Value json;
    EXPECT_TRUE(value->ConvertToJsonValue(json));
    json["run_time_guid"] = outputGuid;
    EXPECT_TRUE(value->ConvertFromJsonValue(json));
    value->SetActive(true);
    tool->CacheParamers();
    return tool;
}

TEST(DesktopModelContract, TheStatusStatisticsReportIsTheContracts) {
    testing::JobModulesScope modules;
    const auto job = JobManager::Instance().GetDefaultJob();
    ASSERT_NE(job, nullptr);
    const auto first =
        FixedTool("5b0c3a58-1f2e-4c7d-9a61-0d2e4f6a8b11", "9e4d2c1b-7a6f-4b3e-8d2c-1f0e9a8b7c61", "Height");
    const auto second =
        FixedTool("a7e3f9d2-4c1b-4d8e-b2a6-3e5f7c9d1b22", "c2b8e4a6-9d3f-4e1c-a7b5-6d8f0e2a4c72", "Width");
    ASSERT_TRUE(job->AppendTool(first));
    ASSERT_TRUE(job->AppendTool(second));
    auto& statistics = staticstics::StatusStaticsManager::Instance();
    statistics.UpdateStatusStatics();
    second->SetFixedValue(5.0);
    for (const double value : {1.0, 2.0, 3.0}) {
        first->SetFixedValue(value);
        job->UpdateToolVekOrder();
        job->Vek(tools::Tool::ProfileGroup(), tools::Tool::ProfileGroup());
        statistics.VekStatusStatics();
    }
    Json::Value report;
    ASSERT_TRUE(utility::ParseJsonText(statistics.MakeStatusReport(), report));
    const Json::Value contract = ReadModelContract("status_statistics.json");
    // The run times are measured: the contract holds numbers of their form.
    ASSERT_EQ(report["tools"].size(), contract["tools"].size()) << utility::JsonToStdString(report);
    for (Json::ArrayIndex i = 0; i < report["tools"].size(); ++i) {
        for (const char* key : {"cur_time_performance", "min_time_performance", "max_time_performance",
                                "mean_time_performance"}) {
            EXPECT_TRUE(report["tools"][i][key].isUInt64()) << key;
            report["tools"][i][key] = contract["tools"][i][key];
        }
    }
    EXPECT_EQ(Normalised(report), Normalised(contract)) << utility::JsonToStdString(report);
}

TEST(DesktopModelContract, AJobsProtocolListIsWrittenAsTheContracts) {
    const Json::Value contract = ReadModelContract("protocol_list.json");
    outpro::ProtocolManager::StartUp();
    auto& protocols = outpro::ProtocolManager::Instance();
    const std::string key = "contract-job";
    ASSERT_TRUE(protocols.ImportProtoclos(key, contract));
    Json::Value written(Json::arrayValue);
    const bool exported = protocols.ExportProtoclos(key, written);
    outpro::ProtocolManager::ShutDown();
    ASSERT_TRUE(exported);
    EXPECT_EQ(Normalised(written), Normalised(contract));
}

}  // namespace
}  // namespace Quorvane::job
