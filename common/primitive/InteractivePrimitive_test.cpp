#include "common/primitive/InteractivePrimitiveBatch.h"

#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::primitive {
namespace {

TEST(InteractivePrimitiveTest, KindsWriteTheirKeysAndOtherCodesMakeNothing) {
    InteractivePrimitiveBatch batch("tool-1");
    EXPECT_FALSE(batch.AddPrimitiveInternal(3));
    EXPECT_FALSE(batch.AddPrimitiveInternal(0));
    EXPECT_TRUE(batch.GetPrimitives().empty());
    Json::Value empty;
    EXPECT_FALSE(batch.ConvertToJsonValue(empty));
    EXPECT_FALSE(empty.isMember("primitives"));

    const auto cube = batch.AddPrimitiveInternal(InteractivePrimitive::Cube);
    const auto rect = std::dynamic_pointer_cast<InteractiveRectPrimitive>(batch.AddPrimitiveInternal(1));
    ASSERT_TRUE(cube && rect);
    rect->init_anch_x = {true, 2.5};
    rect->x_param_guid = "x-guid";
    Json::Value written;
    ASSERT_TRUE(batch.ConvertToJsonValue(written));
    EXPECT_EQ(written["version"], "0.0.0");
    ASSERT_EQ(written["primitives"].size(), 2U);

    const Json::Value& cubeJson = written["primitives"][0];
    EXPECT_EQ(cubeJson["type"].asInt(), 2);
    EXPECT_EQ(cubeJson["run_time_guid"].asString().size(), 36U);
    // All seven GUID keys, empty on a fresh cube.
    for (const char* key : {"x_param_guid", "y_param_guid", "z_param_guid", "w_param_guid", "d_param_guid",
                            "h_param_guid", "z_angle_param_guid"}) {
        ASSERT_TRUE(cubeJson.isMember(key)) << key;
        EXPECT_EQ(cubeJson[key], "") << key;
    }
    EXPECT_EQ(cubeJson["color"].size(), 4U);
    EXPECT_EQ(cubeJson["color"][0].asDouble(), 1.0);
    EXPECT_EQ(cubeJson["color"][1].asDouble(), 0.0);
    EXPECT_EQ(cubeJson["color"][3].asDouble(), 1.0);
    EXPECT_EQ(cubeJson["init_anch_y_enable"], false);

    const Json::Value& rectJson = written["primitives"][1];
    EXPECT_EQ(rectJson["init_anch_x_enable"], true);
    EXPECT_EQ(rectJson["init_anch_x_value"].asDouble(), 2.5);
    EXPECT_EQ(rectJson["init_anch_z_enable"], false);
    EXPECT_EQ(rectJson["x_param_guid"], "x-guid");
    EXPECT_FALSE(rectJson.isMember("y_param_guid"));

    // The desktop reads what was written; the factory compares the code whole.
    InteractivePrimitiveBatch read("other");
    ASSERT_TRUE(read.ConvertFromJsonValue(written));
    EXPECT_EQ(read.GetToolRunTimeGuid(), "tool-1");
    ASSERT_EQ(read.GetPrimitives().size(), 2U);
    for (Json::ArrayIndex i = 0; i < 2; ++i) {
        Json::Value rewritten;
        read.GetPrimitives()[i]->ConvertToJsonValue(rewritten);
        EXPECT_EQ(rewritten, written["primitives"][i]) << i;
    }
    Json::Value other = rectJson;
    other["type"] = 257;
    EXPECT_FALSE(InteractivePrimitiveFactory::CreateParameterFromJson(other));
}

Json::Value ParseHandle(const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text, value)) << text;
    return value;
}

