/*
 * Builds a batch holding a cube and a rectangle, writes it to JSON and checks which keys each kind
 * puts there. The batch makes primitives from type codes and gathers them under one "primitives"
 * array; the factory makes a single primitive from such an entry. Reading values back is refused
 * by both the primitive and the batch.
 */
#include "Quorvane/Tools/primitive/InteractivePrimitiveBatch.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::primitive {
namespace {

TEST(InteractivePrimitiveTest, KindsWriteTheirKeysAndOtherCodesMakeNothing) {
    InteractivePrimitiveBatch batch("tool-1");
    // Unknown codes give a null pointer and leave the list empty, and an empty batch refuses to
    // write, adding no "primitives" key.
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
    // 36 characters is the text form of a GUID: 32 hex digits and four hyphens.
    EXPECT_EQ(cubeJson["run_time_guid"].asString().size(), 36U);
    for (const char* key : {"x_param_guid", "y_param_guid", "z_param_guid", "w_param_guid", "d_param_guid",
                            "h_param_guid"}) {
        EXPECT_EQ(cubeJson[key], "") << key;
    }
    // Only a region with a z angle names its parameter.
    EXPECT_FALSE(cubeJson.isMember("z_angle_param_guid"));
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
    // The rectangle leaves out the key of its unset parameter, where the cube writes an empty
    // string.
    EXPECT_FALSE(rectJson.isMember("y_param_guid"));

    // Handles are never read back; the factory compares the code whole.
    const auto read = InteractivePrimitiveFactory::CreateParameterFromJson(rectJson);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->ConvertFromJsonValue(rectJson));
    Json::Value other = rectJson;
    // 257 is 0x101, whose low byte is 1, the rectangle's code; a comparison narrowed to one byte
    // would accept it.
    other["type"] = 257;
    EXPECT_FALSE(InteractivePrimitiveFactory::CreateParameterFromJson(other));
    EXPECT_FALSE(batch.ConvertFromJsonValue(written));
}

}  // namespace
}  // namespace Quorvane::primitive
