/*
 * Tests feature inputs end to end: tools in a test job offer features, a confluence refreshes the
 * slots, and the consumer's list, binding and callback are checked. SlotTool plays both producer
 * and consumer, so each tool also proves that its own point is not offered to itself. A choice
 * made on the list takes effect only at the next confluence, hence the repeated RunConfluence
 * calls. The last two tests use the share managers directly, without a tool.
 */
#include "Quorvane/Tools/framework/FeatureProfileTool.h"

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

using testing::RunConfluence;
using testing::TestJobScope;

// A feature tool with one input slot that takes a point (tag 1) or a line
// (tag 2) and keeps the point's x handle; it also offers a point of its own.
class SlotTool : public FeatureProfileTool {
public:
    static constexpr const char* kGuid = "42C9269F-807E-4EA4-8431-E9917B8E197D";

    SlotTool() : FeatureProfileTool(kGuid, utility::UUID::GenerateUUID(), 31) { SetName("slot tool"); }

    void InitTool() override {
        CommonProfileTool::InitTool();
        choices_ = parameter::ParameterFactory::CreateParameterFromTypeT<parameter::StringListOneActiveValueParameter>();
        GetInputParameters()[1] = choices_;
        own_ = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
        own_->InitFeature();
        own_->SetActive(true);
        GetOutputFeatures()[0] = own_;
    }
    void CacheParamers() override {
        FeatureProfileTool::CacheParamers();
        // CacheParamers can run more than once. Declaring the slot again would clear its binding,
        // so this is done only while the slot is absent.
        if (!IsFeatureReferenceExisted(0)) {
            // Add copies accepted_, so a later change to that member counts only once the slot is
            // removed and declared again. The callback may capture this because it is stored in
            // the tool's own slots.
            AddFeatureReference(0, choices_, accepted_, [this](Feature* feature) {
                ++calls_;
                bound_ = feature;
                const auto* point = dynamic_cast<PointFeature*>(feature);
                // A bound line fails the cast just as null does, and the handle is emptied so that
                // it does not keep pointing at the previous point.
                x_ = point != nullptr ? point->GetPointXValue() : DoubleValueHandle();
            });
        }
    }
    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override { return 0; }

    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& item : choices_->Value().second) {
            keys.push_back(std::get<0>(item));
        }
        return keys;
    }

    FeatureProfileTool::AcceptedKinds accepted_{{PointFeature::kFeatureType, 1}, {LineFeature::kFeatureType, 2}};
    std::shared_ptr<parameter::StringListOneActiveValueParameter> choices_;
    std::shared_ptr<Feature> own_;
    Feature* bound_ = nullptr;
    DoubleValueHandle x_;
    int calls_ = 0;
};

class FeatureProfileToolTest : public ::testing::Test {
protected:
    // Follows the order the slots need: InitTool makes the choice list, CacheParamers hands it to
    // the slot, and UpdateParams registers the observer last, when a shared_ptr already owns the
    // tool.
    std::shared_ptr<SlotTool> AddTool() {
        auto tool = std::make_shared<SlotTool>();
        tool->InitTool();
        tool->CacheParamers();
        job_.AppendTool(tool);
        tool->UpdateParams();
        return tool;
    }

    // Declared before job_, so it is constructed first and destroyed last.
    testing::ToolModulesScope modules_;
    TestJobScope job_;
};

