/*
 * Pins down how features and block data are created, stored as JSON, read back, copied and watched
 * through value handles. A table of kinds drives the round trip: create by code, initialise,
 * write, read through the factory, write again and compare. The remaining tests take single rules,
 * such as refused records that change nothing and handles that go empty when their parameter is
 * replaced. InitFeature has to come before parameters are used, since a new feature has none.
 */
#include "Quorvane/Tools/framework/Feature.h"

#include "Quorvane/Tools/framework/BlockDataFactory.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <typeinfo>
#include <vector>

namespace Quorvane::tools {
namespace {

// Text that does not parse is recorded as a failure, and the caller goes on with a null value.
Json::Value Parse(const std::string& text) {
    const auto [parsed, value] = utility::StdStringToJson(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *value : Json::Value();
}

class FeatureTest : public ::testing::Test {
protected:
    Quorvane::testing::LocalizationScope localization_;
};

// Expected facts of one kind. The position in parameters is the index under which the feature must
// hold that parameter. The type_info reference is lasting, since such objects live until the
// program ends.
struct FeatureCase {
    Feature::FeatureType code;
    const std::type_info& kind;
    std::vector<std::pair<parameter::Parameter::ParameterValueType, const char*>> parameters;
};

// The codes have gaps: 7 and 8 belong to no kind. Adding a kind to the factory calls for a row
// here, or it goes untested. AngleFeature alone holds Float values, where the other kinds use
// Double for their numbers.
const FeatureCase kFeatureKinds[] = {
    {1, typeid(PointFeature), {{parameter::Parameter::Double, "x"}, {parameter::Parameter::Double, "z"}}},
    {2,
     typeid(LineFeature),
     {{parameter::Parameter::Boolean, "is exist k"}, {parameter::Parameter::Double, "k"},
      {parameter::Parameter::Double, "b"}}},
    {3,
     typeid(PlaneFeature),
     {{parameter::Parameter::Double, "x angle"}, {parameter::Parameter::Double, "y angle"},
      {parameter::Parameter::Double, "distance"}}},
    {4, typeid(AngleFeature), {{parameter::Parameter::Float, "x"}, {parameter::Parameter::Float, "z"}}},
    {5,
     typeid(CircleFeature),
     {{parameter::Parameter::Double, "center x"}, {parameter::Parameter::Double, "center z"},
      {parameter::Parameter::Double, "radius"}}},
    {6,
     typeid(Point3DFeature),
     {{parameter::Parameter::Double, "x"}, {parameter::Parameter::Double, "y"}, {parameter::Parameter::Double, "z"}}},
    {9,
     typeid(Circle3DFeature),
     {{parameter::Parameter::Double, "center x"}, {parameter::Parameter::Double, "center y"},
      {parameter::Parameter::Double, "center z"}, {parameter::Parameter::Double, "radius"}}},
};

TEST_F(FeatureTest, EveryKindHasItsValuesAndRoundTripsThroughJson) {
    for (const auto& c : kFeatureKinds) {
        SCOPED_TRACE("type " + std::to_string(c.code));
        const auto feature = FeatureFactory::CreateFeatureFromType(c.code);
        // A failed ASSERT leaves the whole test, so the later kinds are not tried; the trace above
        // tells which code was in hand.
        ASSERT_TRUE(feature);
        // Applied to a reference of a polymorphic class, typeid gives the type of the actual
        // object, not Feature.
        const Feature& created = *feature;
        EXPECT_EQ(typeid(created), c.kind);

        Json::Value fresh;
        ASSERT_TRUE(feature->ConvertToJsonValue(fresh));
        // The text form of a UUID is 32 hex digits and 4 hyphens, 36 characters.
        EXPECT_EQ(fresh["run_time_guid"].asString().size(), 36U);
        EXPECT_EQ(fresh["name"], "NoneNameFeature");
        EXPECT_EQ(fresh["type"].asInt(), c.code);
        EXPECT_EQ(fresh["tag"].asUInt64(), 1U);
        EXPECT_EQ(fresh["active"], false);
        // Parameters come with InitFeature; until then the member is left out altogether instead
        // of being written as an empty array.
        EXPECT_FALSE(fresh.isMember("parameters"));

        feature->SetName("Mark");
        feature->InitFeature();
        // 0x41 is 65, with bits 0 and 6 set. It differs from the default of 1, so a tag lost on
        // the way would show in the comparison below.
        feature->SetFeatureTag(0x41);
        feature->SetActive(true);
        ASSERT_EQ(feature->GetParameters().size(), c.parameters.size());
        for (std::uint32_t index = 0; index < c.parameters.size(); ++index) {
            const auto parameter = feature->GetSpecialParmeterByIndex(index);
            ASSERT_TRUE(parameter);
            EXPECT_EQ(parameter->GetType(), c.parameters[index].first);
            EXPECT_EQ(parameter->GetName(), c.parameters[index].second);
            EXPECT_EQ(parameter->GetShowNameIdentify(), c.parameters[index].second);
        }
        Json::Value written;
        ASSERT_TRUE(feature->ConvertToJsonValue(written));
        // The name given before InitFeature survives for every kind but type 4, which is written
        // as "Angle".
        EXPECT_EQ(written["name"], c.code == 4 ? "Angle" : "Mark");
        ASSERT_EQ(written["parameters"].size(), c.parameters.size());

        const auto read = FeatureFactory::CreateFeatureFromJson(written);
        ASSERT_TRUE(read);
        const Feature& readFeature = *read;
        EXPECT_EQ(typeid(readFeature), c.kind);
        Json::Value rewritten;
        ASSERT_TRUE(read->ConvertToJsonValue(rewritten));
        // The comparison takes in the guid as well: the factory gives the new feature a fresh one,
        // and reading must replace it with the one on record.
        EXPECT_EQ(rewritten, written);
    }
    // These codes lie just outside or between the kinds in the table, so a range check in place of
    // separate cases would fail here.
    for (const int code : {0, 7, 8, 10}) {
        EXPECT_FALSE(FeatureFactory::CreateFeatureFromType(static_cast<Feature::FeatureType>(code))) << code;
    }
    // Only the low 8 bits of "type" count: 257 is a point.
    Json::Value lowByte;
    // No other member is set, so this also shows that a record may hold "type" alone.
    lowByte["type"] = 257;
    const auto point = FeatureFactory::CreateFeatureFromJson(lowByte);
    ASSERT_TRUE(std::dynamic_pointer_cast<PointFeature>(point));
    EXPECT_EQ(point->GetFeatureType(), 1);
}

TEST_F(FeatureTest, JsonOfAnotherTypeOrWithWrongTypesIsRefusedWithoutThrowing) {
    const auto point = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    point->InitFeature();
    Json::Value written;
    point->ConvertToJsonValue(written);
    struct Case {
        const char* what;
        void (*change)(Json::Value&);
    };
    // Each case spoils one member of a record that is otherwise good, so the refusal can only come
    // from that member. For the first, 264 & 0xFF is 8. An index of 1 << 32 is 4294967296, one
    // more than 32 bits hold; cut to 32 bits it would become 0 and pass for a valid index.
    const Case cases[] = {
        {"type 264 is code 8, which has no kind", [](Json::Value& v) { v["type"] = 264; }},
        {"type as text", [](Json::Value& v) { v["type"] = "1"; }},
        {"name a number", [](Json::Value& v) { v["name"] = 5; }},
        {"tag negative", [](Json::Value& v) { v["tag"] = -1; }},
        {"active as text", [](Json::Value& v) { v["active"] = "true"; }},
        {"parameters an object", [](Json::Value& v) { v["parameters"] = Json::Value(Json::objectValue); }},
        {"index as text", [](Json::Value& v) { v["parameters"][0]["index"] = "0"; }},
        {"index beyond 32 bits", [](Json::Value& v) { v["parameters"][0]["index"] = Json::UInt64(1) << 32; }},
        {"parameter value of the wrong type",
         [](Json::Value& v) { v["parameters"][0]["value"]["name"] = 3; }},
    };
    for (const auto& c : cases) {
        Json::Value broken = written;
        c.change(broken);
        // The record asks for an active feature unless the case itself spoiled that member. The
        // point is inactive, so a reader that applied "active" before finding the fault would be
        // caught by the IsActive check below.
        broken["active"] = broken.isMember("active") && !broken["active"].isBool() ? broken["active"] : true;
        std::shared_ptr<Feature> created;
        ASSERT_NO_THROW(created = FeatureFactory::CreateFeatureFromJson(broken)) << c.what;
        EXPECT_FALSE(created) << c.what;
        bool read = true;
        // The same point serves every case, so it must come out of each refusal as it went in.
        ASSERT_NO_THROW(read = point->ConvertFromJsonValue(broken)) << c.what;
        EXPECT_FALSE(read) << c.what;
        EXPECT_FALSE(point->IsActive()) << c.what << ": a refused record changes nothing";
    }
}

TEST_F(FeatureTest, ReadingMergesTheTableAndReInitReplacesIt) {
    const auto line = FeatureFactory::CreateFeatureFromType(LineFeature::kFeatureType);
    line->InitFeature();
    // Holding the pointer lets the test tell the same parameter object from an equal new one.
    const auto kept = line->GetSpecialParmeterByIndex(1);
    const auto source = FeatureFactory::CreateFeatureFromType(LineFeature::kFeatureType);
    source->InitFeature();
    Json::Value written;
    source->ConvertToJsonValue(written);
    // Removes the array element, not an index: the elements left carry their own "index" members,
    // 0 and 2. The second element must therefore land at index 2, which a reader going by array
    // position would get wrong.
    written["parameters"].removeIndex(1, nullptr);  // indices 0 and 2 only
    ASSERT_TRUE(line->ConvertFromJsonValue(written));
    EXPECT_EQ(line->GetSpecialParmeterByIndex(0)->GetRunTimeGuid(),
              source->GetSpecialParmeterByIndex(0)->GetRunTimeGuid());
    // An index missing from the record leaves the parameter that was there, so reading never
    // shrinks the table.
    EXPECT_EQ(line->GetSpecialParmeterByIndex(1), kept);
    EXPECT_EQ(line->GetSpecialParmeterByIndex(2)->GetRunTimeGuid(),
              source->GetSpecialParmeterByIndex(2)->GetRunTimeGuid());

    // Taken as a copy, because InitFeature replaces the parameter that the guid belongs to.
    const std::string before = line->GetSpecialParmeterByIndex(1)->GetRunTimeGuid();
    line->InitFeature();
    EXPECT_NE(line->GetSpecialParmeterByIndex(1)->GetRunTimeGuid(), before);

    // Asking for an absent index gives an empty pointer and must not add an entry; the size stays
    // at 3.
    EXPECT_FALSE(line->GetSpecialParmeterByIndex(5));
    EXPECT_EQ(line->GetParameters().size(), 3U);
}

TEST_F(FeatureTest, ValueHandlesReadLiveValuesAndNeverDangle) {
    const auto circle = std::dynamic_pointer_cast<CircleFeature>(FeatureFactory::CreateFeatureFromType(5));
    circle->InitFeature();
    const auto radius = circle->GetRadiusValue();
    ASSERT_NE(radius.Get(), nullptr);
    // Index 2 is the circle's radius, as in the table of kinds.
    testing::RawValueOf(*circle->GetSpecialParmeterByIndex(2)) = 2.5;
    EXPECT_EQ(std::get<1>(*radius.Get()), 2.5) << "the producer's new value is seen";

    // Read again from JSON: the old parameter is gone, the handle says so.
    Json::Value written;
    circle->ConvertToJsonValue(written);
    // The record holds the same values, yet the parameters are built anew. A handle follows the
    // parameter object and not the index, so it has to be fetched again after each read.
    ASSERT_TRUE(circle->ConvertFromJsonValue(written));
    EXPECT_EQ(radius.Get(), nullptr);
    EXPECT_FALSE(radius.IsBound());
    EXPECT_EQ(std::get<1>(*circle->GetRadiusValue().Get()), 2.5) << "a fresh handle reads the read value";

    const auto line = std::dynamic_pointer_cast<LineFeature>(FeatureFactory::CreateFeatureFromType(2));
    // A handle may be requested before InitFeature; it is merely empty.
    EXPECT_EQ(line->GetIsExistK().Get(), nullptr) << "no parameters yet";
    line->InitFeature();
    ASSERT_NE(line->GetIsExistK().Get(), nullptr);
    // Compares addresses, not values: the handle must point into the parameter's own storage,
    // which is how later changes are seen without fetching it again.
    EXPECT_EQ(line->GetLineKValue().Get(), &std::get<0>(
                                               std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                                                   line->GetSpecialParmeterByIndex(1))
                                                   ->Value()));
}

TEST_F(FeatureTest, CopyGivesValuesUnderANewIdentity) {
    const auto source = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    source->SetName("Error Min Point");
    source->InitFeature();
    source->SetFeatureTag(0x3);
    testing::RawValueOf(*source->GetSpecialParmeterByIndex(0)) = 7.0;
    const auto target = FeatureFactory::CreateFeatureFromType(CircleFeature::kFeatureType);
    // The target is of another kind and has no parameters yet. It stays a circle with its own
    // guid, while name, tag and the parameter table come from the point, so it ends with two
    // parameters and not the three of an initialised circle.
    source->CopyTo(target);
    EXPECT_EQ(target->GetFeatureType(), CircleFeature::kFeatureType);
    EXPECT_NE(target->GetRunTimeGuid(), source->GetRunTimeGuid());
    EXPECT_EQ(target->GetName(), "Error Min Point");
    EXPECT_EQ(target->GetTag(), 0x3U);
    ASSERT_EQ(target->GetParameters().size(), 2U);
    // Equal values in separate objects: a later change in the source does not reach the copy.
    EXPECT_NE(target->GetSpecialParmeterByIndex(0), source->GetSpecialParmeterByIndex(0));
    EXPECT_EQ(testing::RawValueOf(*target->GetSpecialParmeterByIndex(0)), 7.0);
}

TEST_F(FeatureTest, BlockDataKindsAndJson) {
    const auto created = BlockDataFactory::CreateBlockDataFromType(PointSetBlockData3D::kBlockDataType);
    ASSERT_TRUE(std::dynamic_pointer_cast<PointSetBlockData3D>(created));
    Json::Value written;
    ASSERT_TRUE(created->ConvertToJsonValue(written));
    EXPECT_EQ(written["name"], "PointSetBlockData3D");
    EXPECT_EQ(written["type"].asInt(), 1);
    EXPECT_EQ(written["active"], false);
    // Type 1 is the one kind checked here; a code without a kind gives an empty pointer, as with
    // features.
    EXPECT_FALSE(BlockDataFactory::CreateBlockDataFromType(2));

    created->SetName("Blob 1");
    created->SetActive(true);
    created->ConvertToJsonValue(written);
    const auto read = BlockDataFactory::CreateFeatureFromJson(written);
    ASSERT_TRUE(std::dynamic_pointer_cast<PointSetBlockData3D>(read));
    Json::Value rewritten;
    read->ConvertToJsonValue(rewritten);
    // Name and active flag were changed from their defaults first, so a member the reader skipped
    // would show as a difference.
    EXPECT_EQ(rewritten, written);

    // A copy keeps its own identity and starts without points.
    const auto target = BlockDataFactory::CreateBlockDataFromType(1);
    // Kept as a copy, so the check after CopyTo compares with the guid from before it.
    const std::string targetGuid = target->GetRunTimeGuid();
    read->CopyTo(target);
    EXPECT_EQ(target->GetRunTimeGuid(), targetGuid);
    EXPECT_EQ(target->GetName(), "Blob 1");
    EXPECT_TRUE(target->IsActive());
    EXPECT_EQ(std::dynamic_pointer_cast<PointSetBlockData3D>(target)->GetPoints(), nullptr);

    // Only the low 8 bits of "type" count: 257 is a point set, stored as type 1.
    const auto lowByte = BlockDataFactory::CreateFeatureFromJson(Parse(R"({"type":257,"name":"Blob 2"})"));
    ASSERT_TRUE(std::dynamic_pointer_cast<PointSetBlockData3D>(lowByte));
    EXPECT_EQ(lowByte->GetBlockDataType(), 1);
    EXPECT_EQ(lowByte->GetName(), "Blob 2");

    // In order: 258 & 0xFF is 2, which has no kind; a flag given as text; a name given as an
    // array; and a bare number in place of an object. All four are valid JSON, so it is the
    // factory that refuses them and not the parser.
    for (const char* text :
         {R"({"type":258})", R"({"type":1,"active":"yes"})", R"({"type":1,"name":[]})", R"(7)"}) {
        std::shared_ptr<BlockData> refused;
        ASSERT_NO_THROW(refused = BlockDataFactory::CreateFeatureFromJson(Parse(text))) << text;
        EXPECT_FALSE(refused) << text;
    }
}

}  // namespace
}  // namespace Quorvane::tools
