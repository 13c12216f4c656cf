#include "command/DisplayBatchTextReader.h"

#include "command/DesktopPrimitiveReader.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace Quorvane::command {
// Named apart: the tests build as one unit with the other readers' tests.
namespace display_batch_text_test {

using namespace primitive;

// The road the desktop took before: the text parsed whole, then the tree read.
bool ReadThroughTree(const std::string& text, std::shared_ptr<PrimitiveBatch>& batch) {
    Json::Value tree;
    if (!utility::ParseJsonText(text, tree)) {
        return false;
    }
    batch = ReadPrimitiveBatch("test", tree);
    return true;
}

// Everything a batch holds, as text (each float written to be read back exactly).
std::string Written(const std::shared_ptr<PrimitiveBatch>& batch) {
    if (!batch) {
        return "no batch";
    }
    std::string text;
    batch->WriteJsonText(text);
    for (const auto& primitive : batch->GetPrimitives()) {
        text += std::string(" ") + typeid(*primitive).name();
    }
    return text;
}

void ExpectSameAsThroughTree(const std::string& text) {
    std::shared_ptr<PrimitiveBatch> direct;
    std::shared_ptr<PrimitiveBatch> throughTree;
    const bool read = DisplayBatchTextReader::Read("test", text, direct);
    ASSERT_EQ(read, ReadThroughTree(text, throughTree)) << text.substr(0, 300);
    ASSERT_EQ(direct == nullptr, throughTree == nullptr) << text.substr(0, 300);
    EXPECT_EQ(Written(direct), Written(throughTree)) << text.substr(0, 300);
}

// A batch of the given elements, each with the common keys and its own.
std::string Batch(const std::vector<std::string>& elements, const std::string& version = R"("1.0.0")") {
    std::string text = R"({"primitives": [)";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        text += (i == 0 ? "" : ", ") + elements[i];
    }
    return text + R"(], "tool_run_time_guid": "tool-1", "version": )" + version + "}";
}

std::string Element(const std::string& type, const std::string& keys) {
    return R"({"name": "n", "pin": false, "run_time_guid": "r", "target": 0, "target_run_time_guid": "t", )" +
           keys + R"(, "type": )" + type + "}";
}

std::string Element(int type, const std::string& keys) {
    return Element(std::to_string(type), keys);
}

const std::string kCloudKeys = R"("color": [1, 0, 0, 1], "point_size": 2, "show_type": 1)";
const std::string kPolygonKeys =
    R"("filled_color": [0, 1, 0, 1], "is_filled": true, "line_color": [1, 1, 1, 1], "line_width": 2)";
const std::string kTriples =
    R"([[1, 2, 3], [-0, 0.5, -2.5e-3], [18446744073709551615, -9223372036854775808, 1e39],
    [ 0.1 , 1E+2 , 3.4028235677973366e38 ]])";

TEST(DisplayBatchTextReader, ReadsEveryKindWithListsAsTheTreeReadsIt) {
    const std::vector<std::string> batches = {
        Batch({Element(18, kCloudKeys + R"(, "points": )" + kTriples)}),
        Batch({Element(6, kPolygonKeys + R"(, "points": )" + kTriples)}),
        // The reader stops before the list: no points.
        Batch({Element(18, R"("color": [1, 0, 0], "point_size": 2, "show_type": 1, "points": [[1, 2, 3]])")}),
        Batch({Element(6, R"("line_color": [1, 1, 1, 1], "points": [[1, 2, 3]])")}),
        // A bad point ends the cloud with the points before it.
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3], [4, 5], [6, 7, 8]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3], [4, 5, 6, 7]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3], [4, null, 6]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3], [4, true, 6]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": {"a": [1, 2, 3]})")}),
        Batch({Element(6, kPolygonKeys + R"(, "points": [[1, 2], [3, 4, 5, 6], [7, 8, 9]])")}),
        // Kinds that read "points" as objects, given triples and given their own form.
        Batch({Element(19, R"("color": [0, 0, 1, 1], "points": [[1, 2, 3], [4, 5, 6]])")}),
        Batch({Element(19, R"("color": [0, 0, 1, 1], "points": [{"x": 1, "z": 2}, {"x": 3.5, "z": -4}])")}),
        Batch({Element(27, R"("color": [0, 0, 1, 1], "points": [[1, 2, 3]], "sample_resolution": 0.5)")}),
        Batch({Element(27, R"("color": [0, 0, 1, 1], "points": [{"x0": 1, "x1": 2, "z0": 3, "z1": 4}])")}),
        // A kind that reads no "points" at all.
        Batch({Element(7, R"("base_point": [1, 2, 3], "points": [[1, 2, 3]])")}),
        // The other list kinds.
        Batch({Element(17, R"("color": [1, 1, 0, 1], "point_pix_size": 3, "x_points": [1, 2.5, -3],
                               "z_points": [4, 5, 6e-1])")}),
        Batch({Element(16, R"("color": [1, 1, 0, 1], "line_width": 1, "num_segments": 20, "positions":
                               [{"index": 0, "value": [1, 2]}, {"index": 3, "value": [3, 4]}])")}),
        Batch({Element(30, R"("color": [1, 0, 1, 1], "point0": [0, 0, 0], "point1": [1, 0, 0],
                               "point2": [0, 1, 0], "show_label": true, "show_point_marker": false)")}),
        // Elements without a kind, with lists, around clouds.
        Batch({Element(22, R"("points": [[9, 9, 9]])"),
               Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]])"),
               Element(99, R"("points": [[8, 8, 8]])"), R"([[1, 2, 3]])", R"("text")",
               Element(6, kPolygonKeys + R"(, "points": [[4, 5, 6]])")}),
        // A repeated key: the later value counts.
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]], "points": [[4, 5, 6], [7, 8, 9]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]], "points": [[4, 5]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[4, 5]], "points": [[1, 2, 3]])")}),
        // The whole list repeated.
        R"({"primitives": [)" + Element(18, kCloudKeys + R"(, "points": [[7, 7, 7]])") + "], " +
            Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]])")}).substr(1),
        // Lists elsewhere are no elements' lists.
        R"({"points": [[1, 2, 3]], "primitives": [], "tool_run_time_guid": "g", "version": "v"})",
        Batch({Element(18, kCloudKeys + R"(, "inner": {"points": [[1, 2, 3]]}, "points": [[4, 5, 6]])")}),
        R"({"primitives": {"a": )" + Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]])") +
            R"(}, "tool_run_time_guid": "g", "version": "v"})",
        R"([{"primitives": [)" + Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]])") + "]}]",
        "{}",
        "null",
        "[]",
    };
    for (const std::string& text : batches) {
        ExpectSameAsThroughTree(text);
    }
}

