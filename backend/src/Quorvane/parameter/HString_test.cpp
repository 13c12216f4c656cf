#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/parameter/StringTable.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Quorvane::localization::HString;
using Quorvane::localization::Language;
using Quorvane::localization::StringTable;
using Quorvane::localization::StringTableManager;
using Quorvane::testing::LocalizationScope;

constexpr Language kDefault = StringTable::DEFAULT_LANGUAGE;

TEST(HString, UnknownIdentifierBecomesItsOwnDefaultText) {
    LocalizationScope scope;
    HString radius("Radius at {0}");
    auto data = StringTableManager::Instance().GetTable(0)->GetStringData("Radius at {0}", kDefault, false);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetString(), "Radius at ");
    EXPECT_EQ(radius.GetValue(), "Radius at ");

    radius.SetParameter(0, "2");
    EXPECT_EQ(radius.GetValue(), "Radius at 2");
    radius.SetParameter(1, "ignored");
    EXPECT_EQ(radius.GetValue(), "Radius at 2");

    HString copy(radius);
    EXPECT_EQ(copy.GetValue(), "Radius at 2");
    copy.SetParameter(0, "3");
    EXPECT_EQ(copy.GetValue(), "Radius at 3");
    EXPECT_EQ(radius.GetValue(), "Radius at 2");
}

TEST(HString, ResolvesActiveLanguageThenDefault) {
    LocalizationScope scope;
    auto table = StringTableManager::Instance().GetTable(0);
    table->SetString("Width", Language{7}, "Breite");
    table->SetString("Width", kDefault, "Width");
    table->SetString("Height", kDefault, "Height");
    StringTableManager::Instance().SetActiveLanguage(Language{7});

    EXPECT_EQ(HString("Width").GetValue(), "Breite");
    EXPECT_EQ(HString("Height").GetValue(), "Height");
    // GetString has no fall-back: the identifier comes back.
    EXPECT_EQ(table->GetString("Height", Language{7}), "Height");
}

TEST(HString, TextChangedInPlaceReachesExistingHandles) {
    LocalizationScope scope;
    HString handle("Gap");
    HString("Gap", "Spalt", 0);
    EXPECT_EQ(handle.GetValue(), "Spalt");

    StringTableManager::Instance().GetTable(0)->RemoveString("Gap");
    EXPECT_EQ(handle.GetValue(), "Spalt");
    EXPECT_FALSE(StringTableManager::Instance().GetTable(0)->Contains("Gap"));
}

// Handles are built from several actors at once; each new identifier enters
// the shared table.
TEST(HString, ConcurrentHandlesShareOneTable) {
    LocalizationScope scope;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                HString handle("id " + std::to_string(t) + " " + std::to_string(i) + " {0}");
                handle.SetParameter(0, "x");
                handle.GetValue();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(StringTableManager::Instance().GetTable(0)->GetIdentifiers().size(), 2000u);
}

TEST(HString, NeedsTheStringTableManager) {
    EXPECT_THROW(HString("x"), std::logic_error);
}

TEST(StringTable, UnknownLanguagesNeverReachOutsideTheList) {
    auto table = StringTable::Create();
    table->SetActiveLanguage(Language{185});
    EXPECT_EQ(table->GetActiveLanguage(), kDefault);
    table->SetString("a", Language{500}, "x");
    EXPECT_FALSE(table->GetStringData("a", false));
    EXPECT_EQ(table->GetString("a", Language{500}), "a");

    Json::Value json(Json::arrayValue);
    json[0]["language"] = 185;
    json[0]["localize_data"] = Json::Value(Json::arrayValue);
    EXPECT_FALSE(table->ConvertFromJsonValue(json));
}

TEST(StringTable, JsonReadStopsAtTheFirstBrokenLanguage) {
    auto source = StringTable::Create();
    source->SetString("Length", Language{2}, "L {0}");
    source->SetString("Length", kDefault, "Length {0}");
    Json::Value json;
    ASSERT_TRUE(source->ConvertToJsonValue(json));
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[0]["language"].asInt(), 2);
    EXPECT_EQ(json[1]["language"].asInt(), 183);

    auto copy = StringTable::Create();
    ASSERT_TRUE(copy->ConvertFromJsonValue(json));
    EXPECT_EQ(copy->GetString("Length", Language{2}), "L ");
    EXPECT_EQ(copy->GetStringData("Length", kDefault, false)->GetParameterCount(), 1u);

    json[1].removeMember("localize_data");
    auto partial = StringTable::Create();
    EXPECT_FALSE(partial->ConvertFromJsonValue(json));
    EXPECT_EQ(partial->GetString("Length", Language{2}), "L ");
    EXPECT_FALSE(partial->GetStringData("Length", kDefault, false));

    // An item whose text cannot be read stays entered, empty, and ends the reading.
    Json::Value broken(Json::arrayValue);
    broken[0]["language"] = 7;
    broken[0]["localize_data"][0]["identify"] = "Width";
    broken[0]["localize_data"][0]["value"]["string"] = "W";
    broken[0]["localize_data"][1]["identify"] = "Depth";
    broken[0]["localize_data"][1]["value"]["num_parameters"] = 0;
    broken[0]["localize_data"][2]["identify"] = "Height";
    broken[0]["localize_data"][2]["value"]["string"] = "H";
    broken[0]["localize_data"][2]["value"]["num_parameters"] = 0;
    auto stopped = StringTable::Create();
    EXPECT_FALSE(stopped->ConvertFromJsonValue(broken));
    const auto width = stopped->GetStringData("Width", Language{7}, false);
    ASSERT_TRUE(width);
    EXPECT_EQ(width->GetString(), "");
    EXPECT_EQ(width->GetParameterCount(), 0u);
    EXPECT_FALSE(stopped->GetStringData("Depth", Language{7}, false));
    EXPECT_EQ(stopped->GetString("Height", Language{7}), "Height");

    Json::Value empty;
    EXPECT_TRUE(StringTable::Create()->ConvertToJsonValue(empty));
    EXPECT_TRUE(empty.isNull());
    EXPECT_FALSE(partial->ConvertFromJsonValue(Json::Value(Json::objectValue)));
}

}  // namespace
