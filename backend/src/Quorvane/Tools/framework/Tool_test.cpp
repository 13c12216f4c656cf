/*
 * Checks how a tool writes itself as JSON, reads itself back, copies itself to another tool and
 * searches its parameters, with TestTool as the concrete kind. Most cases take the JSON of a
 * filled tool from FullTool, change it and read it into a second tool. Two signs tell a skipped or
 * refused read from a full one: the built-in input at index 1 is still the same object, and the
 * script map is still empty, since a TestTool has no script parameter of its own.
 */
#include "Quorvane/Tools/framework/Tool.h"

#include "Quorvane/Tools/framework/BlockDataFactory.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::tools {
namespace {

using parameter::GroupParameter;
using parameter::Parameter;
using parameter::ParameterFactory;
using testing::MakeTestTool;
using testing::TestTool;

class ToolTest : public ::testing::Test {
protected:
    // Built anew for each test and destroyed after the test body, so the managers are still
    // running while the tools made in the body are destroyed.
    testing::ToolModulesScope modules_;
};

// A tool with something in every map and in its reference list.
std::shared_ptr<TestTool> FullTool() {
    auto tool = MakeTestTool();
    tool->SetShowNameIdentify("shown");
    tool->GetScriptParameters()[3] = ParameterFactory::CreateParameterFromType(Parameter::StringScript);
    // Takes the place of the anchor group that TestTool::AnchorList casts reference 0 to, so
    // ChooseXAnchor and OfferedAnchorCount must not be called on this tool.
    tool->GetReferenceParameters()[0] = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    auto feature = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    feature->InitFeature();
    tool->GetOutputFeatures()[2] = feature;
    tool->GetOutputBlockDatas()[5] = BlockDataFactory::CreateBlockDataFromType(PointSetBlockData3D::kBlockDataType);
    // One parameter and one feature reference, so that the round trip covers both kinds.
    tool->GetReferenceToolList() = {{"source-a", "tool-a", 0x40, Tool::kParameterReference},
                                    {"source-b", "tool-b", 2, Tool::kFeatureReference}};
    return tool;
}

TEST_F(ToolTest, EmptyToolWritesNoArraysAndItsNameAsShowName) {
    // Built without InitTool, unlike the tools of MakeTestTool, so every map is empty; the show
    // name falls back to the name the constructor set.
    TestTool tool;
    Json::Value value;
    ASSERT_TRUE(tool.ConvertToJsonValue(value));
    for (const char* key : {"input_parameters", "reference_parameters", "script_parameters", "output_parameters",
                            "output_features", "output_block_datas", "up_reference_tools_list"}) {
        EXPECT_FALSE(value.isMember(key)) << key;
    }
    EXPECT_EQ(value["show_name"], "test tool");
    EXPECT_EQ(value["type"], 1);
    EXPECT_EQ(value["classify"].asUInt(), 1U);
    EXPECT_EQ(value["state"], 1);
}

TEST_F(ToolTest, StoredToolReadsBackWholeWithItsReferences) {
    const auto source = FullTool();
    Json::Value stored;
    ASSERT_TRUE(source->ConvertToJsonValue(stored));

    // InitTool is not run here, so the maps start empty and every parameter, feature and block
    // data in the rewritten JSON must have come from the stored one.
    TestTool restored;
    ASSERT_TRUE(restored.ConvertFromJsonValue(stored));
    Json::Value rewritten;
    ASSERT_TRUE(restored.ConvertToJsonValue(rewritten));
    EXPECT_EQ(rewritten, stored);
    EXPECT_EQ(restored.GetReferenceToolList(), source->GetReferenceToolList());
    EXPECT_EQ(restored.GetRunTimeGuid(), source->GetRunTimeGuid());
}

TEST_F(ToolTest, StateZeroAndChangedKindsKeepTheirBuiltInSettings) {
    const auto source = FullTool();
    // Shows that the name, like the run-time GUID, is still read when the stored settings are
    // skipped.
    source->SetName("renamed");
    Json::Value stored;
    source->ConvertToJsonValue(stored);

    // The state is kept in 8 bits: 256 is state 0.
    for (const int state : {0, 256}) {
        SCOPED_TRACE(state);
        Json::Value stateZero = stored;
        stateZero["state"] = state;
        auto fresh = MakeTestTool();
        const auto builtIn = fresh->GetInputParameters().at(1);
        ASSERT_TRUE(fresh->ConvertFromJsonValue(stateZero));
        EXPECT_EQ(fresh->GetState(), 0);
        EXPECT_EQ(fresh->GetName(), "renamed");
        EXPECT_EQ(fresh->GetRunTimeGuid(), source->GetRunTimeGuid());
        // Compares pointers: the built-in parameter must be the same object, not an equal one
        // created from the JSON.
        EXPECT_EQ(fresh->GetInputParameters().at(1), builtIn);
        EXPECT_TRUE(fresh->GetScriptParameters().empty());
    }

    // Registered only after the loop, so the cases above depend on the stored state alone. Here
    // the JSON is used unchanged, and the state 0 comes from the kind being marked as modified.
    testing::TestJobScope history;
    history.SetToolKindModified(Tool::ClassifyProfile, TestTool::kToolType);
    auto changed = MakeTestTool();
    ASSERT_TRUE(changed->ConvertFromJsonValue(stored));
    EXPECT_EQ(changed->GetState(), 0);
    EXPECT_TRUE(changed->GetScriptParameters().empty());
}

TEST_F(ToolTest, ReadingAddsNewIndexesAndKeepsUnnamedOnes) {
    auto source = MakeTestTool();
    // The stored tool lacks index 1, which the target has, and adds index 7, which the target
    // lacks.
    source->GetInputParameters().erase(1);
    source->GetInputParameters()[7] = ParameterFactory::CreateParameterFromType(Parameter::Boolean);
    Json::Value stored;
    source->ConvertToJsonValue(stored);
    // Without a stored state the read must still succeed and take in the settings, here on a
    // target in state 1.
    stored.removeMember("state");

    auto target = MakeTestTool();
    target->SetState(1);
    const auto kept = target->GetInputParameters().at(1);
    ASSERT_TRUE(target->ConvertFromJsonValue(stored));
    EXPECT_EQ(target->GetInputParameters().at(1), kept);
    ASSERT_EQ(target->GetInputParameters().count(7), 1U);
    EXPECT_EQ(target->GetInputParameters().at(7)->GetType(), Parameter::Boolean);
}

TEST_F(ToolTest, RefusedJsonLeavesTheToolAsItWas) {
    Json::Value stored;
    FullTool()->ConvertToJsonValue(stored);
    struct Case {
        const char* what;
        void (*change)(Json::Value&);
    };
    // The type 259 is 256 + 3, so cutting it to 8 bits gives 3, still not the tool's 1. The two
    // huge numbers lie between 2^63 and 2^64: too large for a signed 64-bit integer, yet within
    // the unsigned range. The lambdas must capture nothing, because change is a plain function
    // pointer.
    const Case cases[] = {
        {"run-time GUID missing", [](Json::Value& v) { v.removeMember("run_time_guid"); }},
        {"run-time GUID a number", [](Json::Value& v) { v["run_time_guid"] = 12; }},
        {"guid of another kind", [](Json::Value& v) { v["guid"] = "7C15B885-540B-4E00-B86D-CC0088E4A52B"; }},
        {"type of another kind", [](Json::Value& v) { v["type"] = 3; }},
        {"state as text", [](Json::Value& v) { v["state"] = "1"; }},
        {"type of another kind in its low byte", [](Json::Value& v) { v["type"] = 259; }},
        // Whole numbers past the signed 64-bit range made the reader throw.
        {"type past 64 bits", [](Json::Value& v) { v["type"] = Json::UInt64(18446744073709551615ULL); }},
        {"classify a whole double past 64 bits",
         [](Json::Value& v) { v["classify"] = 1.8223287632569420e19; }},
        {"name an array", [](Json::Value& v) { v["name"] = Json::Value(Json::arrayValue); }},
    };
    for (const auto& c : cases) {
        Json::Value value = stored;
        // Differs from the constructor's "test tool", so a name taken over before the refusal
        // would show. It is set before the change, which lets the last case replace it with an
        // array.
        value["name"] = "from JSON";
        c.change(value);
        TestTool tool;
        const std::string runTimeGuid = tool.GetRunTimeGuid();
        EXPECT_FALSE(tool.ConvertFromJsonValue(value)) << c.what;
        EXPECT_EQ(tool.GetName(), "test tool") << c.what;
        EXPECT_EQ(tool.GetRunTimeGuid(), runTimeGuid) << c.what;
        EXPECT_TRUE(tool.GetScriptParameters().empty()) << c.what;
    }
}

TEST_F(ToolTest, UnreadableStoredParameterLeavesBuiltInSettingsAndStopsTheTool) {
    Json::Value stored;
    FullTool()->ConvertToJsonValue(stored);
    // The damage sits inside one parameter, while the tool's own members stay readable. The read
    // fails as for refused JSON, but it also leaves the tool in state 0. The script entry is
    // intact and still must not be taken over, so a half-read set of parameters is never kept.
    stored["input_parameters"][0]["value"]["name"] = Json::Value(Json::arrayValue);
    auto tool = MakeTestTool();
    const auto builtIn = tool->GetInputParameters().at(1);
    EXPECT_FALSE(tool->ConvertFromJsonValue(stored));
    EXPECT_EQ(tool->GetState(), 0);
    EXPECT_EQ(tool->GetInputParameters().at(1), builtIn);
    EXPECT_TRUE(tool->GetScriptParameters().empty());
}

TEST_F(ToolTest, RunTimeGuidSearchIsDepthFirstInMapOrder) {
    TestTool tool;
    auto group = ParameterFactory::CreateParameterFromTypeT<GroupParameter>();
    auto child = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    // The child is reachable only through the group at input 0, so finding it proves that the
    // search goes down into groups.
    group->AddParameter(child, 4);
    tool.GetInputParameters()[0] = group;
    tool.GetInputParameters()[9] = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    EXPECT_EQ(tool.GetParameterByRunTimeGuid(child->GetRunTimeGuid()), child);

    auto script = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    tool.GetScriptParameters()[0] = script;
    EXPECT_EQ(tool.GetParameterByRunTimeGuid(script->GetRunTimeGuid()), script);
    EXPECT_EQ(tool.GetParameterByRunTimeGuid("nothing"), nullptr);
    // A lookup by a missing index gives null and must not add an entry, as operator[] on the map
    // would; the size of 2 below confirms it.
    EXPECT_EQ(tool.GetInputParameterByIndex(5), nullptr);
    EXPECT_EQ(tool.GetInputParameters().size(), 2U);
}

TEST_F(ToolTest, CopyReplacesParametersAndOutputsButKeepsIdentityAndScript) {
    const auto source = FullTool();
    auto target = MakeTestTool();
    // Exists only in the target, so its absence after the copy shows that the input map is
    // replaced, not merged.
    target->GetInputParameters()[8] = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    const auto script = ParameterFactory::CreateParameterFromType(Parameter::StringScript);
    target->GetScriptParameters()[0] = script;
    const std::string targetGuid = target->GetRunTimeGuid();

    source->CopyTo(target);
    EXPECT_EQ(target->GetRunTimeGuid(), targetGuid);
    EXPECT_EQ(target->GetScriptParameters().size(), 1U);
    EXPECT_EQ(target->GetScriptParameters().at(0), script);
    EXPECT_EQ(target->GetInputParameters().count(8), 0U);
    ASSERT_EQ(target->GetInputParameters().size(), source->GetInputParameters().size());
    // The target gets parameter objects of its own, so changing one tool's settings leaves the
    // other's alone.
    EXPECT_NE(target->GetInputParameters().at(1), source->GetInputParameters().at(1));
    ASSERT_EQ(target->GetOutputFeatures().size(), 1U);
    // The copied feature has its own run-time GUID, so a search by GUID cannot confuse it with the
    // source's.
    EXPECT_NE(target->GetOutputFeatures().at(2)->GetRunTimeGuid(),
              source->GetOutputFeatures().at(2)->GetRunTimeGuid());
    // The source lists two references; the copy does not take them over.
    EXPECT_TRUE(target->GetReferenceToolList().empty());
}

TEST_F(ToolTest, PrimitiveFlagAndActiveBlockData) {
    TestTool tool;
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
    // The result tells whether drawing was requested: false before BeginPrimitiveBatch, true until
    // EndPrimitiveBatch.
    EXPECT_FALSE(tool.UpdatePrimitiveBatch(batch));
    tool.BeginPrimitiveBatch();
    EXPECT_TRUE(tool.UpdatePrimitiveBatch(batch));
    tool.EndPrimitiveBatch();
    EXPECT_FALSE(tool.NeedPrimitiveDraw());

    EXPECT_FALSE(tool.HasActiveBlockData());
    auto block = BlockDataFactory::CreateBlockDataFromType(PointSetBlockData3D::kBlockDataType);
    tool.GetOutputBlockDatas()[0] = block;
    // Holding block data is not enough: a newly created block is inactive until SetActive is
    // called.
    EXPECT_FALSE(tool.HasActiveBlockData());
    block->SetActive(true);
    EXPECT_TRUE(tool.HasActiveBlockData());
}

}  // namespace
}  // namespace Quorvane::tools