TEST(DisplayBatchTextReader, RefusesAndDropsAsTheTreeRoadDoes) {
    const std::string cloud = Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3], [4, 5, 6]])")});
    const std::vector<std::string> batches = {
        "",
        "   ",
        cloud.substr(0, cloud.size() / 2),
        cloud.substr(0, cloud.find("[4")),
        cloud.substr(0, cloud.size() - 1),
        // Wrong types: a number for a text, texts for numbers, a flag for a code.
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]])")}, "1"),
        Batch({Element(18, kCloudKeys + R"(, "points": [["1", "2", "3"]])")}),
        Batch({Element(6, kPolygonKeys + R"(, "points": [[1, 2, 3], [[4], 5, 6]])")}),
        Batch({Element("true", kCloudKeys + R"(, "points": [[1, 2, 3]])")}),
        // Huge counts and codes.
        Batch({Element(
            18, R"("color": [1, 0, 0, 1], "point_size": 2, "show_type": 1e30, "points": [[1, 2, 3]])")}),
        Batch({Element("99999999999999", kCloudKeys + R"(, "points": [[1, 2, 3]])")}),
        Batch({Element("18.5", kCloudKeys + R"(, "points": [[1, 2, 3]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1e400, 2, 3]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[123456789012345678901234567890, 2, 3]])")}),
        // Not numbers.
        Batch({Element(18, kCloudKeys + R"(, "points": [[NaN, 2, 3]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, -Infinity, 3]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3,]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[01, 2, 3]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1., 2, 3]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[+1, 2, 3]])")}),
        Batch({Element(18, kCloudKeys + R"(, "points": [[1 2 3]])")}),
        // What only the full reader takes: comments, text after the value.
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3] /* one */])")}),
        cloud + " trailing",
        cloud + cloud,
        // Nested past the limit.
        Batch({Element(18, kCloudKeys + R"(, "points": [[1, 2, 3]], "deep": )" + std::string(300, '[') +
                               std::string(300, ']'))}),
    };
    for (const std::string& text : batches) {
        ExpectSameAsThroughTree(text);
    }
}

TEST(DisplayBatchTextReader, ReadsLargeCloudsToTheTreesPoints) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::string points;
    for (int i = 0; i < 5000; ++i) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%s[%.17g,%.9g,%d]", i == 0 ? "" : ",", coordinate(random),
                      coordinate(random), i - 2500);
        points += buffer;
    }
    const std::string text =
        Batch({Element(13, R"("color": [1, 1, 1, 1], "position": [1, 2, 3], "show_cross_line": true)"),
               Element(18, kCloudKeys + R"(, "points": [)" + points + "]"),
               Element(6, kPolygonKeys + R"(, "points": [)" + points + "]"),
               Element(18, kCloudKeys + R"(, "points": [)" + points + "]")});
    ExpectSameAsThroughTree(text);
    std::shared_ptr<PrimitiveBatch> batch;
    ASSERT_TRUE(DisplayBatchTextReader::Read("test", text, batch));
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->GetPrimitives().size(), 4U);
    const auto* cloud = dynamic_cast<const Points3DPrimitive*>(batch->GetPrimitives()[1].get());
    ASSERT_NE(cloud, nullptr);
    ASSERT_EQ(cloud->points.size(), 5000U);
    EXPECT_EQ(cloud->points[0][2], -2500.0F);
    EXPECT_EQ(cloud->points[4999][2], 2499.0F);
}

}  // namespace display_batch_text_test
}  // namespace Quorvane::command
