#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/parameter/EigenVectorValueParameter.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <limits>

namespace {

using namespace Quorvane::parameter;
using Quorvane::testing::LocalizationScope;
using Quorvane::utility::JsonToStdString;

template <class T>
std::shared_ptr<T> Make() {
    return ParameterFactory::CreateParameterFromTypeT<T>();
}

std::string TextOf(const Parameter& parameter) {
    Json::Value json;
    EXPECT_TRUE(parameter.ConvertToJsonValue(json));
    return JsonToStdString(json);
}

Json::Value JsonOf(const Parameter& parameter) {
    Json::Value json;
    parameter.ConvertToJsonValue(json);
    return json;
}

// Gives every class a value that differs from its factory value.
struct RoundTripCase {
    int code;
    std::function<void(Parameter&)> fill;
};

std::vector<RoundTripCase> RoundTripCases() {
    return {
        {Parameter::Boolean, [](Parameter& p) { dynamic_cast<BooleanValueParameter&>(p).Value() = true; }},
        {Parameter::Int32,
         [](Parameter& p) {
             dynamic_cast<Int32ValueParameter&>(p).Value() = {-7, {true, -10, 10, true}};
         }},
        {Parameter::UInt64,
         [](Parameter& p) {
             dynamic_cast<UInt64ValueParameter&>(p).Value() = {
                 std::numeric_limits<std::uint64_t>::max(),
                 {true, 1, std::numeric_limits<std::uint64_t>::max(), false}};
         }},
        {Parameter::Float,
         [](Parameter& p) {
             auto& value = dynamic_cast<FloatValueParameter&>(p).Value();
             std::get<1>(value.first) = 0.5f;
             value.second = {true, -1.5f, 2.5f, true};
         }},
        {Parameter::Double,
         [](Parameter& p) {
             auto& value = dynamic_cast<DoubleValueParameter&>(p).Value();
             std::get<1>(std::get<0>(value)) = 0.1;
             std::get<1>(value) = {true, -1e300, 1e-300, false};
             std::get<2>(value) = {true, 3.25};
         }},
        {Parameter::String,
         [](Parameter& p) { dynamic_cast<StringValueParameter&>(p).Value() = "t\"e\nxt"; }},
        {Parameter::StringScript,
         [](Parameter& p) { dynamic_cast<StringScriptValueParameter&>(p).Value() = "return 1"; }},
        {Parameter::FloatArray,
         [](Parameter& p) {
             dynamic_cast<FloatArrayValueParameter&>(p).Value() = {1.5f, -2.f};
         }},
        {Parameter::Uint8Array,
         [](Parameter& p) {
             dynamic_cast<Uint8ArrayValueParameter&>(p).Value() = {0, 255, 7, 9};
         }},
        {Parameter::Int32Vector2,
         [](Parameter& p) {
             dynamic_cast<Int32Vector2ValueParameter&>(p).Value() = {1, -2};
         }},
        {Parameter::Int32Vector3,
         [](Parameter& p) {
             dynamic_cast<Int32Vector3ValueParameter&>(p).Value() = {1, -2, 3};
         }},
        {Parameter::Int32Vector4,
         [](Parameter& p) {
             dynamic_cast<Int32Vector4ValueParameter&>(p).Value() = {1, 2, 3, 4};
         }},
        {Parameter::FloatVector2,
         [](Parameter& p) {
             dynamic_cast<FloatVector2ValueParameter&>(p).Value() = {0.25f, -8.f};
         }},
        {Parameter::FloatVector3,
         [](Parameter& p) {
             dynamic_cast<FloatVector3ValueParameter&>(p).Value() = {0.25f, -8.f, 1e10f};
         }},
        {Parameter::Int32ListOneActive,
         [](Parameter& p) {
             auto& list = dynamic_cast<Int32ListOneActiveValueParameter&>(p);
             list.AddListValue(3, "Three", "third");
             list.AddListValue(-1, "Minus", "");
             list.ActiveListItemByKey(-1);
         }},
        {Parameter::StringListOneActive,
         [](Parameter& p) {
             auto& list = dynamic_cast<StringListOneActiveValueParameter&>(p);
             list.AddListValue("a", "A", "d");
             list.ActiveListItemByKey("a");
         }},
        {Parameter::Group,
         [](Parameter& p) {
             auto& group = dynamic_cast<GroupParameter&>(p);
             group.SetCheckable(true);
             group.SetCollapsed(false);
             auto child = Make<Int32ValueParameter>();
             child->Value() = {5, {false, 0, 0, false}};
             group.AddParameter(child, 4);
             auto nested = Make<GroupParameter>();
             nested->AddParameter(Make<StringValueParameter>(), 0);
             group.AddParameter(nested, 1);
         }},
    };
}

// object -> JSON text -> object, and CopyTo, for every class.
TEST(ValueParameters, RoundTripAndCopyEveryClass) {
    LocalizationScope localization;
    for (const auto& c : RoundTripCases()) {
        SCOPED_TRACE(c.code);
        auto source = ParameterFactory::CreateParameterFromType(c.code);
        const std::string factoryText = TextOf(*source);
        source->SetName("p");
        source->SetValid(0);
        c.fill(*source);
        const std::string text = TextOf(*source);
        EXPECT_NE(text, factoryText);

        auto [ok, json] = Quorvane::utility::StdStringToJson(text);
        ASSERT_TRUE(ok);
        auto read = ParameterFactory::CreateParameterFromJson(*json);
        ASSERT_TRUE(read);
        EXPECT_EQ(typeid(*read), typeid(*source));
        EXPECT_EQ(TextOf(*read), text);

        auto target = ParameterFactory::CreateParameterFromType(c.code);
        source->CopyTo(target);
        Json::Value copied = JsonOf(*target);
        EXPECT_EQ(copied["run_time_guid"].asString(), target->GetRunTimeGuid());
        copied["run_time_guid"] = source->GetRunTimeGuid();
        copied["id"] = (*json)["id"];
        if (c.code == Parameter::Group) {
            // The copied children are new objects with their own identifiers.
            for (auto& element : copied["group"]) {
                element["value"]["run_time_guid"] = "";
                for (auto& inner : element["value"]["group"]) {
                    inner["value"]["run_time_guid"] = "";
                }
            }
            for (auto& element : (*json)["group"]) {
                element["value"]["run_time_guid"] = "";
                for (auto& inner : element["value"]["group"]) {
                    inner["value"]["run_time_guid"] = "";
                }
            }
        }
        EXPECT_EQ(JsonToStdString(copied), JsonToStdString(*json));
    }
}

TEST(ValueParameters, PartialJsonKeepsWhatItDoesNotName) {
    LocalizationScope localization;
    auto int32 = Make<Int32ValueParameter>();
    int32->Value() = {1, {true, -5, 5, true}};
    Json::Value json = JsonOf(*int32);
    json.removeMember("range");
    json["value"] = 3;
    ASSERT_TRUE(int32->ConvertFromJsonValue(json));
    EXPECT_EQ(int32->GetInt32Value(), 3);
    EXPECT_EQ(std::get<1>(int32->Value()), (ValueRange<int>{true, -5, 5, true}));

    auto dbl = Make<DoubleValueParameter>();
    std::get<1>(dbl->Value()) = {true, -4.0, 4.0, true};
    std::get<2>(dbl->Value()) = {true, 9.0};
    json = JsonOf(*dbl);
    json.removeMember("range");
    json["value"] = 2.0;
    json["post_process"]["value"] = 1.0;
    ASSERT_TRUE(dbl->ConvertFromJsonValue(json));
    EXPECT_EQ(std::get<1>(std::get<0>(dbl->Value())), 2.0);
    EXPECT_EQ(std::get<1>(dbl->Value()), (ValueRange<double>{true, -4.0, 4.0, true}));
    EXPECT_EQ(std::get<2>(dbl->Value()), (std::tuple<bool, double>{true, 9.0}));

    // Stored JSON of the vector and byte classes may carry no "value".
    for (const int code :
         {Parameter::Int32Vector3, Parameter::FloatVector2, Parameter::FloatVector3, Parameter::Uint8Array}) {
        auto parameter = ParameterFactory::CreateParameterFromType(code);
        json = JsonOf(*parameter);
        const std::string before = TextOf(*parameter);
        json.removeMember("value");
        json["name"] = "renamed";
        EXPECT_TRUE(parameter->ConvertFromJsonValue(json)) << code;
        Json::Value after = JsonOf(*parameter);
        after["name"] = "";
        after["show_name"] = "";
        EXPECT_EQ(JsonToStdString(after), before) << code;
    }
}

TEST(ValueParameters, WrongShapesAreRefused) {
    LocalizationScope localization;
    struct Case {
        int code;
        std::string value;
    };
    const Case cases[] = {
        {Parameter::Int32Vector2, "[1,2,3]"}, {Parameter::Int32Vector2, "null"},
        {Parameter::Int32Vector4, "[1,2]"},   {Parameter::Int32Vector3, "[1,2]"},
        {Parameter::FloatVector3, "5"},       {Parameter::Uint8Array, "[1,300]"},
        {Parameter::Uint8Array, "[-1]"},      {Parameter::Uint8Array, "[1.5]"},
        {Parameter::Uint8Array, "[1e19]"},    {Parameter::Uint8Array, "[18446744073709551615]"},
    };
    for (const auto& c : cases) {
        auto parameter = ParameterFactory::CreateParameterFromType(c.code);
        const std::string before = TextOf(*parameter);
        Json::Value json = JsonOf(*parameter);
        json["value"] = *Quorvane::utility::StdStringToJson(c.value).second;
        json["name"] = "base fields are read first";
        EXPECT_FALSE(parameter->ConvertFromJsonValue(json)) << c.code << " " << c.value;
        Json::Value after = JsonOf(*parameter);
        EXPECT_EQ(after["name"].asString(), "base fields are read first");
        after["name"] = "";
        after["show_name"] = "";
        EXPECT_EQ(JsonToStdString(after), before) << c.code << " " << c.value;
    }
    // Numbers beyond the value's type raise the JSON library's error; nothing wraps.
    auto int32 = Make<Int32ValueParameter>();
    Json::Value json = JsonOf(*int32);
    json["value"] = Json::Int64(1) << 40;
    EXPECT_THROW(int32->ConvertFromJsonValue(json), Json::Exception);
    auto flt = Make<FloatValueParameter>();
    json = JsonOf(*flt);
    json["value"] = 1e300;
    EXPECT_THROW(flt->ConvertFromJsonValue(json), Json::Exception);
    auto uint64 = Make<UInt64ValueParameter>();
    json = JsonOf(*uint64);
    json["value"] = -1;
    EXPECT_THROW(uint64->ConvertFromJsonValue(json), Json::Exception);
}

TEST(ValueParameters, FloatArrayNullMeansEmpty) {
    LocalizationScope localization;
    auto array = Make<FloatArrayValueParameter>();
    EXPECT_EQ(array->Value(), (std::vector<float>{0.f, 0.f, 0.f}));
    const Json::Value zeros = JsonOf(*array)["value"];
    ASSERT_EQ(zeros.size(), 3u);
    for (const auto& zero : zeros) {
        EXPECT_EQ(zero.asFloat(), 0.f);
    }
    array->Value().clear();
    Json::Value json = JsonOf(*array);
    EXPECT_TRUE(json["value"].isNull());
    array->Value() = {1.f};
    ASSERT_TRUE(array->ConvertFromJsonValue(json));
    EXPECT_TRUE(array->Value().empty());
    // A missing "value" reads as null does.
    json.removeMember("value");
    array->Value() = {1.f};
    ASSERT_TRUE(array->ConvertFromJsonValue(json));
    EXPECT_TRUE(array->Value().empty());
    EXPECT_EQ(Make<Uint8ArrayValueParameter>()->Value(), (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST(ValueParameters, ValueCellsFollowTheParameterThatMadeThem) {
    auto source = Make<FloatValueParameter>();
    auto target = Make<FloatValueParameter>();
    source->CopyTo(target);
    *std::get<0>(target->Value().first) = 0;
    EXPECT_EQ(target->GetValid(), 0);
    EXPECT_EQ(source->GetValid(), 1);

    auto other = Make<FloatValueParameter>();
    target->SetValueAsAny(other->GetValueAsAny());
    *std::get<0>(target->Value().first) = 2;
    *std::get<2>(target->Value().first) = false;
    EXPECT_EQ(other->GetValid(), 2);
    EXPECT_FALSE(other->IsQualified());
    EXPECT_EQ(target->GetValid(), 0);
}

// A holder that outlives the parameter that made it stays valid.
TEST(ValueParameters, SharedHolderOutlivesItsParameter) {
    std::shared_ptr<Quorvane::utility::Any> holder;
    {
        auto dbl = Make<DoubleValueParameter>();
        holder = dbl->GetValueAsAny();
    }
    auto& value = holder->Get<DoubleValueParameter::ValueType>();
    *std::get<0>(std::get<0>(value)) = 0;
    *std::get<2>(std::get<0>(value)) = false;
    EXPECT_EQ(*std::get<0>(std::get<0>(value)), 0);

    auto boolean = Make<BooleanValueParameter>();
    auto int32 = Make<Int32ValueParameter>();
    EXPECT_THROW(boolean->SetValueAsAny(int32->GetValueAsAny()), std::invalid_argument);
    std::shared_ptr<Quorvane::utility::Any> empty;
    EXPECT_THROW(boolean->SetValueAsAny(empty), std::invalid_argument);
}

}  // namespace
