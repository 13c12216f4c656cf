#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ParameterTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace {

using namespace Quorvane::parameter;
using Quorvane::testing::LocalizationScope;

std::shared_ptr<Int32ListOneActiveValueParameter> MakeList() {
    return ParameterFactory::CreateParameterFromTypeT<Int32ListOneActiveValueParameter>();
}

TEST(ListOneActiveValueParameter, AddActivateAndRemove) {
    auto list = MakeList();
    EXPECT_EQ(list->GetActiveItemKey(), std::make_pair(false, -1));
    EXPECT_TRUE(list->AddListValue(5, "five", ""));
    EXPECT_EQ(list->GetActiveItemKey(), std::make_pair(true, -1)) << "adding does not activate";
    EXPECT_FALSE(list->AddListValue(5, "again", ""));
    EXPECT_EQ(list->GetListCount(), 1u);
    EXPECT_EQ(std::get<2>(list->Value().second[0]), "five");

    list->RemoveAllItems();
    for (const int key : {3, 5, 8}) {
        list->AddListValue(key, std::to_string(key), "");
    }
    EXPECT_FALSE(list->ActiveListItemByKey(4));
    EXPECT_TRUE(list->ActiveListItemByKey(5));
    EXPECT_FALSE(list->ActiveListItemByKey(4));
    EXPECT_EQ(list->GetActiveItemKey().second, 5);
    EXPECT_TRUE(list->RemoveCurrentActiveItem());
    EXPECT_EQ(list->GetActiveItemKey().second, 3);
    EXPECT_FALSE(list->IsIndexExisted(5));
    EXPECT_TRUE(list->RemoveCurrentActiveItem());
    EXPECT_TRUE(list->RemoveCurrentActiveItem());
    EXPECT_EQ(list->GetActiveItemKey(), std::make_pair(false, -1));
    EXPECT_FALSE(list->RemoveCurrentActiveItem());
}

TEST(ListOneActiveValueParameter, Json) {
    LocalizationScope localization;
    auto list = MakeList();
    Json::Value empty;
    list->ConvertToJsonValue(empty);
    EXPECT_FALSE(empty.isMember("active_index"));
    EXPECT_FALSE(empty.isMember("list"));

    list->AddListValue(1, "One", "first");
    list->ActiveListItemByKey(1);
    Json::Value json;
    list->ConvertToJsonValue(json);
    EXPECT_EQ(json["list"][0]["show_name"].asString(), "One");

    // No "active_index": the items and the active key stay.
    ASSERT_TRUE(list->ConvertFromJsonValue(empty));
    EXPECT_EQ(list->GetListCount(), 1u);
    EXPECT_EQ(list->GetActiveItemKey().second, 1);

    // Duplicate keys from JSON are taken as they come.
    json["list"].append(json["list"][0]);
    ASSERT_TRUE(list->ConvertFromJsonValue(json));
    EXPECT_EQ(list->GetListCount(), 2u);

    auto strings = ParameterFactory::CreateParameterFromTypeT<StringListOneActiveValueParameter>();
    strings->AddListValue("k", "K", "");
    Json::Value stringJson;
    strings->ConvertToJsonValue(stringJson);
    stringJson["list"][0]["index"] = 4;
    EXPECT_THROW(strings->ConvertFromJsonValue(stringJson), Json::Exception);
}

}  // namespace

namespace Quorvane::parameter {
namespace {

// The show names the sensor sent are kept by index; what is written stays the own localised text.
TEST(ListOneActiveValueParameter, ReadShowNamesAreKeptByIndex) {
    LocalizationScope localization;
    Json::Value json;
    auto list = MakeList();
    list->AddListValue(1, "One", "first");
    list->ActiveListItemByKey(1);
    ASSERT_TRUE(list->ConvertToJsonValue(json));
    json["show_name"] = "Shown list";
    json["list"][0]["show_name"] = "Eins";
    json["list"].append(json["list"][0]);
    json["list"][1]["index"] = -1;
    json["list"][1]["show_name"] = "Minus";
    json["list"].append(json["list"][0]);
    json["list"][2]["index"] = 7;
    json["list"][2].removeMember("show_name");
    ASSERT_TRUE(list->ConvertFromJsonValue(json));
    const std::map<std::uint64_t, std::string> expected = {
        {1u, "Eins"}, {static_cast<std::uint64_t>(std::int64_t{-1}), "Minus"}};
    EXPECT_EQ(list->GetReadShowNames(), expected);
    EXPECT_EQ(list->GetReadShowName(), "Shown list");
    Json::Value written;
    ASSERT_TRUE(list->ConvertToJsonValue(written));
    EXPECT_EQ(written["list"][0]["show_name"].asString(), "One");
    EXPECT_NE(written["show_name"].asString(), "Shown list");

    auto strings = ParameterFactory::CreateParameterFromTypeT<StringListOneActiveValueParameter>();
    strings->AddListValue("k", "K", "");
    Json::Value stringJson;
    ASSERT_TRUE(strings->ConvertToJsonValue(stringJson));
    stringJson["list"][0]["show_name"] = "Kay";
    ASSERT_TRUE(strings->ConvertFromJsonValue(stringJson));
    EXPECT_EQ(strings->GetReadShowNames(), (std::map<std::string, std::string>{{"k", "Kay"}}));
}

}  // namespace
}  // namespace Quorvane::parameter
