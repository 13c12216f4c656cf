#include "Quorvane/parameter/LocalizedStringData.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <utility>
#include <vector>

namespace {

using Quorvane::localization::LocalizedStringData;
using Offsets = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // (slot, location)

Offsets OffsetsOf(const LocalizedStringData& data) {
    Offsets offsets;
    for (const auto& offset : data.GetParamOffsets()) {
        offsets.emplace_back(offset->param_id, offset->location);
    }
    return offsets;
}

TEST(LocalizedStringData, ParsesPlaceholdersAndEscapes) {
    struct Case {
        std::string text;
        std::string stored;
        Offsets offsets;
    };
    const Case cases[] = {
        {"Radius at {0}", "Radius at ", {{0, 10}}},
        {"{2} of {0}", " of ", {{1, 0}, {0, 4}}},
        {"{1}{0}", "", {{0, 0}, {1, 0}}},
        {"a^{0}b", "a{0}b", {}},
        {"^^", "^", {}},
        {"{x}", "{x}", {}},
        {"{}", "{}", {}},
        {"x{1^2}y", "xy", {{0, 1}}},
        {"100 {0", "100 {0", {}},
        {"{5}", "", {{0, 0}}},
        {"{0} and {0}", " and ", {{0, 0}, {0, 5}}},
        {"{99999999999}", "", {{0, 0}}},
    };
    for (const auto& c : cases) {
        LocalizedStringData data;
        data.UpdateString(c.text);
        EXPECT_EQ(data.GetString(), c.stored) << c.text;
        EXPECT_EQ(data.GetParameterCount(), c.offsets.size()) << c.text;
        EXPECT_EQ(OffsetsOf(data), c.offsets) << c.text;
    }
}

TEST(LocalizedStringData, AssemblesParameterTexts) {
    struct Case {
        std::string text;
        std::vector<std::string> parameters;
        std::string assembled;
    };
    const Case cases[] = {
        {"Radius at {0}", {"2"}, "Radius at 2"},
        {"{2} of {0}", {"A", "B"}, "B of A"},
        {"{1}{0}", {"A", "B"}, "AB"},
        {"{0} and {0}", {"x", ""}, "x and x"},
        {"plain", {}, "plain"},
    };
    for (const auto& c : cases) {
        LocalizedStringData data;
        data.UpdateString(c.text);
        std::string output;
        data.ConcatenateString(output, c.parameters, data.GetParameterCount());
        EXPECT_EQ(output, c.assembled) << c.text;
    }
}

TEST(LocalizedStringData, JsonRoundTrip) {
    for (const std::string text : {"", "Radius at {0}", "{2} of {0} in {1}", "x{1^2}y"}) {
        LocalizedStringData source;
        source.UpdateString(text);
        Json::Value json;
        ASSERT_TRUE(source.ConvertToJsonValue(json));
        LocalizedStringData copy;
        ASSERT_TRUE(copy.ConvertFromJsonValue(json)) << text;
        EXPECT_EQ(copy.GetString(), source.GetString());
        EXPECT_EQ(copy.GetParameterCount(), source.GetParameterCount());
        EXPECT_EQ(OffsetsOf(copy), OffsetsOf(source));
    }
}

// Stored offsets that assembling could not use are refused and change nothing.
TEST(LocalizedStringData, RefusesOffsetsThatDoNotFitTheText) {
    const char* offsetsJson[] = {
        R"([{"param_id":0,"location":1}])",                               // one entry for two occurrences
        R"([{"param_id":0,"location":1},{"param_id":2,"location":2}])",   // slot beyond the count
        R"([{"param_id":0,"location":3},{"param_id":1,"location":1}])",   // falling locations
        R"([{"param_id":0,"location":1},{"param_id":1,"location":99}])",  // beyond the text
    };
    for (const char* offsets : offsetsJson) {
        LocalizedStringData data;
        data.UpdateString("keep {0}");
        Json::Value json;
        json["string"] = "abc";
        json["num_parameters"] = 2;
        json["parameter_offsets"] = *Quorvane::utility::StdStringToJson(offsets).second;
        EXPECT_FALSE(data.ConvertFromJsonValue(json)) << offsets;
        EXPECT_EQ(data.GetString(), "keep ");
        EXPECT_EQ(data.GetParameterCount(), 1u);
    }
    LocalizedStringData data;
    EXPECT_FALSE(data.ConvertFromJsonValue(Json::Value(Json::objectValue)));
}

}  // namespace
