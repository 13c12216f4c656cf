#pragma once

// Projects for the end-to-end tests of the output protocols: the shipped
// project with a second job, both measuring a plate on the simulated head
// with result tools whose outputs have fixed ids and values.

#include "CommonLib/protocol/ProtocolManager.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/PositionTool.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "common/runtime/UUID.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::testing {

constexpr const char* kSecondJobGuid = "b1d7a6c2-5d2f-4a8e-9f3e-2c4b8a1e7d10";
constexpr const char* kPositionKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

// A plate 10 mm high over X -35 .. -5 along the whole run.
constexpr const char* kPlateScene = R"({"speed_mm_per_s": 200, "noise_px": 0, "parts": [
    {"type": "plate", "x": -35, "width": 30, "y": 0, "length": 100000, "height": 10}]})";

// A position tool measuring in the region (left X, bottom Z, width, height);
// each output with a ratio and offset of its filter, so what a client reads
// does not depend on the measurement, only on its success. Output k gets the
// id firstId + k.
inline Json::Value PositionToolJson(const std::array<double, 4>& region,
                                    const std::array<std::array<float, 2>, 2>& filters,
                                    std::uint64_t firstId) {
    tools::PositionTool tool(kPositionKind, utility::UUID::GenerateUUID());
    tool.InitTool();
    auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(
        tool.GetInputParameterByIndex(tools::PositionTool::kRegionIndex));
    for (std::uint32_t i = 0; i < 4; ++i) {
        tools::testing::RawValueOf(*group->GetParameter(i)) = region[i];
    }
    for (std::uint32_t k = 0; k < 2; ++k) {
        auto output = std::dynamic_pointer_cast<parameter::GroupParameter>(tool.GetOutputParameters().at(k));
        output->SetId(firstId + k);
        auto filter = std::dynamic_pointer_cast<parameter::GroupParameter>(
            output->GetParameter(tools::ParameterUtility::GetFilterDataParameterIndex()));
        for (std::uint32_t f = 0; f < 2; ++f) {
            auto number = std::dynamic_pointer_cast<parameter::FloatValueParameter>(filter->GetParameter(f));
            std::get<1>(number->Value().first) = filters[k][f];
        }
        tools::ParameterUtility::GetOutputValueParameter(output)->SetActive(true);
    }
    Json::Value value;
    tool.ConvertToJsonValue(value);
    return value;
}

// Three position tools: two on the plate whose outputs (ids 101, 102, 201,
// 202) read 1.2345, -0.0015, 3e6 (overflowing) and the measured X; one where
// nothing is, whose outputs (301, 302) have no value.
inline Json::Value ResultTools() {
    const std::array<double, 4> onPlate = {-30.0, -5.0, 20.0, 30.0};
    const std::array<double, 4> nowhere = {400.0, 400.0, 5.0, 5.0};
    Json::Value tools(Json::arrayValue);
    const Json::Value made[] = {PositionToolJson(onPlate, {{{0.0F, 1.2345F}, {0.0F, -0.0015F}}}, 101),
                                PositionToolJson(onPlate, {{{0.0F, 3e6F}, {1.0F, 0.0F}}}, 201),
                                PositionToolJson(nowhere, {{{1.0F, 0.0F}, {1.0F, 0.0F}}}, 301)};
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        Json::Value entry(Json::objectValue);
        entry["index"] = i;
        entry["value"] = made[i];
        tools.append(entry);
    }
    return tools;
}

// The shipped project of the data folder with a second job; both with the
// result tools, and each job's protocol set as `configure` leaves the
// defaults (second: the second job).
inline void WriteProtocolProject(
    const std::string& root, const std::function<void(outpro::ProtocolManager&, bool second)>& configure) {
    const std::string path = root + "/Data/Vek/Project.json";
    Json::Value project;
    ASSERT_TRUE(Json::Reader().parse(ReadAll(path), project));
    // What the tools and the maps need while they are made.
    tools::testing::ToolModulesScope scope;
    Json::Value& jobs = project["job"]["jobs"];
    Json::Value second = jobs[0];
    second["guid"] = kSecondJobGuid;
    second["index"] = 1;
    second["name"] = "Second";
    second["show_name"] = "Second";
    second["show_name_identify"] = "Second";
    jobs[0]["tools"] = ResultTools();
    second["tools"] = ResultTools();
    jobs.append(second);

    outpro::ProtocolManager::StartUp();
    auto& protocols = outpro::ProtocolManager::Instance();
    const std::pair<std::string, bool> sets[] = {{jobs[0]["guid"].asString(), false}, {kSecondJobGuid, true}};
    for (const auto& [guid, isSecond] : sets) {
        protocols.SetCurrentKey(guid);
        protocols.InitProtocols();
        configure(protocols, isSecond);
    }
    Json::Value stored(Json::arrayValue);
    const bool written = protocols.ConvertToJsonValue(stored);
    outpro::ProtocolManager::ShutDown();
    ASSERT_TRUE(written);
    project["out_pro"] = stored;
    std::ofstream(path) << utility::JsonToStdString(project);
}

// The backend on the simulated head's plate scene, its data folder at root
// with the project that writeProject leaves there.
inline std::unique_ptr<VekProcess> StartOnPlate(const TestFolder& root,
                                                const std::function<void(const std::string&)>& writeProject) {
    PrepareMainSensorFolder(root.Path());
    writeProject(root.Path());
    const std::string scene = root / "scene.json";
    std::ofstream(scene) << kPlateScene;
    const std::string exparam = root / "Data/Vek/exparam.txt";
    EXPECT_EQ(std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()), 0);
    return std::make_unique<VekProcess>(std::vector<std::string>{"--root_dir", root.Path()},
                                        root / "stdout.txt",
                                        std::vector<std::string>{"STRIPCAM_SCENE=" + scene});
}

}  // namespace Quorvane::testing
