#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/parameter/ParameterTree.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace {

using namespace Quorvane::parameter;
using Quorvane::testing::LocalizationScope;

std::shared_ptr<GroupParameter> MakeGroup() {
    return ParameterFactory::CreateParameterFromTypeT<GroupParameter>();
}

Json::Value ChildJson(int type) {
    Json::Value json;
    ParameterFactory::CreateParameterFromType(type)->ConvertToJsonValue(json);
    return json;
}

Json::Value Element(const Json::Value& value, Json::UInt index) {
    Json::Value element;
    element["value"] = value;
    element["index"] = index;
    return element;
}

TEST(GroupParameter, WritesChildrenInIndexOrder) {
    LocalizationScope localization;
    auto group = MakeGroup();
    Json::Value json;
    group->ConvertToJsonValue(json);
    EXPECT_FALSE(json.isMember("group"));
    EXPECT_TRUE(json["collapsed"].asBool());

    group->AddParameter(ParameterFactory::CreateParameterFromType(Parameter::Boolean), 3);
    group->AddParameter(ParameterFactory::CreateParameterFromType(Parameter::String), 1);
    group->AddParameter(nullptr, 2);
    group->ConvertToJsonValue(json);
    ASSERT_EQ(json["group"].size(), 2u);
    EXPECT_EQ(json["group"][0]["index"].asUInt(), 1u);
    EXPECT_EQ(json["group"][1]["index"].asUInt(), 3u);

    // The JSON of a group without children leaves a group's children in place.
    Json::Value childless;
    MakeGroup()->ConvertToJsonValue(childless);
    const auto first = group->GetParameter(1);
    EXPECT_TRUE(group->ConvertFromJsonValue(childless));
    EXPECT_EQ(group->GetParameter(1), first);
    EXPECT_TRUE(group->IsParameterIndexExisted(3));
}

TEST(GroupParameter, ReadStopsAtABrokenElementButReadsTheFlags) {
    LocalizationScope localization;
    struct Case {
        const char* name;
        Json::Value second;
    };
    Json::Value noIndex;
    noIndex["value"] = ChildJson(Parameter::Int32);
    Json::Value unknownType = Element(ChildJson(Parameter::Int32), 9);
    unknownType["value"]["type"] = 10;
    const Case cases[] = {{"no index", noIndex}, {"type without a class", unknownType}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto group = MakeGroup();
        auto kept = ParameterFactory::CreateParameterFromType(Parameter::Boolean);
        group->AddParameter(kept, 7);
        Json::Value json;
        group->ConvertToJsonValue(json);
        json["group"] = Json::Value(Json::arrayValue);
        json["group"].append(Element(ChildJson(Parameter::Int32), 0));
        json["group"].append(c.second);
        json["checkable"] = true;
        json.removeMember("collapsed");
        EXPECT_FALSE(group->ConvertFromJsonValue(json));
        EXPECT_TRUE(group->IsParameterIndexExisted(0));
        EXPECT_EQ(group->GetParameter(7), kept) << "children the JSON does not name stay";
        EXPECT_TRUE(group->IsCheckable());
        EXPECT_FALSE(group->IsCollapsed());
    }
}

// Outside JSON cannot change the class of a child the group already holds.
TEST(GroupParameter, RefusesAnotherTypeForAnExistingChild) {
    LocalizationScope localization;
    auto group = MakeGroup();
    auto child = ParameterFactory::CreateParameterFromTypeT<Int32ValueParameter>();
    group->AddParameter(child, 0);
    Json::Value json;
    group->ConvertToJsonValue(json);
    json["group"][0]["value"] = ChildJson(Parameter::String);
    EXPECT_FALSE(group->ConvertFromJsonValue(json));
    EXPECT_EQ(group->GetParameter(0), child);

    // The same type replaces the child by one read from the JSON.
    json["group"][0]["value"] = ChildJson(Parameter::Int32);
    json["group"][0]["value"]["value"] = 42;
    EXPECT_TRUE(group->ConvertFromJsonValue(json));
    auto replaced = std::dynamic_pointer_cast<Int32ValueParameter>(group->GetParameter(0));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->GetInt32Value(), 42);

    // An index is an integer taken as unsigned: -1 stores the child under 4294967295.
    json["group"][0]["index"] = -1;
    EXPECT_TRUE(group->ConvertFromJsonValue(json));
    EXPECT_TRUE(group->IsParameterIndexExisted(4294967295u));
}