TEST(InteractivePrimitiveTest, HandlesNeedTheirColourAndMayLeaveOutGuidsAndAnchors) {
    const auto rect = std::dynamic_pointer_cast<InteractiveRectPrimitive>(
        InteractivePrimitiveFactory::CreateParameterFromJson(ParseHandle(
            R"({"type":1,"name":"roi","run_time_guid":"h1","color":[0,1,0,1],"x_param_guid":"px",)"
            R"("w_param_guid":"pw","h_param_guid":"ph","init_anch_x_enable":true,"init_anch_x_value":12})")));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->GetName(), "roi");
    EXPECT_EQ(rect->z_param_guid, "") << "absent: empty, and the keys after it are still read";
    EXPECT_EQ(rect->w_param_guid, "pw");
    EXPECT_EQ(rect->h_param_guid, "ph");
    EXPECT_TRUE(rect->init_anch_x.enable);
    EXPECT_DOUBLE_EQ(rect->init_anch_x.value, 12.0);
    EXPECT_FALSE(rect->init_anch_z.enable);

    const auto cube = std::dynamic_pointer_cast<
        InteractiveCubePrimitive>(InteractivePrimitiveFactory::CreateParameterFromJson(ParseHandle(
        R"({"type":2,"name":"box","run_time_guid":"h2","color":[1,1,1,1],"d_param_guid":"pd",)"
        R"("init_anch_y_enable":true,"init_anch_y_value":-3.5,"init_anch_z_enable":true,"init_anch_z_value":2})")));
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->z_angle_param_guid, "");
    EXPECT_EQ(cube->d_param_guid, "pd");
    EXPECT_DOUBLE_EQ(cube->init_anch_y.value, -3.5);
    EXPECT_TRUE(cube->init_anch_z.enable);
    EXPECT_DOUBLE_EQ(cube->init_anch_z.value, 2.0);
}

TEST(InteractivePrimitiveTest, AColourThatIsNotFourNumbersStopsTheReaderButKeepsTheHandle) {
    // Each stops at "color": the base keys are read, every GUID stays empty,
    // no anchor is on and the colour keeps the default (1, 1, 0, 1).
    for (
        const char* text :
        {R"({"type":2,"name":"box","run_time_guid":"h2","color":[1,1,1],"x_param_guid":"px","y_param_guid":"py",)"
         R"("z_angle_param_guid":"pa","init_anch_x_enable":true,"init_anch_x_value":4})",
         R"({"type":1,"name":"box","run_time_guid":"h2","x_param_guid":"px","init_anch_z_enable":true})",
         R"({"type":1,"name":"box","run_time_guid":"h2","color":"red","h_param_guid":"ph"})"}) {
        SCOPED_TRACE(text);
        const auto handle = InteractivePrimitiveFactory::CreateParameterFromJson(ParseHandle(text));
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->GetName(), "box");
        EXPECT_EQ(handle->GetRunTimeGuid(), "h2");
        EXPECT_FALSE(InteractivePrimitiveFactory::CreateHandleToRead(handle->GetType())
                         ->ConvertFromJsonValue(ParseHandle(text)))
            << "a stopped reader reports false";
        if (const auto cube = std::dynamic_pointer_cast<InteractiveCubePrimitive>(handle)) {
            EXPECT_EQ(cube->color, (Color4f{1.0F, 1.0F, 0.0F, 1.0F}));
            for (const std::string* guid :
                 {&cube->x_param_guid, &cube->y_param_guid, &cube->z_param_guid, &cube->w_param_guid,
                  &cube->d_param_guid, &cube->h_param_guid, &cube->z_angle_param_guid}) {
                EXPECT_EQ(*guid, "");
            }
            EXPECT_FALSE(cube->init_anch_x.enable || cube->init_anch_y.enable || cube->init_anch_z.enable);
            EXPECT_EQ(cube->init_anch_x.value, 0.0);
        } else {
            const auto rect = std::dynamic_pointer_cast<InteractiveRectPrimitive>(handle);
            ASSERT_TRUE(rect);
            EXPECT_EQ(rect->color, (Color4f{1.0F, 1.0F, 0.0F, 1.0F}));
            EXPECT_EQ(rect->x_param_guid, "");
            EXPECT_EQ(rect->h_param_guid, "");
            EXPECT_FALSE(rect->init_anch_x.enable || rect->init_anch_z.enable);
        }
    }
}