TEST_F(FeatureProfileToolTest, SlotListsAdmittedFeaturesAndKeepsTheChoiceWhileOffered) {
    auto consumer = AddTool();
    auto producer = AddTool();
    auto line = FeatureFactory::CreateFeatureFromType(LineFeature::kFeatureType);
    line->InitFeature();
    // Tag 3 passes the slot's own test for lines, as 3 & 2 is 2. Its absence from the list is
    // therefore settled earlier, when the candidates are collected.
    line->SetFeatureTag(0x3);  // admitted by the line pair only
    line->SetActive(true);
    producer->GetOutputFeatures()[1] = line;
    // Left without SetActive(true): a new feature starts inactive.
    auto inactive = FeatureFactory::CreateFeatureFromType(PointFeature::kFeatureType);
    inactive->InitFeature();
    producer->GetOutputFeatures()[2] = inactive;

    RunConfluence(job_);
    const std::string point = producer->own_->GetRunTimeGuid();
    EXPECT_EQ(consumer->Keys(), (std::vector<std::string>{"", point}))
        << "neither its own point, nor the inactive one, nor a line whose tag leaves the filter";
    EXPECT_EQ(consumer->bound_, nullptr);
    // The callback runs at a refresh even when the slot binds nothing, and then receives null.
    EXPECT_EQ(consumer->calls_, 1);
    EXPECT_EQ(std::get<2>(consumer->choices_->Value().second[1]), FeatureProfileTool::kFeatureReferenceIdentify);
    // The shown name joins the tool's name and the feature's, here the default name of a feature
    // that was never given one.
    EXPECT_EQ(std::get<1>(consumer->choices_->Value().second[1]), "slot tool NoneNameFeature");

    // Only marks the entry in the list; the binding follows when the next refresh reads the active
    // key.
    ASSERT_TRUE(consumer->choices_->ActiveListItemByKey(point));
    RunConfluence(job_);
    EXPECT_EQ(consumer->bound_, producer->own_.get());
    EXPECT_EQ(consumer->GetBoundFeature(0), producer->own_);
    EXPECT_EQ(consumer->choices_->GetActiveItemKey().second, point);
    ASSERT_EQ(consumer->GetReferenceToolList().size(), 1U);
    EXPECT_EQ(consumer->GetReferenceToolList()[0].source_guid, point);
    EXPECT_EQ(consumer->GetReferenceToolList()[0].flag_type, Tool::kFeatureReference);
    // Written behind the consumer's back, with no confluence in between, to show that the handle
    // reads the producer's storage and not a copy.
    testing::RawValueOf(*producer->own_->GetSpecialParmeterByIndex(0)) = 4.5;
    ASSERT_NE(consumer->x_.Get(), nullptr);
    EXPECT_EQ(std::get<1>(*consumer->x_.Get()), 4.5);

    // The producer reads its feature again: the consumer's handle sees the
    // old value gone at once, the next confluence binds the same feature.
    Json::Value written;
    producer->own_->ConvertToJsonValue(written);
    // Reading its own record keeps the feature's guid but replaces its parameters. The old handle
    // therefore expires, while the remembered key still matches at the next confluence.
    producer->own_->ConvertFromJsonValue(written);
    EXPECT_EQ(consumer->x_.Get(), nullptr);
    RunConfluence(job_);
    ASSERT_NE(consumer->x_.Get(), nullptr);

    // The producer leaves: the choice falls back and the callback gets null.
    job_.RemoveTool(producer);
    producer->PreToolDestory();
    // Drops the test's own reference as well, so that the producer's feature can really go before
    // the refresh.
    producer.reset();
    RunConfluence(job_);
    EXPECT_EQ(consumer->bound_, nullptr);
    EXPECT_EQ(consumer->x_.Get(), nullptr);
    EXPECT_EQ(consumer->choices_->GetActiveItemKey().second, "");
    EXPECT_EQ(consumer->Keys(), (std::vector<std::string>{""}));
    EXPECT_TRUE(consumer->GetReferenceToolList().empty());
}

TEST_F(FeatureProfileToolTest, FeatureAdmittedTwiceIsListedAndBoundOnce) {
    auto consumer = AddTool();
    auto producer = AddTool();
    // The point has tag 1 and passes both pairs: 1 & 1 is 1, and 1 & 0 is 0. Refresh thus meets it
    // twice.
    consumer->accepted_ = {{PointFeature::kFeatureType, 1}, {PointFeature::kFeatureType, 0}};
    // Without the removal, CacheParamers would see the slot and keep the old pairs.
    consumer->RemoveFeatureReference(0);
    EXPECT_FALSE(consumer->IsFeatureReferenceExisted(0));
    consumer->CacheParamers();
    EXPECT_TRUE(consumer->IsFeatureReferenceExisted(0));
    RunConfluence(job_);
    const std::string point = producer->own_->GetRunTimeGuid();
    EXPECT_EQ(consumer->Keys(), (std::vector<std::string>{"", point}));
    consumer->choices_->ActiveListItemByKey(point);
    RunConfluence(job_);
    // Once bound, the slot skips the second meeting, so one reference is recorded and not two.
    EXPECT_EQ(consumer->GetReferenceToolList().size(), 1U);
}

