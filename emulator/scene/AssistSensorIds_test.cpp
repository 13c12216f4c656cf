/*
 * Checks the reading of assist ids with a table of settings texts, one for each level of the JSON
 * that can have the wrong type, and the id pattern at its length limits.
 */
#include "emulator/scene/AssistSensorIds.h"

#include <gtest/gtest.h>

#include <optional>

namespace Quorvane::emulator {
namespace {

// Puts the given members into the sensor_layout of the first list entry, so that a case spells out
// only what it varies. The text must be one or more complete members, as a comma precedes it and
// the closing braces follow.
std::string Layout(const std::string& assists) {
    return R"({"global_setting":{"list":[{"sensor_layout":{"main_sensor":true,)" + assists + "}}]}}";
}

struct IdsCase {
    const char* label;
    std::string text;
    std::vector<std::string> ids;
    std::optional<std::string> refused;
};

TEST(AssistSensorIdsRead, IdsInFileOrderAndEverythingElseStandalone) {
    // B2 stands before A1 to show that ids are not sorted. In the case with "A" and "../x" the
    // good id is dropped as well.
    const std::vector<IdsCase> cases{
        {"two assists",
         Layout(R"("assist_sensor":[{"sensor_id":"B2","enable":true},{"sensor_id":"A1"}])"),
         {"B2", "A1"},
         std::nullopt},
        {"no assist array", Layout(R"("row_index":0)"), {}, std::nullopt},
        {"broken", "{\"global_setting\":", {}, std::nullopt},
        {"empty", "", {}, std::nullopt},
        {"root no object", "[1,2]", {}, std::nullopt},
        {"global no object", R"({"global_setting":3})", {}, std::nullopt},
        {"list no array", R"({"global_setting":{"list":{"a":1}}})", {}, std::nullopt},
        {"list empty", R"({"global_setting":{"list":[]}})", {}, std::nullopt},
        {"first no object", R"({"global_setting":{"list":["x"]}})", {}, std::nullopt},
        {"layout no object", R"({"global_setting":{"list":[{"sensor_layout":[]}]}})", {}, std::nullopt},
        {"assists no array", Layout(R"("assist_sensor":"A")"), {}, std::nullopt},
        {"element no object", Layout(R"("assist_sensor":[1])"), {}, std::nullopt},
        {"id no text", Layout(R"("assist_sensor":[{"sensor_id":5}])"), {}, std::nullopt},
        {"id leaves its folder",
         Layout(R"("assist_sensor":[{"sensor_id":"A"},{"sensor_id":"../x"}])"),
         {},
         "../x"},
        {"id with a space", Layout(R"("assist_sensor":[{"sensor_id":"a b"}])"), {}, "a b"},
        {"empty id", Layout(R"("assist_sensor":[{"sensor_id":""}])"), {}, std::string()},
        {"long id",
         Layout(R"("assist_sensor":[{"sensor_id":")" + std::string(65, 'a') + R"("}])"),
         {},
         std::string(65, 'a')},
    };
    for (const IdsCase& c : cases) {
        // Names the case in a failure message, since all cases share the same two checks.
        SCOPED_TRACE(c.label);
        const AssistSensorIds read = ParseAssistSensorIds(c.text);
        EXPECT_EQ(read.ids, c.ids);
        EXPECT_EQ(read.refused, c.refused);
    }
}

TEST(AssistSensorIdsRead, TheIdPattern) {
    EXPECT_TRUE(IsValidAssistId("Az09_-"));
    // The longest id allowed; the table above has 65 characters refused.
    EXPECT_TRUE(IsValidAssistId(std::string(64, 'z')));
    EXPECT_FALSE(IsValidAssistId(""));
    EXPECT_FALSE(IsValidAssistId("a.b"));
    EXPECT_FALSE(IsValidAssistId("a/b"));
    EXPECT_FALSE(ReadAssistSensorIds("/nonexistent/Settings.json").ids.size());
}

}  // namespace
}  // namespace Quorvane::emulator
