#include "command/DesktopPrimitiveReader.h"

#include "common/desktop/TextUtility.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

namespace Quorvane::command {
namespace {

using namespace primitive;

Json::Value Parsed(const std::string& text) {
    const auto [ok, value] = utility::StdStringToJson(text);
    EXPECT_TRUE(ok) << text;
    return ok ? *value : Json::Value();
}

// The common keys of a primitive of that code, then the kind's own.
Json::Value Element(int type, const std::string& kindKeys) {
    std::string text =
        R"({"type": )" + std::to_string(type) +
        R"(, "target": 0, "name": "n", "run_time_guid": "r", "target_run_time_guid": "t", "pin": true)";
    if (!kindKeys.empty()) {
        text += ", " + kindKeys;
    }
    return Parsed(text + "}");
}

template <class Kind>
std::shared_ptr<Kind> Read(int type, const std::string& kindKeys) {
    auto read = std::dynamic_pointer_cast<Kind>(
        DesktopPrimitiveReader::CreateParameterFromJson(Element(type, kindKeys)));
    EXPECT_NE(read, nullptr);
    return read;
}

TEST(DesktopPrimitiveReader, KindsStartFromTheDesktopsDefaults) {
    using Reader = DesktopPrimitiveReader;
    EXPECT_EQ(std::dynamic_pointer_cast<CirclePrimitive>(Reader::CreateParameterFromType(10))->num_segments,
              30);
    EXPECT_EQ(std::dynamic_pointer_cast<ArcPrimitive>(Reader::CreateParameterFromType(15))->num_segments, 30);
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<LineDashedPrimitive>(Reader::CreateParameterFromType(4))->line_density,
        10.0F);
    EXPECT_FLOAT_EQ(
        std::dynamic_pointer_cast<CircleMakerPrimitive>(Reader::CreateParameterFromType(12))->fill_alpha,
        0.25F);
    for (int axis : {20, 24}) {
        const auto made = Reader::CreateParameterFromType(axis);
        const auto* x = dynamic_cast<XAxisPrimitive*>(made.get());
        const auto* z = dynamic_cast<ZAxisPrimitive*>(made.get());
        ASSERT_TRUE(x != nullptr || z != nullptr) << axis;
        EXPECT_FLOAT_EQ(x ? x->line_width : z->line_width, 2.0F);
        EXPECT_EQ(x ? x->color : z->color, (Color4f{1.0F, 1.0F, 0.0F, 1.0F}));
    }
    EXPECT_EQ(std::dynamic_pointer_cast<Line3DPrimitive>(Reader::CreateParameterFromType(2))->end_point,
              (Point3f{1.0F, 1.0F, 0.0F}));
    const auto value =
        std::dynamic_pointer_cast<FloatValueTextWithChecked>(Reader::CreateParameterFromType(28));
    EXPECT_EQ(value->qualitifiled_color, (Color4f{0.0F, 0.0F, 1.0F, 1.0F}));
    EXPECT_EQ(value->background_color, (Color4f{1.0F, 1.0F, 1.0F, 1.0F}));
    EXPECT_EQ(value->shade_color, (Color4f{0.3F, 0.3F, 0.3F, 1.0F}));
    for (int code : {0, 22, 33, -1}) {
        EXPECT_EQ(Reader::CreateParameterFromType(code), nullptr) << code;
    }
    for (int code = 1; code <= 32; ++code) {
        if (code != 22) {
            const auto made = Reader::CreateParameterFromType(code);
            ASSERT_NE(made, nullptr) << code;
            EXPECT_EQ(made->GetType(), code);
            EXPECT_TRUE(made->GetRunTimeGuid().empty());
        }
    }
}

TEST(DesktopPrimitiveReader, TheCommonKeysAreReadAndTheKindsKeysInTheirOrder) {
    const auto line = Read<LinePrimitive>(
        1, R"("start_point": [1, 2], "end_point": [3, 4], "color": [0, 1, 0, 1], "line_width": 3,
              "end_arrow_visible": true, "arrow_pix_size": 12)");
    EXPECT_EQ(line->GetName(), "n");
    EXPECT_EQ(line->GetRunTimeGuid(), "r");
    EXPECT_EQ(line->GetTargetRunTimeGuid(), "t");
    EXPECT_TRUE(line->IsPin());
    EXPECT_EQ(line->start_point, (Point2d{1.0, 2.0}));
    EXPECT_EQ(line->end_point, (Point2d{3.0, 4.0}));
    EXPECT_EQ(line->color, (Color4f{0.0F, 1.0F, 0.0F, 1.0F}));
    EXPECT_EQ(line->line_width, 3);
    EXPECT_FALSE(line->start_arrow_visible);
    EXPECT_TRUE(line->end_arrow_visible);
    EXPECT_DOUBLE_EQ(line->arrow_pix_size, 12.0);

    // A missing colour stops the reader there: what follows keeps its defaults.
    const auto stopped =
        Read<LinePrimitive>(1, R"("start_point": [1, 2], "end_point": [3, 4], "line_width": 3)");
    EXPECT_EQ(stopped->end_point, (Point2d{3.0, 4.0}));
    EXPECT_EQ(stopped->color, (Color4f{1.0F, 1.0F, 0.0F, 1.0F}));
    EXPECT_EQ(stopped->line_width, 1);
}

TEST(DesktopPrimitiveReader, UncheckedKeysReadAsZeroAndStoppedReadersKeepDefaults) {
    const auto bare = Read<CirclePrimitive>(10, R"("center": [1, 1], "color": [1, 0, 0, 1])");
    EXPECT_DOUBLE_EQ(bare->radius, 0.0);
    EXPECT_EQ(bare->num_segments, 0);
    EXPECT_EQ(bare->line_width, 0);
    EXPECT_FALSE(bare->dashed);

    const auto objectCenter =
        Read<CirclePrimitive>(10, R"("center": {"x": 1}, "color": [1, 0, 0, 1], "radius": 5)");
    EXPECT_EQ(objectCenter->center, (Point2d{0.0, 0.0}));
    EXPECT_DOUBLE_EQ(objectCenter->radius, 1.0);
    EXPECT_EQ(objectCenter->num_segments, 30);

    EXPECT_EQ(Read<CircleMakerPrimitive>(
                  12, R"("position": [0, 0], "outline_color": [1, 1, 1, 1], "marker_size": 7)")
                  ->marker_size,
              7);
    EXPECT_EQ(
        Read<Line3DPrimitive>(2, R"("start_point": [0, 0, 0], "end_point": [1, 1, 1], "color": [1, 1, 1, 1],
                                         "arrow_type": 257)")
            ->arrow_type,
        1);
    // An element past an array's end reads as 0.
    EXPECT_EQ(
        Read<LinePrimitive>(1, R"("start_point": [5], "end_point": [], "color": [1, 1, 1, 1])")->start_point,
        (Point2d{5.0, 0.0}));
}

TEST(DesktopPrimitiveReader, ValueLabelsAxesPointSetsAndCurvesFollowTheirRules) {
    const auto untagged = Read<FloatValueTextWithChecked>(
        28, R"("float_value": 1.5, "qualitifiled": 0, "text_center_position": [1, 2],
               "invalid_color": [1, 0, 0, 1], "un_qualitifiled_color": [1, 0, 0, 1],
               "qualitifiled_color": [0, 1, 0, 1], "text_color": [0, 0, 0, 1])");
    EXPECT_EQ(untagged->value_tag, "");
    EXPECT_EQ(untagged->qualitifiled_color, (Color4f{0.0F, 1.0F, 0.0F, 1.0F}));

    const auto misplaced = Read<FloatValueTextWithChecked>(
        28, R"("float_value": 2.5, "value_tag": "H", "qualitifiled": 1, "text_center_position": [1, 2, 3],
               "qualitifiled_color": [0, 1, 0, 1])");
    EXPECT_DOUBLE_EQ(misplaced->float_value, 2.5);
    EXPECT_EQ(misplaced->value_tag, "H");
    EXPECT_EQ(misplaced->qualitifiled, 1);
    EXPECT_EQ(misplaced->text_center_position, (Point2d{0.0, 0.0}));
    EXPECT_EQ(misplaced->qualitifiled_color, (Color4f{0.0F, 0.0F, 1.0F, 1.0F}));

    const auto axis =
        Read<XAxisPrimitive>(20, R"("x_axis_value": 7, "line_width": 3, "color": [1, 1, 1, 1])");
    EXPECT_DOUBLE_EQ(axis->axis_value, 0.0) << "the three keys are checked before any is read";
    EXPECT_FLOAT_EQ(axis->line_width, 2.0F);
    EXPECT_TRUE(axis->visiable);

    const auto points = Read<Points3DPrimitive>(
        18,
        R"("color": [1, 1, 1, 1], "point_size": 2, "show_type": 1, "points": [[1, 2, 3], [4, 5, 6], [7, 8]])");
    ASSERT_EQ(points->points.size(), 2u);
    EXPECT_EQ(points->points[1], (Point3f{4.0F, 5.0F, 6.0F}));

    const auto curve = Read<BezierCurvePrimitive>(
        16, R"("positions": [{"index": 3, "value": [3, 3]}, {"index": 0, "value": [0, 0]},
                             {"index": 2, "value": [2, 2]}, {"index": 1, "value": [1, 1]},
                             {"index": 9, "value": [9, 9]}], "color": [1, 1, 1, 1])");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve->positions[static_cast<std::size_t>(i)], (Point2d{double(i), double(i)})) << i;
    }
}