TEST(InteractivePrimitiveTest, AKeyOfTheWrongTypeOrAMissingTextRefusesTheHandleUnchanged) {
    for (const char* text :
         {R"({"type":1,"name":"a","run_time_guid":"h","color":[1,1,1,1],"z_param_guid":7})",
          R"({"type":2,"name":"a","run_time_guid":"h","color":[1,1,1,1],"init_anch_x_enable":1})",
          R"({"type":1,"name":"a","run_time_guid":"h","color":[1,"1",1,1]})",
          R"({"type":1,"color":[1,1,1,1],"name":["x"],"run_time_guid":"h"})",
          R"({"type":1,"color":[1,1,1,1],"run_time_guid":"h"})",
          R"({"type":2,"color":[1,1,1,1],"name":"a"})"}) {
        SCOPED_TRACE(text);
        const Json::Value value = ParseHandle(text);
        EXPECT_FALSE(InteractivePrimitiveFactory::CreateParameterFromJson(value));
        const auto handle = InteractivePrimitiveFactory::CreateHandleToRead(value["type"].asInt());
        Json::Value before;
        handle->ConvertToJsonValue(before);
        EXPECT_EQ(handle->ReadHandle(value), InteractivePrimitive::ReadOutcome::Refused);
        Json::Value after;
        handle->ConvertToJsonValue(after);
        EXPECT_EQ(after, before);
    }
}

TEST(InteractivePrimitiveTest, TheBatchSkipsUnknownCodesKeepsStoppedHandlesAndARefusedHandleRefusesIt) {
    InteractivePrimitiveBatch batch("tool");
    ASSERT_TRUE(batch.ConvertFromJsonValue(
        ParseHandle(R"({"version":"1.2.3","tool_run_time_guid":"t2","primitives":[{"type":3},)"
                    R"({"type":1,"name":"a","run_time_guid":"h1","color":[1,1,1,1]},)"
                    R"({"type":2,"name":"b","run_time_guid":"h2","color":[1,1,1],"x_param_guid":"px"}]})")));
    ASSERT_EQ(batch.GetPrimitives().size(), 2U);
    EXPECT_EQ(batch.GetPrimitives()[0]->GetRunTimeGuid(), "h1");
    EXPECT_EQ(batch.GetPrimitives()[1]->GetRunTimeGuid(), "h2") << "a handle whose colour stopped its reader";
    EXPECT_EQ(batch.GetVersion(), "1.2.3");
    EXPECT_EQ(batch.GetToolRunTimeGuid(), "t2");
    for (const char* text :
         {R"({"version":"1","tool_run_time_guid":"t","primitives":[{"type":1,"name":"a","run_time_guid":"h",)"
          R"("color":[1,1,1,1],"x_param_guid":{}}]})",
          R"({"version":"1","tool_run_time_guid":"t","primitives":{"type":1}})",
          R"({"version":2,"tool_run_time_guid":"t"})", R"({"tool_run_time_guid":"t"})", R"({"version":"1"})",
          R"({"version":"1","tool_run_time_guid":"t","primitives":[{"type":"1"}]})", R"([])"}) {
        SCOPED_TRACE(text);
        bool result = true;
        ASSERT_NO_THROW(result = batch.ConvertFromJsonValue(ParseHandle(text)));
        EXPECT_FALSE(result);
        EXPECT_EQ(batch.GetPrimitives().size(), 2U) << "a refused batch changes nothing";
        EXPECT_EQ(batch.GetToolRunTimeGuid(), "t2");
    }
    ASSERT_TRUE(batch.ConvertFromJsonValue(ParseHandle(R"({"version":"9.9.9","tool_run_time_guid":"t2"})")));
    EXPECT_TRUE(batch.GetPrimitives().empty());
}

}  // namespace
}  // namespace Quorvane::primitive
