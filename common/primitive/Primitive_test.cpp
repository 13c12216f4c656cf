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
                                  Num(0.145F) + "," + Num(0.686F) +
                                  R"(,0,1],"text_color":[1,1,1,1],)";
    return {
        {1, typeid(LinePrimitive),
         R"({"start_point":[0,0],"end_point":[1,1],"color":)" + kYellow +
             R"(,"start_arrow_visible":false,"end_arrow_visible":false,"line_width":1,"arrow_pix_size":8})"},
        {2, typeid(Line3DPrimitive),
         R"({"start_point":[0,0,0],"end_point":[1,1,1],"color":)" + kYellow +
             R"(,"start_arrow_visible":false,"end_arrow_visible":false,"line_width":1,"arrow_pix_size":8,)"
             R"("show_distance":false,"arrow_type":0})"},
        {3, typeid(FixedPixLengthLinePrimitive),
         R"({"start_point":[0,0],"direction":[1,1],"color":)" + kYellow + R"(,"line_width":1,"pix_length":10})"},
        {4, typeid(LineDashedPrimitive),
         R"({"start_point":[0,0],"end_point":[1,1],"color":)" + kYellow + R"(,"line_width":1,"line_density":1})"},
        {5, typeid(RectanglePrimitive),
         R"({"start_point":[0,0],"end_point":[1,1],"color":)" + kYellow + R"(,"line_width":1,"filled":false})"},
        {6, typeid(Polygon3DPrimitive),
         R"({"line_color":)" + kYellow +
             R"(,"line_width":1,"points":null,"is_filled":false,"filled_color":[1,0,0,1]})"},
        {7, typeid(Cube3DPrimitive),
         R"({"base_point":[0,0,0],"cube_size":[1,1,1],"z_angle":0,"color":[1,0,0,1],"line_width":1,)"
         R"("is_filled":false})"},
        {8, typeid(TextPrimitive), R"({"start_point":[0,0],"color":)" + kYellow + R"(,"text":""})"},
        {9, typeid(Text3DPrimitive), R"({"position":[0,0,0],"color":)" + kYellow + R"(,"font_size":5,"text":""})"},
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
         R"({"center":[0,0,0],"color":)" + kYellow + R"(,"radius":1,"expand_radius":true,"wire_frame_show":false})"},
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
         R"({"x_axis_value":0,"line_width":1,"is_anchoring_value":false,"visiable":true,"color":)" + kAnchor + "}"},
        {21, typeid(XAxis3DPrimitive),
         R"({"color":)" + kAnchor + R"(,"x_value":0,"visiable":false,"line_width":1})"},
        {23, typeid(YAxis3DPrimitive),
         R"({"color":)" + kAnchor + R"(,"y_value":0,"visiable":false,"line_width":1})"},
        {24, typeid(ZAxisPrimitive),
         R"({"z_axis_value":0,"line_width":1,"is_anchoring_value":false,"visiable":true,"color":)" + kAnchor + "}"},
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
         R"({"radius_a":4,"radius_b":1,"rotate_x_angle":30,"line_width":1,"center":[0,0],"color":)" + kYellow +
             "}"},
    };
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

        // Read back through the factory: the same kind, the same record.
        const auto read = PrimitiveFactory::CreateParameterFromJson(written);
        ASSERT_TRUE(read);
        const Primitive& readPrimitive = *read;
        EXPECT_EQ(typeid(readPrimitive), c.kind);
        Json::Value rewritten;
        ASSERT_TRUE(read->ConvertToJsonValue(rewritten));
        EXPECT_EQ(rewritten, written);
    }
    EXPECT_EQ(covered.count(22), 0U);
    EXPECT_EQ(covered.size(), 31U) << "every code from 1 to 32 but 22";
}

