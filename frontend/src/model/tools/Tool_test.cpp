/*
 * Checks reading, lookup, refusal and writing of tools against one sample record built by
 * SensorTool. Each test makes its own sample, so one may change the JSON without affecting
 * another. The tool under test is built from that JSON, so its parameters are new objects; tests
 * therefore match them with the sample's by run-time GUID, not by pointer.
 */
#include "model/tools/Tool.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ParameterAccess.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>

namespace Quorvane::tools {
namespace {

using namespace parameter::access;

// EXPECT rather than ASSERT, because GoogleTest's ASSERT macros cannot be used in a function that
// returns a value. A bad text fails the test, but the run goes on with whatever value was filled.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text, value)) << text;
    return value;
}

// A parameter's JSON with its run-time GUID.
Json::Value ParameterJson(const std::shared_ptr<parameter::Parameter>& parameter) {
    Json::Value json;
    EXPECT_TRUE(parameter->ConvertToJsonValue(json));
    return json;
}

// The {"index", "value"} shape that every list in a tool or feature record uses.
Json::Value Entry(int index, const Json::Value& value) {
    Json::Value entry;
    entry["index"] = index;
    entry["value"] = value;
    return entry;
}

// A tool as the sensor writes it: an input integer, an output group two
// levels deep, a reference flag, a feature and a data block.
struct SensorTool {
    // Keeps the parameter objects beside the JSON so that tests can ask them for the GUIDs to
    // search for.
    SensorTool() {
        input = MakeWith<Int32ValueParameter>(5);
        inner = MakeWith<DoubleValueParameter>(2.5);
        output = MakeGroup({MakeWith<BooleanValueParameter>(true), MakeGroup({inner})});
        reference = MakeWith<BooleanValueParameter>(false);
        json["guid"] = "kind-guid";
        json["run_time_guid"] = "tool-1";
        json["show_name"] = "Width";
        json["show_name_identify"] = "Width";
        json["type"] = 3;
        json["classify"] = 2;
        json["state"] = 1;
        json["input_parameters"].append(Entry(0, ParameterJson(input)));
        json["output_parameters"].append(Entry(0, ParameterJson(output)));
        // Index 4 for the first element, as 1 and 2 below, sets the stored index apart from the
        // position in the list.
        json["reference_parameters"].append(Entry(4, ParameterJson(reference)));
        Json::Value feature = Parse(R"({"run_time_guid":"f1","name":"Edge","type":2,"tag":7,"active":true})");
        feature["parameters"].append(Entry(1, ParameterJson(input)));
        json["output_features"].append(Entry(0, feature));
        json["output_block_datas"].append(
            Entry(2, Parse(R"({"run_time_guid":"b1","name":"Profile","type":1,"active":true})")));
    }
    std::shared_ptr<Int32ValueParameter> input;
    std::shared_ptr<DoubleValueParameter> inner;
    std::shared_ptr<GroupParameter> output;
    std::shared_ptr<BooleanValueParameter> reference;
    Json::Value json;
};

TEST(ClientTool, ReadsEveryMapAndFindsParametersByRunTimeGuid) {
    SensorTool sensor;
    const auto tool = ToolFactory::CreateToolFromJson(sensor.json);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetGuid(), "kind-guid");
    EXPECT_EQ(tool->GetRunTimeGuid(), "tool-1");
    EXPECT_EQ(tool->GetShowName(), "Width");
    EXPECT_EQ(tool->GetType(), 3);
    EXPECT_EQ(tool->GetClassify(), 2);
    EXPECT_EQ(tool->GetState(), 1);
    ASSERT_TRUE(tool->GetInputParameterByIndex(0));
    EXPECT_FALSE(tool->GetInputParameterByIndex(1));
    // Above the largest signed 32-bit key, so the lookup answers null before it reaches the map.
    EXPECT_FALSE(tool->GetInputParameterByIndex(0xFFFFFFFFu));

