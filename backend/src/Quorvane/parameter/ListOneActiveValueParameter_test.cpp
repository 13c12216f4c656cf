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