TEST_F(FeatureProfileToolTest, ObserverIsRegisteredOnceAndRemovedBeforeDestruction) {
    auto tool = AddTool();
    auto& manager = ToolFeatureShareManager::Instance();
    EXPECT_TRUE(manager.IsObserverExisted(tool->GetRunTimeGuid()));
    // Finds the observer already registered, so the single removal that follows is enough.
    tool->UpdateParams();
    tool->PreToolDestory();
    EXPECT_FALSE(manager.IsObserverExisted(tool->GetRunTimeGuid()));

    auto dropped = AddTool();
    job_.RemoveTool(dropped);
    // Freed without PreToolDestory, so its observer stays registered; locking the weak owner fails
    // and Refresh is not called.
    dropped.reset();
    manager.ApplyInfluence("");  // must not reach the freed tool
}

TEST_F(FeatureProfileToolTest, RegistryNamesFeaturesByToolAndKeepsOneEntryPerFeature) {
    auto& manager = ToolFeatureShareManager::Instance();
    auto feature = FeatureFactory::CreateFeatureFromType(LineFeature::kFeatureType);
    feature->SetName("Line");
    EXPECT_TRUE(manager.RegisterFeature("tool-a", "Tool1", feature, nullptr));
    // Entries are keyed by the feature's guid. Registering the same feature for another tool
    // succeeds and replaces the entry, including its shown name.
    EXPECT_TRUE(manager.RegisterFeature("tool-b", "Tool2", feature, nullptr));
    ASSERT_EQ(manager.GetSharedFeatures().size(), 1U);
    EXPECT_EQ(std::get<1>(manager.GetSharedFeatures().at(feature->GetRunTimeGuid())), "Tool2 Line");
    EXPECT_TRUE(manager.IsFeatureRegisted(feature->GetRunTimeGuid()));
    EXPECT_TRUE(manager.BindFeatureCallback(feature->GetRunTimeGuid(), [](void*, void*) {}));
    // A callback can be attached only to a registered feature; an unknown guid is answered with
    // false.
    EXPECT_FALSE(manager.BindFeatureCallback("absent", nullptr));
    EXPECT_TRUE(manager.UnRegisterFeature(feature->GetRunTimeGuid()));
    EXPECT_FALSE(manager.UnRegisterFeature(feature->GetRunTimeGuid()));

    int first = 0;
    int second = 0;
    EXPECT_TRUE(manager.RegisterObserver("k", [&first](const auto&) { ++first; }));
    // A taken key is refused and the first observer stays, so the counts below end at 1 and 0.
    EXPECT_FALSE(manager.RegisterObserver("k", [&second](const auto&) { ++second; }));
    manager.ApplyInfluence("k");
    manager.ApplyInfluence("unknown");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(ToolRuntimeDataShareManagerTest, PointsAndResultCounter) {
    // There is no fixture here, so the test starts and stops the manager itself.
    ToolRuntimeDataShareManager::StartUp();
    auto& manager = ToolRuntimeDataShareManager::Instance();
    manager.AppendPoint({1.0F, 2.0F, 3.0F});
    EXPECT_EQ(manager.GetPointCount(), 1U);
    EXPECT_EQ(manager.GetPoint(0)[2], 3.0F);
    EXPECT_THROW(manager.GetPoint(1), std::out_of_range);
    manager.ResetRuntimeData();
    EXPECT_EQ(manager.GetPointCount(), 0U);
    // The count of 2 below follows two increases after the reset.
    manager.IncreaseResultCount();
    manager.IncreaseResultCount();
    EXPECT_EQ(manager.GetResultCount(), 2U);
    // The manager reference taken above must not be used after this; asking for the instance now
    // throws.
    ToolRuntimeDataShareManager::ShutDown();
    EXPECT_THROW(ToolRuntimeDataShareManager::Instance(), std::logic_error);
}

}  // namespace
}  // namespace Quorvane::tools