    const std::string nested = sensor.inner->GetRunTimeGuid();
    const auto found = tool->GetOutputParameterByRunTimeGuid(nested);
    ASSERT_TRUE(found) << "two groups deep";
    EXPECT_EQ(found->GetRunTimeGuid(), nested);
    // The nested GUID lies among the outputs; a search of the inputs must not stray there.
    EXPECT_FALSE(tool->GetInputParameterByRunTimeGuid(nested));
    EXPECT_EQ(tool->GetOutputParameterByRunTimeGuid(sensor.output->GetRunTimeGuid())->GetType(), 1)
        << "the group itself is a candidate";
    EXPECT_TRUE(tool->GetReferenceParameterByRunTimeGuid(sensor.reference->GetRunTimeGuid()));
    EXPECT_TRUE(tool->GetParameterByRunTimeGuid(sensor.reference->GetRunTimeGuid()));
    EXPECT_FALSE(tool->GetParameterByRunTimeGuid("none"));

    ASSERT_EQ(tool->GetOutputFeatures().size(), 1u);
    const auto& feature = *tool->GetOutputFeatures().at(0);
    EXPECT_EQ(feature.GetName(), "Edge");
    EXPECT_EQ(feature.GetTag(), 7u);
    EXPECT_TRUE(feature.IsActive());
    EXPECT_TRUE(feature.GetSpecialParmeterByIndex(1));
    // The parameter was the first element but carries index 1, so 0 holds nothing.
    EXPECT_FALSE(feature.GetSpecialParmeterByIndex(0));
    ASSERT_TRUE(tool->GetBlockDataByRuntimeGuid("b1"));
    EXPECT_EQ(tool->GetBlockDataByRuntimeGuid("b1")->GetName(), "Profile");
    EXPECT_FALSE(tool->GetBlockDataByRuntimeGuid("b2"));
}

TEST(ClientTool, TheInputWinsAndTheLaterOfOneIndexStays) {
    SensorTool sensor;
    Json::Value json = sensor.json;
    // One GUID among both the inputs and the outputs: the input answers.
    auto shared = MakeWith<Int32ValueParameter>(9);
    // One JSON in two lists gives two separate objects with the same GUID, which lets the pointer
    // comparisons below tell which map answered.
    json["input_parameters"].append(Entry(1, ParameterJson(shared)));
    json["output_parameters"].append(Entry(1, ParameterJson(shared)));
    // Two elements of index 0: the later stays.
    auto later = MakeWith<Int32ValueParameter>(11);
    // The inputs now come as 0, 1, 0: the third element replaces the first, and entry 1 is left
    // alone.
    json["input_parameters"].append(Entry(0, ParameterJson(later)));
    const auto tool = ToolFactory::CreateToolFromJson(json);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetInputParameterByIndex(0)->GetRunTimeGuid(), later->GetRunTimeGuid());
    const auto found = tool->GetParameterByRunTimeGuid(shared->GetRunTimeGuid());
    ASSERT_TRUE(found);
    EXPECT_EQ(found, tool->GetInputParameterByIndex(1));
    EXPECT_NE(found, tool->GetOutputParameterByRunTimeGuid(shared->GetRunTimeGuid()));
}