TEST(DesktopPrimitiveReader, BatchesKeepTheirOrderSkipKindlessCodesAndDropWhatTheyCannotRead) {
    const Json::Value line = Element(1, R"("start_point": [0, 0], "end_point": [1, 1])");
    const Json::Value circle = Element(10, R"("center": [0, 0], "color": [1, 1, 1, 1])");
    Json::Value form(Json::objectValue);
    form["version"] = "9.9.9";
    form["tool_run_time_guid"] = "tool";
    form["primitives"].append(circle);
    form["primitives"].append(Element(22, ""));
    form["primitives"].append(line);
    const auto batch = DesktopPrimitiveReader::ReadBatch(form);
    EXPECT_EQ(batch->GetVersion(), "9.9.9");
    EXPECT_EQ(batch->GetToolRunTimeGuid(), "tool");
    ASSERT_EQ(batch->GetPrimitives().size(), 2u) << "the line without colour stays, code 22 does not";
    EXPECT_EQ(batch->GetPrimitives()[0]->GetType(), 10);
    EXPECT_EQ(batch->GetPrimitives()[1]->GetType(), 1);

    for (const char* empty : {R"({"version": "1", "tool_run_time_guid": "t", "primitives": []})",
                              R"({"version": "1", "tool_run_time_guid": "t"})"}) {
        EXPECT_TRUE(DesktopPrimitiveReader::ReadBatch(Parsed(empty))->GetPrimitives().empty()) << empty;
    }
    struct Unreadable {
        const char* what;
        Json::Value form;
    };
    Json::Value unnamed = form;
    unnamed["primitives"][0].removeMember("name");
    Json::Value wrongType = form;
    wrongType["primitives"][0]["line_width"] = "thick";
    Json::Value noVersion = form;
    noVersion.removeMember("version");
    Json::Value numberText = form;
    numberText["primitives"].append(
        Element(8, R"("start_point": [0, 0], "color": [1, 1, 1, 1], "text": 12)"));
    for (const Unreadable& c :
         {Unreadable{"no name", unnamed}, Unreadable{"a text width", wrongType},
          Unreadable{"no version", noVersion}, Unreadable{"a number as text", numberText}}) {
        EXPECT_ANY_THROW(DesktopPrimitiveReader::ReadBatch(c.form)) << c.what;
        EXPECT_EQ(ReadPrimitiveBatch("test", c.form), nullptr) << c.what;
    }
}

}  // namespace
}  // namespace Quorvane::command