TEST(GroupParameter, CopyMakesNewChildren) {
    LocalizationScope localization;
    auto source = MakeGroup();
    auto child = ParameterFactory::CreateParameterFromTypeT<DoubleValueParameter>();
    child->SetName("speed");
    std::get<1>(std::get<0>(child->Value())) = 2.5;
    source->AddParameter(child, 2);
    auto target = MakeGroup();
    auto other = ParameterFactory::CreateParameterFromType(Parameter::Boolean);
    target->AddParameter(other, 5);
    source->CopyTo(target);

    auto copied = std::dynamic_pointer_cast<DoubleValueParameter>(target->GetParameter(2));
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, child);
    EXPECT_NE(copied->GetRunTimeGuid(), child->GetRunTimeGuid());
    EXPECT_EQ(copied->GetName(), "speed");
    EXPECT_EQ(std::get<1>(std::get<0>(copied->Value())), 2.5);
    EXPECT_EQ(target->GetParameter(5), other);
}

// The checked read checks a copy of the tree overlaid with the JSON; the
// copy keeps the tree's GUIDs and values where the JSON is silent, and the
// tree itself changes only once the check passes.
TEST(GroupParameter, CheckedReadChecksACopyUnderTheTreesGuids) {
    LocalizationScope localization;
    auto root = MakeGroup();
    root->SetCollapsed(false);
    auto speed = ParameterFactory::CreateParameterFromTypeT<DoubleValueParameter>();
    speed->SetName("speed");
    std::get<1>(std::get<0>(speed->Value())) = 2.5;
    root->AddParameter(speed, 1);
    auto nested = MakeGroup();
    auto flag = ParameterFactory::CreateParameterFromTypeT<BooleanValueParameter>();
    flag->SetName("flag");
    nested->AddParameter(flag, 0);
    root->AddParameter(nested, 2);

    // The JSON holds the root and its first child only, the speed changed.
    auto sent = MakeGroup();
    sent->SetCollapsed(false);
    auto sentSpeed = ParameterFactory::CreateParameterFromTypeT<DoubleValueParameter>();
    speed->CopyTo(sentSpeed);
    std::get<1>(std::get<0>(sentSpeed->Value())) = 4.0;
    sent->AddParameter(sentSpeed, 1);
    Json::Value json;
    ASSERT_TRUE(sent->ConvertToJsonValue(json));
    json["run_time_guid"] = root->GetRunTimeGuid();

    for (const bool pass : {false, true}) {
        SCOPED_TRACE(pass ? "check passes" : "check refuses");
        std::string reason;
        const bool read = tree::ReadTreeChecked(
            *root, json,
            [&](const Parameter& candidate, std::string& why) {
                const auto& group = dynamic_cast<const GroupParameter&>(candidate);
                EXPECT_NE(&group, root.get());
                EXPECT_FALSE(group.IsCollapsed());
                const auto readSpeed = std::dynamic_pointer_cast<DoubleValueParameter>(group.GetParameter(1));
                EXPECT_TRUE(readSpeed && std::get<1>(std::get<0>(readSpeed->Value())) == 4.0);
                const auto copied = std::dynamic_pointer_cast<GroupParameter>(group.GetParameter(2));
                EXPECT_TRUE(copied && copied != nested);
                if (copied) {
                    EXPECT_EQ(copied->GetRunTimeGuid(), nested->GetRunTimeGuid());
                    const auto copiedFlag = copied->GetParameter(0);
                    EXPECT_TRUE(copiedFlag && copiedFlag != flag);
                    EXPECT_EQ(copiedFlag ? copiedFlag->GetRunTimeGuid() : std::string(),
                              flag->GetRunTimeGuid());
                    EXPECT_EQ(copiedFlag ? copiedFlag->GetName() : std::string(), "flag");
                }
                // The tree is untouched while its copy is checked.
                EXPECT_EQ(std::get<1>(std::get<0>(speed->Value())), 2.5);
                why = "refused by the test";
                return pass;
            },
            reason);
        EXPECT_EQ(read, pass) << reason;
    }
    const auto readSpeed = std::dynamic_pointer_cast<DoubleValueParameter>(root->GetParameter(1));
    ASSERT_TRUE(readSpeed);
    EXPECT_EQ(std::get<1>(std::get<0>(readSpeed->Value())), 4.0);
    EXPECT_EQ(root->GetParameter(2), nested);
    EXPECT_EQ(nested->GetParameter(0), flag);
}

}  // namespace