TEST(ClientTool, AbsentMembersReadEmptyAndWrongOnesRefuseTheRecord) {
    // Only "type" is given, so the other checks see what absent members leave; the state is 0 here
    // although a tool made in code starts with 1.
    const auto bare = ToolFactory::CreateToolFromJson(Parse(R"({"type":4})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->GetRunTimeGuid(), "") << "the GUID made before reading does not survive";
    EXPECT_EQ(bare->GetGuid(), "");
    EXPECT_EQ(bare->GetType(), 4);
    EXPECT_EQ(bare->GetState(), 0);
    const auto feature = FeatureFactory::CreateFeatureFromJson(Parse(R"({"type":1})"));
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->GetName(), "") << "not NoneNameFeature";
    const auto block = BlockDataFactory::CreateFeatureFromJson(Parse(R"({"type":1})"));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetName(), "");

    SensorTool sensor;
    // Each row spoils one member of an otherwise good record, so the refusal can come only from
    // that member. 300 exceeds the 255 of an 8-bit code, and -1 is refused for an unsigned one.
    const struct {
        const char* name;
        const char* key;
        Json::Value value;
    } wrong[] = {
        {"a name that is no text", "show_name", 3},
        {"a type beyond 8 bits", "type", 300},
        {"a negative state", "state", -1},
        {"a parameter list that is an object", "input_parameters", Json::Value(Json::objectValue)},
        {"an element without index", "output_parameters", Parse(R"([{"value":{"type":3}}])")},
        {"a parameter that does not read", "reference_parameters",
         Parse(R"([{"index":0,"value":{"type":99}}])")},
        {"a feature with a text tag", "output_features", Parse(R"([{"index":0,"value":{"tag":"7"}}])")},
        {"a data block with a numeric flag", "output_block_datas",
         Parse(R"([{"index":0,"value":{"active":1}}])")},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.name);
        Json::Value json = sensor.json;
        json[c.key] = c.value;
        EXPECT_FALSE(ToolFactory::CreateToolFromJson(json));
        // Read into a tool that has read: it stays as it was.
        const auto tool = ToolFactory::CreateToolFromJson(sensor.json);
        ASSERT_TRUE(tool);
        // Reads into the live tool instead of a new one. In the first row the show name would end
        // up empty if the read cleared the tool itself and not a staged copy.
        EXPECT_FALSE(tool->ConvertFromJsonValue(json));
        EXPECT_EQ(tool->GetShowName(), "Width");
        EXPECT_EQ(tool->GetOutputFeatures().size(), 1u);
    }
    // A plain text has no members to look up; it must be refused, not throw.
    EXPECT_FALSE(ToolFactory::CreateToolFromJson(Json::Value("tool")));
}

TEST(ClientTool, FeaturesAndBlocksWriteTheirRecord) {
    Feature feature("f", "Edge", 2);
    feature.SetFeatureTag(11);
    Json::Value written;
    ASSERT_TRUE(feature.ConvertToJsonValue(written));
    EXPECT_FALSE(written.isMember("parameters")) << "no parameters, no key";
    EXPECT_EQ(written["tag"].asUInt64(), 11u);
    // Blank, so the name and type checked below can come only from the written record.
    Feature read("", "", 0);
    ASSERT_TRUE(read.ConvertFromJsonValue(written));
    EXPECT_EQ(read.GetName(), "Edge");
    EXPECT_EQ(read.GetType(), 2);

    SensorTool sensor;
    const auto tool = ToolFactory::CreateToolFromJson(sensor.json);
    // Has to start null: writing appends to "parameters", and the size of 1 holds only for a fresh
    // value.
    Json::Value withParameters;
    ASSERT_TRUE(tool->GetOutputFeatures().at(0)->ConvertToJsonValue(withParameters));
    ASSERT_EQ(withParameters["parameters"].size(), 1u);
    EXPECT_EQ(withParameters["parameters"][0]["index"].asUInt64(), 1u);

    BlockData block("b", "Profile", 1);
    // Hands the block a reference to its own name; assigning a string to itself must leave it as
    // it is.
    block.SetName(block.GetName());
    EXPECT_EQ(block.GetName(), "Profile");
    Json::Value blockJson;
    ASSERT_TRUE(block.ConvertToJsonValue(blockJson));
    EXPECT_EQ(blockJson["name"].asString(), "Profile");
    Json::Value none;
    // A tool refuses to write even when it was read from a full record.
    EXPECT_FALSE(tool->ConvertToJsonValue(none));
}

}  // namespace
}  // namespace Quorvane::tools
