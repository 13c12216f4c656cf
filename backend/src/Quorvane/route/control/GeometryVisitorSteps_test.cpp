#include "Quorvane/route/control/GeometryVisitorSteps.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace Quorvane::route {
namespace {

Json::Value MeasureArray(const std::vector<Json::Value>& values) {
    Json::Value array(Json::arrayValue);
    for (const Json::Value& value : values) {
        array.append(value);
    }
    return array;
}

TEST(GeometryVisitorStepsReadMeasure, AnAreaIsEightFiniteNumbersOrNone) {
    using Area = setting::MeasurementAreaSetting;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        Json::Value measure;
        std::optional<Area> area;
    };
    const Case cases[] = {
        {"eight numbers", MeasureArray({1, 2, 3, 4, 5, 6, 7, 8}), Area{1, 2, 3, 4, 5, 6, 7, 8}},
        {"whole and fractional numbers", MeasureArray({-1, 2.5, 3u, 4, 5, 6, 7, -8.25}),
         Area{-1, 2.5, 3, 4, 5, 6, 7, -8.25}},
        {"more than eight: the first eight count", MeasureArray({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         Area{1, 2, 3, 4, 5, 6, 7, 8}},
        // A short array from another sensor was filled up with zeros, which
        // then stood as a measured range.
        {"seven numbers", MeasureArray({1, 2, 3, 4, 5, 6, 7}), std::nullopt},
        {"one number", MeasureArray({1}), std::nullopt},
        {"an empty array", Json::Value(Json::arrayValue), std::nullopt},
        {"a text among them", MeasureArray({1, 2, 3, "4", 5, 6, 7, 8}), std::nullopt},
        {"a boolean among them", MeasureArray({1, 2, 3, 4, 5, 6, 7, true}), std::nullopt},
        {"null among them", MeasureArray({1, 2, Json::Value(), 4, 5, 6, 7, 8}), std::nullopt},
        {"an array among them", MeasureArray({1, 2, 3, 4, Json::Value(Json::arrayValue), 6, 7, 8}),
         std::nullopt},
        {"NaN", MeasureArray({1, 2, 3, 4, 5, nan, 7, 8}), std::nullopt},
        {"infinity", MeasureArray({inf, 2, 3, 4, 5, 6, 7, 8}), std::nullopt},
        {"minus infinity", MeasureArray({1, 2, 3, 4, 5, 6, 7, -inf}), std::nullopt},
        {"no array but an object", Json::Value(Json::objectValue), std::nullopt},
        {"no array but a number", Json::Value(8), std::nullopt},
        {"missing", Json::Value(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadMeasure(c.measure), c.area);
    }
}

}  // namespace
}  // namespace Quorvane::route
