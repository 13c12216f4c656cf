/*
 * Checks parameters through their JSON form and their setters: ParameterFactory builds one from a
 * type code or from JSON, ConvertToJsonValue writes it out, and ConvertFromJsonValue or CopyTo
 * fills another. Several tests compare whole JSON texts, so a field lost on the way shows up even
 * when no line names it. Refusals come in two forms, which the tests keep apart: a false or empty
 * result, and a Json::Exception.
 */
#include "Quorvane/parameter/EigenVectorValueParameter.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/parameter/StringTable.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <typeinfo>

namespace {

using namespace Quorvane::parameter;
using Quorvane::testing::LocalizationScope;
using Quorvane::utility::JsonToStdString;

Json::Value Parse(const std::string& text) {
    auto [ok, value] = Quorvane::utility::StdStringToJson(text);
    EXPECT_TRUE(ok) << text;
    return *value;
}

// Pins the number of each class, since these codes stand in stored JSON as "type". Codes 1 to 18
// are taken except 10, so a renumbered class fails here.
TEST(ParameterFactory, CreatesTheClassOfEachCode) {
    const std::pair<int, const std::type_info*> codes[] = {
        {1, &typeid(GroupParameter)},
        {2, &typeid(BooleanValueParameter)},
        {3, &typeid(Int32ValueParameter)},
        {4, &typeid(FloatValueParameter)},
        {5, &typeid(Int32Vector2ValueParameter)},
        {6, &typeid(Int32Vector3ValueParameter)},
        {7, &typeid(Int32Vector4ValueParameter)},
        {8, &typeid(FloatVector2ValueParameter)},
        {9, &typeid(FloatVector3ValueParameter)},
        {11, &typeid(Uint8ArrayValueParameter)},
        {12, &typeid(FloatArrayValueParameter)},
        {13, &typeid(StringValueParameter)},
        {14, &typeid(Int32ListOneActiveValueParameter)},
        {15, &typeid(StringListOneActiveValueParameter)},
        {16, &typeid(DoubleValueParameter)},
        {17, &typeid(UInt64ValueParameter)},
        {18, &typeid(StringScriptValueParameter)},
    };
    for (const auto& [code, type] : codes) {
        auto first = ParameterFactory::CreateParameterFromType(code);
        auto second = ParameterFactory::CreateParameterFromType(code);
        // The typeid below dereferences the pointer, so an empty result has to end the test here.
        ASSERT_TRUE(first) << code;
        // typeid on the dereferenced object gives its dynamic class; on the pointer it would name
        // only the static type.
        EXPECT_EQ(typeid(*first), *type) << code;
        EXPECT_EQ(first->GetType(), code);
        // Two parameters of the same code must still differ in their run-time guid.
        EXPECT_NE(first->GetRunTimeGuid(), second->GetRunTimeGuid());
    }
    // The gap at 10 and the values just outside the range, 0, -1 and 19, give an empty pointer
    // both by code and by JSON.
    for (const int code : {10, 0, -1, 19}) {
        EXPECT_FALSE(ParameterFactory::CreateParameterFromType(code)) << code;
        EXPECT_FALSE(
            ParameterFactory::CreateParameterFromJson(Parse(R"({"type":)" + std::to_string(code) + "}")));
    }
    // JSON without a "type" is answered with an empty pointer, not with an exception.
    EXPECT_FALSE(ParameterFactory::CreateParameterFromJson(Parse("{}")));
    EXPECT_TRUE(ParameterFactory::CreateParameterFromTypeT<FloatValueParameter>());
}

TEST(Parameter, NewParameterJson) {
    LocalizationScope localization;
    Json::Value json;
    ASSERT_TRUE(ParameterFactory::CreateParameterFromType(Parameter::Boolean)->ConvertToJsonValue(json));
    // A new parameter carries the largest unsigned 64-bit number as its id, that is, all bits set.
    EXPECT_EQ(json["id"].asUInt64(), 18446744073709551615ull);
    EXPECT_EQ(json["valid"].asInt(), 1);
    EXPECT_TRUE(json["active"].asBool());
    EXPECT_TRUE(json["qualified"].asBool());
    EXPECT_FALSE(json["pin"].asBool());
    EXPECT_FALSE(json["is_script"].asBool());
    EXPECT_EQ(json["tag"].asUInt64(), 0u);
    EXPECT_EQ(json["name"].asString(), "");
    EXPECT_EQ(json["show_name"].asString(), "");
}

// Without an identifier the shown name is the plain name; once one is set, the table's text with
// its placeholders filled takes over.
TEST(Parameter, ShowNameFollowsTheIdentifier) {
    LocalizationScope localization;
    auto parameter = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    parameter->SetName("Width");
    Json::Value json;
    parameter->ConvertToJsonValue(json);
    EXPECT_EQ(json["show_name"].asString(), "Width");

    auto table = Quorvane::localization::StringTableManager::Instance().GetTable(0);
    // The text is stored under the default language, where a lookup in another active language
    // ends when that language has no entry.
    table->SetString("width_id", Quorvane::localization::StringTable::DEFAULT_LANGUAGE, "Breite {0}");
    parameter->SetShowNameIdentify("width_id");
    // Argument 0 replaces {0}, so "Breite {0}" is shown as "Breite 1".
    parameter->SetNameIdentifyParameter(0, "1");
    parameter->ConvertToJsonValue(json);
    EXPECT_EQ(json["show_name"].asString(), "Breite 1");
    EXPECT_EQ(json["show_name_identify"].asString(), "width_id");
}

TEST(Parameter, BaseFieldsRoundTripAndCopy) {
    LocalizationScope localization;
    auto source = ParameterFactory::CreateParameterFromType(Parameter::String);
    source->SetName("n");
    // The flags and numbers set here differ from those of a new parameter (active true, pin false,
    // valid 1, tag 0), so a field that is not carried over cannot match by chance.
    source->SetActive(false);
    source->SetPin(true);
    source->SetScript(true);
    source->SetValid(0);
    source->SetQualified(false);
    source->SetTag(64);
    source->SetUnitFlag("mm");
    source->SetShowNameIdentify("id_x");
    source->SetId(12);
    Json::Value json;
    source->ConvertToJsonValue(json);
    auto read = ParameterFactory::CreateParameterFromJson(json);
    ASSERT_TRUE(read);
    Json::Value readJson;
    read->ConvertToJsonValue(readJson);
    // Comparing the full text also covers the id and the run-time guid: reading JSON restores
    // both, unlike CopyTo below.
    EXPECT_EQ(JsonToStdString(readJson), JsonToStdString(json));

    auto target = ParameterFactory::CreateParameterFromType(Parameter::String);
    const std::string targetGuid = target->GetRunTimeGuid();
    source->CopyTo(target);
    Json::Value copied;
    target->ConvertToJsonValue(copied);
    // A copy takes the content but not the identity: the target keeps its own guid and its unset
    // id, although the source has id 12.
    EXPECT_EQ(copied["run_time_guid"].asString(), targetGuid);
    EXPECT_EQ(copied["id"].asUInt64(), 18446744073709551615ull);
    // With the two identity fields levelled, the remaining text must be equal, which proves that
    // every other written field was copied.
    copied["run_time_guid"] = json["run_time_guid"];
    copied["id"] = json["id"];
    EXPECT_EQ(JsonToStdString(copied), JsonToStdString(json));
}

TEST(Parameter, AValidityCodeKeepsItsLowEightBits) {
    LocalizationScope localization;
    auto parameter = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    Json::Value json;
    parameter->ConvertToJsonValue(json);
    // The stored number is reduced modulo 256: 300 - 256 = 44 and 256 - 256 = 0, while 255 is the
    // largest that stays unchanged.
    const struct {
        Json::UInt stored;
        std::uint8_t read;
    } cases[] = {{300, 44}, {256, 0}, {255, 255}, {0, 0}};
    for (const auto& c : cases) {
        json["valid"] = c.stored;
        // A new name in each round shows that the read took in the other fields too and did not
        // stop at an oversized validity code.
        json["name"] = "read " + std::to_string(c.stored);
        EXPECT_TRUE(parameter->ConvertFromJsonValue(json)) << c.stored;
        EXPECT_EQ(parameter->GetValid(), c.read) << c.stored;
        EXPECT_EQ(parameter->GetName(), "read " + std::to_string(c.stored));
    }
}

// Covers three mismatches: a foreign type code returns false, a missing guid raises, and a copy to
// another class or to null does nothing.
TEST(Parameter, RefusesWhatDoesNotFitTheParameter) {
    LocalizationScope localization;
    auto parameter = ParameterFactory::CreateParameterFromType(Parameter::Int32);
    parameter->SetName("kept");
    Json::Value json;
    parameter->ConvertToJsonValue(json);

    // Another type code never turns an Int32 into something else.
    Json::Value other = json;
    other["type"] = Parameter::Boolean;
    EXPECT_FALSE(parameter->ConvertFromJsonValue(other));
    EXPECT_EQ(parameter->GetType(), Parameter::Int32);

    // A missing guid raises Json::Exception instead of returning false, so callers of either
    // function that read outside JSON need a catch.
    Json::Value noGuid = json;
    noGuid.removeMember("run_time_guid");
    EXPECT_THROW(parameter->ConvertFromJsonValue(noGuid), Json::Exception);
    EXPECT_THROW(ParameterFactory::CreateParameterFromJson(noGuid), Json::Exception);

    auto boolean = ParameterFactory::CreateParameterFromType(Parameter::Boolean);
    parameter->CopyTo(boolean);
    parameter->CopyTo(nullptr);
    // Had the copy gone through, the name would be "kept"; the empty name shows that the Boolean
    // was left alone.
    EXPECT_EQ(boolean->GetName(), "");
}

// The first of the pair tells whether a guid was found. A number in its place or a document that
// is no object gives false with an empty string, without raising.
TEST(Parameter, RunTimeGuidOfJson) {
    EXPECT_EQ(Parameter::GetRunTimeGuidByJsonValue(Parse(R"({"run_time_guid":"g"})")),
              std::make_pair(true, std::string("g")));
    EXPECT_EQ(Parameter::GetRunTimeGuidByJsonValue(Parse(R"({"run_time_guid":5})")),
              std::make_pair(false, std::string()));
    EXPECT_EQ(Parameter::GetRunTimeGuidByJsonValue(Parse("[]")), std::make_pair(false, std::string()));
}

}  // namespace