TEST(PrimitiveTest, CodesWithoutClassMakeNothing) {
    for (const int code : {0, 22, 33, 255}) {
        EXPECT_FALSE(PrimitiveFactory::CreateParameterFromType(static_cast<Primitive::PrimitiveType>(code))) << code;
    }
    // "type" is compared whole: 257 is no LinePrimitive.
    for (const char* text : {R"({"type":257})", R"({"type":-255})", R"({"type":"1"})", R"({"type":1.5})",
                             R"({"type":22})", R"([1])", R"({"type":1,"name":7})", R"({"type":1,"pin":"yes"})",
                             R"({"type":1,"target":256})"}) {
        EXPECT_FALSE(PrimitiveFactory::CreateParameterFromJson(Parse(text))) << text;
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
}

TEST(PrimitiveTest, ReadersRefuseWrongArraysAndTypesWithoutThrowing) {
    struct Case {
        const char* json;
        bool read;
    };
    const Case cases[] = {
        {R"({"type":1,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0],"line_width":5})", false},
        {R"({"type":3,"start_point":[1,2],"direction":[3,4],"color":[1,0,0],"line_width":5})", false},
        {R"({"type":4,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0],"line_width":5})", false},
        {R"({"type":5,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0],"line_width":5})", false},
        {R"({"type":1,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1],"line_width":"5"})", false},
        {R"({"type":1,"start_point":[1,"2"],"end_point":[3,4],"color":[1,0,0,1],"line_width":5})", false},
        {R"({"type":5,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1],"line_width":5,"filled":1})", false},
        {R"({"type":1,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1],"line_width":5})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json::Value value = Parse(c.json);
        const auto created = PrimitiveFactory::CreateParameterFromType(value["type"].asInt());
        bool read = false;
        ASSERT_NO_THROW(read = created->ConvertFromJsonValue(value));
        EXPECT_EQ(read, c.read);
        Json::Value written;
        created->ConvertToJsonValue(written);
        EXPECT_EQ(written["line_width"], c.read ? 5 : 1) << "line_width is read only after good arrays";
    }
    // Reading into a primitive of another kind changes nothing.
    LinePrimitive line("g");
    EXPECT_FALSE(line.ConvertFromJsonValue(Parse(R"({"type":4,"name":"other"})")));
    EXPECT_EQ(line.GetName(), "");
}

// Every field of every kind is read: a record of changed values read into
// a fresh primitive writes back the same record, from both written forms.
TEST(PrimitiveTest, EveryKindReadsEveryFieldItWrites) {
    for (const auto& c : Kinds()) {
        SCOPED_TRACE("type " + std::to_string(c.code));
        Json::Value record = testing::ChangedRecord(c.code, Parse(c.created));
        record["type"] = c.code;
        record["target"] = 3;
        record["name"] = "read";
        record["run_time_guid"] = "guid-read";
        record["target_run_time_guid"] = "tool-7";
        record["pin"] = true;
        // The curve writes its control points in index order.
        Json::Value expected = record;
        if (c.code == Primitive::BezierCurve) {
            for (const Json::Value& element : record["positions"]) {
                expected["positions"][element["index"].asUInt()] = element;
            }
        }
        const auto read = PrimitiveFactory::CreateParameterFromJson(record);
        ASSERT_TRUE(read);
        const Primitive& kind = *read;
        EXPECT_EQ(typeid(kind), c.kind);
        EXPECT_EQ(read->GetRunTimeGuid(), "guid-read");
        EXPECT_EQ(read->GetTargetRunTimeGuid(), "tool-7");
        EXPECT_EQ(read->GetTarget(), 3);
        EXPECT_TRUE(read->IsPin());
        Json::Value rewritten;
        ASSERT_TRUE(read->ConvertToJsonValue(rewritten));
        EXPECT_TRUE(SameJson(rewritten, expected)) << rewritten.toStyledString() << expected.toStyledString();
        std::string text;
        JsonTextSink sink(text);
        ASSERT_TRUE(read->WriteJsonText(sink));
        const auto fromText = PrimitiveFactory::CreateParameterFromJson(Parse(text));
        ASSERT_TRUE(fromText) << text;
        Json::Value again;
        fromText->ConvertToJsonValue(again);
        EXPECT_TRUE(SameJson(again, expected)) << text;
    }
}

// The kind's record after reading JSON into a fresh one, or null when refused;
// a refused read leaves the kind as it was created.
Json::Value ReadOwn(const std::string& text) {
    const Json::Value value = Parse(text);
    const auto kind = PrimitiveFactory::CreateParameterFromType(value["type"].asInt());
    Json::Value before;
    kind->ConvertToJsonValue(before);
    const bool read = kind->ConvertFromJsonValue(value);
    Json::Value after;
    kind->ConvertToJsonValue(after);
    if (!read) {
        EXPECT_TRUE(SameJson(OwnKeys(after), OwnKeys(before))) << "a refused read changed the kind";
        return Json::Value();
    }
    return OwnKeys(after);
}

TEST(PrimitiveTest, AbsentOptionalKeysKeepTheirDefaultsAndWrongOnesRefuseTheKind) {
    struct Case {
        const char* name;
        const char* json;
        const char* key;     // checked key of the record read, when read
        const char* expect;  // its JSON value
    };
    const Case cases[] = {
        {"circle without segments keeps its default",
         R"({"type":10,"center":[1,2],"color":[1,0,0,1],"radius":3})", "num_segments", "36"},
        {"circle without radius keeps 1", R"({"type":10,"center":[1,2],"color":[1,0,0,1]})", "radius", "1"},
        {"circle whose centre is an object", R"({"type":10,"center":{"x":1},"color":[1,0,0,1]})", nullptr,
         nullptr},
        {"circle with a numeric dashed flag", R"({"type":10,"center":[1,2],"color":[1,0,0,1],"dashed":1})",
         nullptr, nullptr},
        {"marker size 7", R"({"type":12,"position":[0,1],"outline_color":[1,1,1,1],"marker_size":7})",
         "marker_size", "7"},
        {"marker size 7.5 is no integer",
         R"({"type":12,"position":[0,1],"outline_color":[1,1,1,1],"marker_size":7.5})", nullptr, nullptr},
        {"line without colour", R"({"type":1,"start_point":[1,2],"end_point":[3,4]})", nullptr, nullptr},
        {"line without arrows keeps them off",
         R"({"type":1,"start_point":[1,2],"end_point":[3,4],"color":[1,0,0,1]})", "end_arrow_visible",
         "false"},
        {"line 3-D arrow type 257 does not fit 8 bits",
         R"({"type":2,"start_point":[0,0,0],"end_point":[1,1,1],"color":[1,1,1,1],"arrow_type":257})",
         nullptr, nullptr},
        {"line 3-D arrow type 255",
         R"({"type":2,"start_point":[0,0,0],"end_point":[1,1,1],"color":[1,1,1,1],"arrow_type":255})",
         "arrow_type", "255"},
        {"value text without tag keeps \"Value\"",
         R"({"type":28,"float_value":2.5,"text_center_position":[1,2],"invalid_color":[1,0,0,1],)"
         R"("un_qualitifiled_color":[1,0,0,1],"qualitifiled_color":[0,0,1,1],"text_color":[1,1,1,1]})",
         "value_tag", R"("Value")"},
        {"value text whose 2-D position has three numbers",
         R"({"type":28,"float_value":2.5,"value_tag":"W","text_center_position":[1,2,3],"invalid_color":[1,0,0,1],)"
         R"("un_qualitifiled_color":[1,0,0,1],"qualitifiled_color":[0,0,1,1],"text_color":[1,1,1,1]})",
         nullptr, nullptr},
        {"x axis without visiable", R"({"type":20,"x_axis_value":5,"line_width":2,"color":[1,1,0,1]})",
         nullptr, nullptr},
        {"x axis without anchoring flag",
         R"({"type":20,"x_axis_value":5,"line_width":2,"visiable":false,"color":[1,1,0,1]})",
         "is_anchoring_value", "false"},
        {"point set whose third point has two numbers",
         R"({"type":18,"color":[1,1,1,1],"point_size":2,"show_type":1,"points":[[1,2,3],[4,5,6],[7,8]]})",
         nullptr, nullptr},
        {"point set with no points",
         R"({"type":18,"color":[1,1,1,1],"point_size":2,"show_type":1,"points":[]})", "points", "null"},
        {"points whose x and z lists differ in length",
         R"({"type":17,"x_points":[1,2,3],"z_points":[1,2],"color":[1,1,1,1]})", nullptr, nullptr},
        {"Bezier index 4", R"({"type":16,"positions":[{"index":4,"value":[1,2]}]})", nullptr, nullptr},
        {"Bezier index -1", R"({"type":16,"positions":[{"index":-1,"value":[1,2]}]})", nullptr, nullptr},
        {"Bezier element without value", R"({"type":16,"positions":[{"index":1}]})", nullptr, nullptr},
        {"Bezier sets only the points it names", R"({"type":16,"positions":[{"index":2,"value":[5,6]}]})",
         "positions",
         R"([{"index":0,"value":[0,0]},{"index":1,"value":[0,0]},{"index":2,"value":[5,6]},)"
         R"({"index":3,"value":[0,0]}])"},
        {"convex polygon corner without z reads 0", R"({"type":19,"points":[{"x":2}],"color":[1,1,1,1]})",
         "points", R"([{"x":2,"z":0}])"},
        {"convex polygon corner that is a number", R"({"type":19,"points":[3],"color":[1,1,1,1]})", nullptr,
         nullptr},
        {"NaN written as null reads back", R"({"type":10,"center":[1,2],"color":[1,0,0,1],"radius":null})",
         "radius", "null"},
        {"angle without its marker flag",
         R"({"type":30,"color":[1,1,1,1],"point0":[1,1,1],"point1":[0,0,0],"point2":[2,2,2],"show_label":true})",
         nullptr, nullptr},
        {"fixed angle indicator without its angle", R"({"type":31})", nullptr, nullptr},
        {"ellipse centre of three numbers", R"({"type":32,"center":[1,2,3],"color":[1,1,1,1]})", nullptr,
         nullptr},
        {"ellipse without its radii keeps them", R"({"type":32,"center":[1,2],"color":[1,1,1,1]})",
         "radius_a", "4"},
        {"text without its text", R"({"type":8,"start_point":[1,2],"color":[1,1,1,1]})", nullptr, nullptr},
        {"3-D text without its text reads none", R"({"type":9,"position":[1,2,3],"color":[1,1,1,1]})", "text",
         R"("")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value read;
        ASSERT_NO_THROW(read = ReadOwn(c.json));
        if (c.key == nullptr) {
            EXPECT_TRUE(read.isNull()) << read.toStyledString();
        } else {
            ASSERT_FALSE(read.isNull()) << "refused";
            EXPECT_TRUE(SameJson(read[c.key], Parse(c.expect))) << read[c.key].toStyledString();
        }
    }
}

TEST(PrimitiveTest, TheMarkerIsKnownByBothItsNames) {
    const auto marker = PrimitiveFactory::CreateParameterFromJson(
        Parse(R"({"type":12,"position":[3,4],"outline_color":[1,1,1,1],"marker_size":7,"fill_alpha":0.5})"));
    const auto read = std::dynamic_pointer_cast<CircleMarkerPrimitive>(marker);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->marker_size, 7);
    EXPECT_FLOAT_EQ(read->fill_alpha, 0.5F);
    EXPECT_EQ(read->position, (Point2d{3.0, 4.0}));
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
    batch.AddPrimitive<XAxisPrimitive>(Primitive::XAxis, 0)->axis_value = std::numeric_limits<double>::quiet_NaN();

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

TEST(PrimitiveBatchTest, ReadsBackKnownKindsAndRefusesMalformedElements) {
    PrimitiveBatch source("tool-1");
    source.AddPrimitive<LineDashedPrimitive>(Primitive::LineDashed, 0)->start_point = {4.0, 5.0};
    source.AddPrimitiveInternal(Primitive::Circle, 2);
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

    for (const char* text :
         {R"({"version":1})", R"({"primitives":{"type":1}})", R"({"primitives":[{"type":"1"}]})",
          R"({"primitives":[{"type":1,"run_time_guid":5}]})", R"("batch")",
          R"({"primitives":[{"type":4,"start_point":[0,0],"end_point":[1,1],"color":[1,1,1,1]},)"
          R"({"type":1,"start_point":[1,2],"end_point":[3,4]}]})",
          R"({"primitives":[{"type":10,"center":[0,0],"color":[1,1,1,1],"dashed":"no"}]})"}) {
        bool result = true;
        ASSERT_NO_THROW(result = read.ConvertFromJsonValue(Parse(text))) << text;
        EXPECT_FALSE(result) << text;
        EXPECT_EQ(read.GetPrimitives().size(), 2U) << "a refused batch changes nothing";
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
    const auto marker = std::dynamic_pointer_cast<PointMarker3DPrimitive>(read.GetPrimitives()[1]);
    ASSERT_TRUE(marker);
    EXPECT_FALSE(marker->show_cross_line);
    ASSERT_TRUE(read.ConvertFromJsonValue(Parse(R"({"primitives":[]})")));
    EXPECT_TRUE(read.GetPrimitives().empty());
}

}  // namespace
}  // namespace Quorvane::primitive
