#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/PrimitiveFactory.h"
#include "common/primitive/PrimitiveTestSupport.h"
#include "common/primitive/Primitives3D.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <typeinfo>

namespace Quorvane::primitive {
namespace {

using testing::SameJson;

Json::Value Parse(const std::string& text) {
    const auto [parsed, value] = utility::StdStringToJson(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *value : Json::Value();
}

// A float as the JSON text of the double it widens to.
std::string Num(float value) {
    char text[40];
    std::snprintf(text, sizeof(text), "%.17g", static_cast<double>(value));
    return text;
}

// Every kind with its keys and values at creation, after the base keys.
struct KindCase {
    Primitive::PrimitiveType code;
    const std::type_info& kind;
    std::string created;  // JSON object of the kind's own keys
};

const std::string kYellow = "[1,1,0,1]";
const std::string kAnchor = "[1,0,1,0.5]";

std::vector<KindCase> Kinds() {
    const std::string valueText = R"("float_value":0,"value_tag":"Value","qualitifiled":1,)"
                                  R"("invalid_color":[1,0,0,1],"un_qualitifiled_color":[1,0,0,1],)"
                                  R"("qualitifiled_color":[)" +
                                  Num(0.145F) + "," + Num(0.686F) + R"(,0,1],"text_color":[1,1,1,1],)";
    return {
        {1, typeid(LinePrimitive),
         R"({"start_point":[0,0],"end_point":[1,1],"color":)" + kYellow +
             R"(,"start_arrow_visible":false,"end_arrow_visible":false,"line_width":1,"arrow_pix_size":8})"},
        {2, typeid(Line3DPrimitive),
         R"({"start_point":[0,0,0],"end_point":[1,1,1],"color":)" + kYellow +
             R"(,"start_arrow_visible":false,"end_arrow_visible":false,"line_width":1,"arrow_pix_size":8,)"
             R"("show_distance":false,"arrow_type":0})"},
        {3, typeid(FixedPixLengthLinePrimitive),
         R"({"start_point":[0,0],"direction":[1,1],"color":)" + kYellow +
             R"(,"line_width":1,"pix_length":10})"},
        {4, typeid(LineDashedPrimitive),
         R"({"start_point":[0,0],"end_point":[1,1],"color":)" + kYellow +
             R"(,"line_width":1,"line_density":1})"},
        {5, typeid(RectanglePrimitive),
         R"({"start_point":[0,0],"end_point":[1,1],"color":)" + kYellow +
             R"(,"line_width":1,"filled":false})"},
        {6, typeid(Polygon3DPrimitive),
         R"({"line_color":)" + kYellow +
             R"(,"line_width":1,"points":null,"is_filled":false,"filled_color":[1,0,0,1]})"},
        {7, typeid(Cube3DPrimitive),
         R"({"base_point":[0,0,0],"cube_size":[1,1,1],"z_angle":0,"color":[1,0,0,1],"line_width":1,)"
         R"("is_filled":false})"},
        {8, typeid(TextPrimitive), R"({"start_point":[0,0],"color":)" + kYellow + R"(,"text":""})"},
        {9, typeid(Text3DPrimitive),
         R"({"position":[0,0,0],"color":)" + kYellow + R"(,"font_size":5,"text":""})"},
        {10, typeid(CirclePrimitive),
         R"({"center":[0,0],"color":)" + kYellow +
             R"(,"line_width":1,"num_segments":36,"radius":1,"dashed":false})"},
        {11, typeid(Circle3DPrimitive),
         R"({"center":[0,0],"radius":2,"plane_value":0,"plane_type":0,"color":)" + kYellow + "}"},
        {12, typeid(CircleMakerPrimitive),
         R"({"position":[0,0],"outline_color":)" + kYellow + R"(,"fill_alpha":0,"marker_size":6})"},
        {13, typeid(PointMarker3DPrimitive),
         R"({"position":[0,0,0],"color":)" + kYellow + R"(,"show_cross_line":true})"},
        {14, typeid(SpherePrimitive),
         R"({"center":[0,0,0],"color":)" + kYellow +
             R"(,"radius":1,"expand_radius":true,"wire_frame_show":false})"},
        {15, typeid(ArcPrimitive),
         R"({"center":[0,0],"color":)" + kYellow +
             R"(,"start_end_degree":[10,20],"line_width":1,"num_segments":10,"radius":1,"dashed":false,)"
             R"("pix_uinit_raduis":false})"},
        {16, typeid(BezierCurvePrimitive),
         R"({"positions":[{"index":0,"value":[0,0]},{"index":1,"value":[0,0]},{"index":2,"value":[0,0]},)"
         R"({"index":3,"value":[0,0]}],"color":)" +
             kYellow + R"(,"num_segments":30,"line_width":1})"},
        {17, typeid(PointsPrimitive),
         R"({"x_points":null,"z_points":null,"color":)" + kYellow + R"(,"point_pix_size":1})"},
        {18, typeid(Points3DPrimitive),
         R"({"color":)" + kYellow + R"(,"show_type":0,"point_size":1,"points":null})"},
        {19, typeid(ConvexPolygonPrimitive), R"({"points":null,"color":)" + kYellow + "}"},
        {20, typeid(XAxisPrimitive),
         R"({"x_axis_value":0,"line_width":1,"is_anchoring_value":false,"visiable":true,"color":)" + kAnchor +
             "}"},
        {21, typeid(XAxis3DPrimitive),
         R"({"color":)" + kAnchor + R"(,"x_value":0,"visiable":false,"line_width":1})"},
        {23, typeid(YAxis3DPrimitive),
         R"({"color":)" + kAnchor + R"(,"y_value":0,"visiable":false,"line_width":1})"},
        {24, typeid(ZAxisPrimitive),
         R"({"z_axis_value":0,"line_width":1,"is_anchoring_value":false,"visiable":true,"color":)" + kAnchor +
             "}"},
        {25, typeid(ZAxis3DPrimitive),
         R"({"color":)" + kAnchor + R"(,"z_value":0,"visiable":false,"line_width":1})"},
        {26, typeid(ZAngleAxis3DPrimitive),
         R"({"color":)" + kAnchor + R"(,"z_angle_value":0,"visiable":false,"line_width":1})"},
        {27, typeid(RectCombinationAreaPrimitive),
         R"({"points":null,"sample_resolution":0.05,"color":)" + kYellow + "}"},
        {28, typeid(FloatValueTextWithChecked), "{" + valueText + R"("text_center_position":[0,0]})"},
        {29, typeid(FloatValueTextWithChecked3D), "{" + valueText + R"("text_center_position":[0,0,0]})"},
        {30, typeid(Angle3DPrimitive),
         R"({"color":)" + kYellow +
             R"(,"point0":[1,1,1],"point1":[0,0,0],"point2":[0,0,0],"show_label":true,"show_point_marker":true})"},
        {31, typeid(FixedAngleIndicatorPrimitive), R"({"z_angle_value":0})"},
        {32, typeid(EllipsePrimitive),
         R"({"radius_a":4,"radius_b":1,"rotate_x_angle":30,"line_width":1,"center":[0,0],"color":)" +
             kYellow + "}"},
    };
}

// The kinds the sensor reads back; every other kind is read by the desktop.
bool ReadBack(int code) {
    return code == Primitive::Line || code == Primitive::FixedPixLengthLine ||
           code == Primitive::LineDashed || code == Primitive::Rectangle;
}

// The kind's own keys of a written record (the base keys left out).
Json::Value OwnKeys(const Json::Value& written) {
    Json::Value own = written;
    for (const char* key : {"type", "target", "name", "run_time_guid", "target_run_time_guid", "pin"}) {
        own.removeMember(key);
    }
    return own;
}

TEST(PrimitiveTest, EveryKindIsCreatedWithItsValuesAndRoundTripsThroughBothJsonForms) {
    std::set<int> covered;
    for (const auto& c : Kinds()) {
        SCOPED_TRACE("type " + std::to_string(c.code));
        covered.insert(c.code);
        const auto created = PrimitiveFactory::CreateParameterFromType(c.code);
        ASSERT_TRUE(created);
        const Primitive& primitive = *created;
        EXPECT_EQ(typeid(primitive), c.kind);
        created->SetName("mark");
        created->SetTarget(2);
        created->SetTargetRunTimeGuid("result-1");
        created->SetPin(true);

        Json::Value written;
        ASSERT_TRUE(created->ConvertToJsonValue(written));
        EXPECT_EQ(written["type"], c.code);
        EXPECT_EQ(written["target"], 2);
        EXPECT_EQ(written["name"], "mark");
        EXPECT_EQ(written["run_time_guid"], created->GetRunTimeGuid());
        EXPECT_EQ(written["target_run_time_guid"], "result-1");
        EXPECT_EQ(written["pin"], true);
        EXPECT_TRUE(SameJson(OwnKeys(written), Parse(c.created))) << written.toStyledString();

        // The text form holds the same record.
        std::string text;
        JsonTextSink sink(text);
        ASSERT_TRUE(created->WriteJsonText(sink));
        EXPECT_TRUE(SameJson(Parse(text), written)) << text;

        // Read back through the factory: the same kind; the same record for
        // the kinds the sensor reads, a fresh one of the kind for the others.
        const auto read = PrimitiveFactory::CreateParameterFromJson(written);
        ASSERT_TRUE(read);
        const Primitive& readPrimitive = *read;
        EXPECT_EQ(typeid(readPrimitive), c.kind);
        Json::Value rewritten;
        ASSERT_TRUE(read->ConvertToJsonValue(rewritten));
        if (ReadBack(c.code)) {
            EXPECT_EQ(rewritten, written);
        } else {
            EXPECT_TRUE(SameJson(OwnKeys(rewritten), Parse(c.created))) << rewritten.toStyledString();
            EXPECT_EQ(rewritten["name"], "");
            EXPECT_EQ(rewritten["target"], 0);
            EXPECT_EQ(rewritten["pin"], false);
            EXPECT_NE(rewritten["run_time_guid"], written["run_time_guid"]);
        }
    }
    EXPECT_EQ(covered.count(22), 0U);
    EXPECT_EQ(covered.size(), 31U) << "every code from 1 to 32 but 22";
}

TEST(PrimitiveTest, CodesWithoutClassMakeNothing) {
    for (const int code : {0, 22, 33, 255}) {
        EXPECT_FALSE(PrimitiveFactory::CreateParameterFromType(static_cast<Primitive::PrimitiveType>(code)))
            << code;
    }
    // 257 is no code (not a line by wrapping round); an absent "type" reads 0.
    for (const char* text : {R"({"type":257})", R"({"type":-255})", R"({"type":22})", R"({"type":0})",
                             R"({"type":33})", R"({})"}) {
        EXPECT_FALSE(PrimitiveFactory::CreateParameterFromJson(Parse(text))) << text;
    }
    // The keys are converted by the JSON library: a number is a name, a
    // real code is cut to its integer, and a value it cannot convert throws.
    const auto named = PrimitiveFactory::CreateParameterFromJson(Parse(R"({"type":1.5,"name":7})"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetType(), Primitive::Line);
    EXPECT_EQ(named->GetName(), "7");
    for (const char* text : {R"({"type":"1"})", R"([1])", R"({"type":1,"pin":"yes"})"}) {
        EXPECT_THROW(PrimitiveFactory::CreateParameterFromJson(Parse(text)), Json::Exception) << text;
    }
}

TEST(PrimitiveTest, ReadableKindsTakeBackChangedValues) {
    const auto line = std::make_shared<LinePrimitive>("g1");
    line->start_point = {-1.5, 2.25};
    line->end_point = {3.0, -4.0};
    line->color = {0.5F, 0.25F, 0.125F, 1.0F};
    line->line_width = 3;
    const auto fixed = std::make_shared<FixedPixLengthLinePrimitive>("g2");
    fixed->direction = {0.0, -1.0};
    fixed->pix_length = 0.1F;
    fixed->line_width = 2;
    const auto dashed = std::make_shared<LineDashedPrimitive>("g3");
    dashed->start_point = {7.0, 8.0};
    dashed->end_point = {9.0, 10.5};
    dashed->line_density = 2.5F;
    const auto rectangle = std::make_shared<RectanglePrimitive>("g4");
    rectangle->end_point = {5.0, 6.0};
    rectangle->filled = true;
    for (const std::shared_ptr<Primitive>& primitive :
         std::vector<std::shared_ptr<Primitive>>{line, fixed, dashed, rectangle}) {
        Json::Value written;
        ASSERT_TRUE(primitive->ConvertToJsonValue(written));
        const auto read = PrimitiveFactory::CreateParameterFromJson(written);
        ASSERT_TRUE(read);
        Json::Value rewritten;
        read->ConvertToJsonValue(rewritten);
        EXPECT_EQ(rewritten, written) << written.toStyledString();
    }
    // A float is written as the double nearest to it.
    Json::Value written;
    fixed->ConvertToJsonValue(written);
    EXPECT_EQ(written["pix_length"].asDouble(), static_cast<double>(0.1F));
    EXPECT_NE(written["pix_length"].asDouble(), 0.1);

    // The arrow keys are not read: a line with arrows reads back without.
    line->start_arrow_visible = true;
    line->end_arrow_visible = true;
    line->arrow_pix_size = 12.0;
    Json::Value arrows;
    line->ConvertToJsonValue(arrows);
    const auto read =
        std::dynamic_pointer_cast<LinePrimitive>(PrimitiveFactory::CreateParameterFromJson(arrows));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->end_point, (Point2d{3.0, -4.0}));
    EXPECT_EQ(read->line_width, 3);
    EXPECT_FALSE(read->start_arrow_visible);
    EXPECT_FALSE(read->end_arrow_visible);
    EXPECT_EQ(read->arrow_pix_size, 8.0);

    // Reading a dashed line back gives the points that were written.
    Json::Value dashedRecord;
    dashed->ConvertToJsonValue(dashedRecord);
    LineDashedPrimitive dashedRead("g5");
    ASSERT_TRUE(dashedRead.ConvertFromJsonValue(dashedRecord));
    EXPECT_EQ(dashedRead.start_point, (Point2d{7.0, 8.0}));
    EXPECT_EQ(dashedRead.end_point, (Point2d{9.0, 10.5}));
    EXPECT_EQ(dashedRead.GetRunTimeGuid(), "g3");
}

TEST(PrimitiveTest, AWrongArrayStopsTheReadBeforeTheScalars) {
    struct Case {
        const char* json;
        bool read;
        int lineWidth;
    };
    const Case cases[] = {
        // A colour of three numbers: false, "line_width" left unread.
        {R"({"type":1,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0],"line_width":5})", false, 1},
        {R"({"type":3,"start_point":[1,2],"direction":[3,4],"color":[1,0,0],"line_width":5})", false, 1},
        {R"({"type":4,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0],"line_width":5})", false, 1},
        {R"({"type":5,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0],"line_width":5})", false, 1},
        {R"({"type":1,"start_point":[1,2],"end_point":{"x":3},"color":[1,0,0,1],"line_width":5})", false, 1},
        {R"({"type":1,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1],"line_width":5})", true, 5},
        // An absent scalar reads as the library converts null.
        {R"({"type":4,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1]})", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json::Value value = Parse(c.json);
        const auto created = PrimitiveFactory::CreateParameterFromType(value["type"].asInt());
        EXPECT_EQ(created->ConvertFromJsonValue(value), c.read);
        Json::Value written;
        created->ConvertToJsonValue(written);
        EXPECT_EQ(written["line_width"], c.lineWidth);
        // The base keys and the arrays read before the wrong one stay.
        EXPECT_TRUE(SameJson(written["start_point"], Parse("[1,2]")));
    }
    // A value the library cannot convert throws its error.
    for (const char* text :
         {R"({"type":1,"start_point":[1,"2"],"end_point":[3,4],"color":[1,0,0,1],"line_width":5})",
          R"({"type":1,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1],"line_width":"5"})",
          R"({"type":5,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1],"filled":"yes"})"}) {
        const Json::Value value = Parse(text);
        const auto created = PrimitiveFactory::CreateParameterFromType(value["type"].asInt());
        EXPECT_THROW(created->ConvertFromJsonValue(value), Json::Exception) << text;
    }
    // A number for the flag is converted.
    RectanglePrimitive rectangle("g");
    EXPECT_TRUE(rectangle.ConvertFromJsonValue(
        Parse(R"({"type":5,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1],"filled":1})")));
    EXPECT_TRUE(rectangle.filled);
}

// A record of changed values: the four profile kinds take their keys
// (not the line's arrows); every other kind reports false and keeps what
// it was made with, base keys included.
TEST(PrimitiveTest, OnlyTheFourProfileKindsReadTheirKeysBack) {
    for (const auto& c : Kinds()) {
        SCOPED_TRACE("type " + std::to_string(c.code));
        Json::Value record = testing::ChangedRecord(c.code, Parse(c.created));
        record["type"] = c.code;
        record["target"] = 3;
        record["name"] = "read";
        record["run_time_guid"] = "guid-read";
        record["target_run_time_guid"] = "tool-7";
        record["pin"] = true;

        const auto direct = PrimitiveFactory::CreateParameterFromType(c.code);
        const std::string made = direct->GetRunTimeGuid();
        EXPECT_EQ(direct->ConvertFromJsonValue(record), ReadBack(c.code));

        const auto read = PrimitiveFactory::CreateParameterFromJson(record);
        ASSERT_TRUE(read) << "returned whatever its reader reported";
        const Primitive& kind = *read;
        EXPECT_EQ(typeid(kind), c.kind);
        Json::Value rewritten;
        ASSERT_TRUE(read->ConvertToJsonValue(rewritten));
        if (!ReadBack(c.code)) {
            EXPECT_EQ(direct->GetRunTimeGuid(), made);
            EXPECT_EQ(read->GetRunTimeGuid().size(), 36U);
            EXPECT_EQ(read->GetName(), "");
            EXPECT_EQ(read->GetTarget(), 0);
            EXPECT_FALSE(read->IsPin());
            EXPECT_TRUE(SameJson(OwnKeys(rewritten), Parse(c.created))) << rewritten.toStyledString();
            continue;
        }
        Json::Value expected = record;
        if (c.code == Primitive::Line) {
            expected["start_arrow_visible"] = false;
            expected["end_arrow_visible"] = false;
            expected["arrow_pix_size"] = 8;
        }
        EXPECT_EQ(read->GetRunTimeGuid(), "guid-read");
        EXPECT_EQ(read->GetTargetRunTimeGuid(), "tool-7");
        EXPECT_EQ(read->GetName(), "read");
        EXPECT_EQ(read->GetTarget(), 3);
        EXPECT_TRUE(read->IsPin());
        EXPECT_TRUE(SameJson(rewritten, expected)) << rewritten.toStyledString() << expected.toStyledString();
    }
}

TEST(PrimitiveTest, ACircleIsNotReadBack) {
    CirclePrimitive circle("g");
    EXPECT_FALSE(circle.ConvertFromJsonValue(
        Parse(R"({"type":10,"center":[1,2],"color":[1,0,0,1],"radius":3,"num_segments":8,"name":"c"})")));
    EXPECT_EQ(circle.radius, 1.0);
    EXPECT_EQ(circle.num_segments, 36);
    EXPECT_EQ(circle.GetName(), "");
}

TEST(PrimitiveTest, TheMarkerIsKnownByBothItsNames) {
    const auto marker = PrimitiveFactory::CreateParameterFromJson(
        Parse(R"({"type":12,"position":[3,4],"outline_color":[1,1,1,1],"marker_size":7,"fill_alpha":0.5})"));
    const auto read = std::dynamic_pointer_cast<CircleMarkerPrimitive>(marker);
    ASSERT_TRUE(read);
    // Not read back: the values it was made with.
    EXPECT_EQ(read->marker_size, 6);
    EXPECT_EQ(read->position, (Point2d{0.0, 0.0}));
}

TEST(PrimitiveBatchTest, AddsByCodeAndRefusesCodesWithoutClass) {
    PrimitiveBatch batch("tool-1");
    EXPECT_FALSE(batch.AddPrimitiveInternal(22, 0));
    EXPECT_TRUE(batch.GetPrimitives().empty());
    const auto first = batch.AddPrimitive<LinePrimitive>(Primitive::Line, 2);
    const auto second = batch.AddPrimitive<LinePrimitive>(Primitive::Line, 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetRunTimeGuid().size(), 36U);
    EXPECT_NE(first->GetRunTimeGuid(), second->GetRunTimeGuid());
    EXPECT_EQ(first->GetTarget(), 2);
    // Asked as another kind: empty, but the primitive stays in the batch.
    EXPECT_FALSE(batch.AddPrimitive<CirclePrimitive>(Primitive::Line, 0));
    EXPECT_EQ(batch.GetPrimitives().size(), 3U);
}

TEST(PrimitiveBatchTest, EmptyBatchWritesNoListAndReportsFalse) {
    PrimitiveBatch batch("tool-1");
    Json::Value written;
    EXPECT_FALSE(batch.ConvertToJsonValue(written));
    EXPECT_EQ(written, Parse(R"({"tool_run_time_guid":"tool-1","version":"0.0.0"})"));
    std::string text;
    EXPECT_FALSE(batch.WriteJsonText(text));
    EXPECT_TRUE(SameJson(Parse(text), written)) << text;
}

TEST(PrimitiveBatchTest, TextFormMatchesValueFormAndReusesItsBuffer) {
    PrimitiveBatch batch("tool-1");
    auto points = batch.AddPrimitive<PointsPrimitive>(Primitive::Points, 0);
    for (int i = 0; i < 100; ++i) {
        points->x_points.push_back(i * 0.02);
        points->z_points.push_back(1.0 / (i + 1));
    }
    auto text = batch.AddPrimitive<TextPrimitive>(Primitive::Text, 0);
    text->text = "quote \" back\\slash \n tab\t";
    auto polygon = batch.AddPrimitive<Points3DPrimitive>(Primitive::Points3D, 0);
    polygon->points = {{1.0F, 2.0F, 3.0F}, {0.1F, -0.2F, 1e-7F}};
    batch.AddPrimitive<XAxisPrimitive>(Primitive::XAxis, 0)->axis_value =
        std::numeric_limits<double>::quiet_NaN();

    Json::Value written;
    ASSERT_TRUE(batch.ConvertToJsonValue(written));
    std::string buffer;
    ASSERT_TRUE(batch.WriteJsonText(buffer));
    EXPECT_TRUE(SameJson(Parse(buffer), written)) << buffer;

    // A second frame of the same size writes into the same storage.
    const char* storage = buffer.data();
    const std::size_t capacity = buffer.capacity();
    ASSERT_TRUE(batch.WriteJsonText(buffer));
    EXPECT_EQ(buffer.data(), storage);
    EXPECT_EQ(buffer.capacity(), capacity);
}

TEST(PrimitiveBatchTest, ReadsEveryElementItHasAKindFor) {
    PrimitiveBatch source("tool-1");
    source.AddPrimitive<LineDashedPrimitive>(Primitive::LineDashed, 0)->start_point = {4.0, 5.0};
    source.AddPrimitive<CirclePrimitive>(Primitive::Circle, 2)->radius = 3.0;
    Json::Value written;
    ASSERT_TRUE(source.ConvertToJsonValue(written));
    written["primitives"].append(Parse(R"({"type":22})"));

    PrimitiveBatch read("other");
    ASSERT_TRUE(read.ConvertFromJsonValue(written));
    EXPECT_EQ(read.GetToolRunTimeGuid(), "tool-1");
    ASSERT_EQ(read.GetPrimitives().size(), 2U) << "the element of type 22 is skipped";
    const auto dashed = std::dynamic_pointer_cast<LineDashedPrimitive>(read.GetPrimitives()[0]);
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->start_point, (Point2d{4.0, 5.0}));
    // Appended whatever its reader reported: a circle as it is made.
    const auto circle = std::dynamic_pointer_cast<CirclePrimitive>(read.GetPrimitives()[1]);
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->radius, 1.0);

    struct Case {
        const char* text;
        std::size_t count;
    };
    const Case cases[] = {
        {R"({"version":1})", 0},
        {R"({"primitives":[{"type":1,"run_time_guid":5}]})", 1},
        {R"({"primitives":[{"type":4,"start_point":[0,0],"end_point":[1,1],"color":[1,1,1,1]},)"
         R"({"type":1,"start_point":[1,2],"end_point":[3,4]}]})",
         2},
        {R"({"primitives":[{"type":10,"center":[0,0],"color":[1,1,1,1],"dashed":"no"}]})", 1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(read.ConvertFromJsonValue(Parse(c.text))) << c.text;
        EXPECT_EQ(read.GetPrimitives().size(), c.count) << c.text;
    }
    ASSERT_TRUE(read.ConvertFromJsonValue(Parse(R"({"version":1})")));
    EXPECT_EQ(read.GetVersion(), "1") << "converted by the JSON library";
    // What the library cannot convert throws its error.
    for (const char* text : {R"({"primitives":[{"type":"1"}]})", R"({"primitives":{"type":1}})", R"("batch")",
                             R"({"tool_run_time_guid":[1]})"}) {
        EXPECT_THROW(read.ConvertFromJsonValue(Parse(text)), Json::Exception) << text;
    }
}

// Codes without a kind, a newer sensor's say, are skipped; the others keep
// their order, and a second read replaces the first.
TEST(PrimitiveBatchTest, SkipsCodesWithoutKindAndReadsInOrderOnce) {
    const Json::Value batch =
        Parse(R"({"version":"9.9.9","tool_run_time_guid":"tool-9","primitives":[)"
              R"({"type":33},{"type":257,"start_point":"x"},{"type":31,"z_angle_value":45},{"type":22},)"
              R"({"type":13,"position":[1,2,3],"color":[1,1,1,1],"show_cross_line":false}]})");
    PrimitiveBatch read("other");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(read.ConvertFromJsonValue(batch));
        ASSERT_EQ(read.GetPrimitives().size(), 2U);
        EXPECT_EQ(read.GetPrimitives()[0]->GetType(), Primitive::FixedAngleIndicator);
        EXPECT_EQ(read.GetPrimitives()[1]->GetType(), Primitive::PointMarker3D);
    }
    EXPECT_EQ(read.GetVersion(), "9.9.9");
    // The 3-D kinds are not read back: the marker keeps its cross line.
    const auto marker = std::dynamic_pointer_cast<PointMarker3DPrimitive>(read.GetPrimitives()[1]);
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->show_cross_line);
    ASSERT_TRUE(read.ConvertFromJsonValue(Parse(R"({"primitives":[]})")));
    EXPECT_TRUE(read.GetPrimitives().empty());
}

}  // namespace
}  // namespace Quorvane::primitive
