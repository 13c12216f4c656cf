/*
 * Checks the reference rules on a real default job: which outputs a tool is offered, how a pick
 * enters its reference list, and how cycles are kept out. The fixture adds tools to the job and
 * runs confluence passes and frames. Some tests go through that whole path, others write reference
 * lists or registry items directly to reach states that picking would not allow.
 */
#include "Quorvane/Tools/framework/ReferenceRuleUtility.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"

#include <gtest/gtest.h>

namespace Quorvane::tools {
namespace {

using testing::CorrectedValueOf;
using testing::MakeTestTool;
using testing::TestJobScope;
using testing::TestTool;
using testing::kXTag;

// A default job of test tools, with the confluence pass and the frame run
// that the job performs.
class ReferenceRuleTest : public ::testing::Test {
protected:
    // The tool joins the job because UpToFind looks tools up there by run-time GUID.
    std::shared_ptr<TestTool> AddTool() {
        auto tool = MakeTestTool();
        job_.AppendTool(tool);
        tool->UpdateParams();
        return tool;
    }

    void Confluence() { testing::RunConfluence(job_); }

    void RunFrame() { testing::RunFrame(job_); }

    // The tool takes the other's value as its x anchor, as the desktop
    // program picks it between two confluences.
    bool Choose(TestTool& tool, const TestTool& other) {
        // Needed before picking, so that tags set just before the call count in the offered list.
        // The second pass runs even when the item was not listed.
        Confluence();
        const bool listed = tool.ChooseXAnchor(other.OutputValue()->GetRunTimeGuid());
        Confluence();
        return listed;
    }

    // Declared before job_, so it is set up first and torn down after the job scope.
    testing::ToolModulesScope modules_;
    TestJobScope job_;
};

TEST_F(ReferenceRuleTest, FixedOutputFeedsAnotherToolThroughTheRegistry) {
    auto producer = AddTool();
    producer->SetFixedValue(2.5);
    producer->OutputValue()->SetTag(kXTag);
    auto consumer = AddTool();

    ASSERT_TRUE(Choose(*consumer, *producer));
    ASSERT_TRUE(consumer->IsAnchoringValid());
    const Tool::ReferenceEntry expected{producer->OutputValue()->GetRunTimeGuid(), producer->GetRunTimeGuid(), kXTag,
                                        Tool::kParameterReference};
    // One entry although Choose ran two passes: the list is replaced, not appended to.
    ASSERT_EQ(consumer->GetReferenceToolList().size(), 1U);
    EXPECT_EQ(consumer->GetReferenceToolList().front(), expected);

    RunFrame();
    EXPECT_DOUBLE_EQ(CorrectedValueOf(*consumer->OutputValue()), 2.5);
    // The new value must arrive with the next frame alone, without another pick or confluence.
    producer->SetFixedValue(-4.0);
    RunFrame();
    EXPECT_DOUBLE_EQ(CorrectedValueOf(*consumer->OutputValue()), -4.0);
    EXPECT_EQ(consumer->OutputValue()->GetValid(), 0);

    // The producer cannot take the consumer's value back: that would close a cycle.
    consumer->OutputValue()->SetTag(kXTag);
    // The consumer's list already names the producer, so UpToFind from consumer to producer is
    // true and the item is filtered out before it can be offered.
    EXPECT_FALSE(Choose(*producer, *consumer));
    EXPECT_FALSE(producer->IsAnchoringValid());
    EXPECT_EQ(producer->OfferedAnchorCount(), 0U);
    EXPECT_TRUE(producer->GetReferenceToolList().empty());
}

TEST_F(ReferenceRuleTest, OwnInactiveAndForeignTagItemsAreNoCandidates) {
    auto tool = AddTool();
    tool->OutputValue()->SetTag(kXTag);
    auto other = AddTool();
    other->OutputValue()->SetTag(kXTag);
    Confluence();
    // Both outputs carry the tag, so only the ownership test can bring the count down to one.
    ASSERT_EQ(tool->OfferedAnchorCount(), 1U);
    EXPECT_TRUE(tool->AnchorList(0)->IsIndexExisted(other->OutputValue()->GetRunTimeGuid()));

    other->OutputValue()->SetActive(false);
    Confluence();
    EXPECT_EQ(tool->OfferedAnchorCount(), 0U);

    // Active again, so the tag alone must cause the next refusal.
    other->OutputValue()->SetActive(true);
    other->OutputValue()->SetTag(0x1000);  // a 3-D tag, outside the profile mask
    Confluence();
    EXPECT_EQ(tool->OfferedAnchorCount(), 0U);
}

TEST_F(ReferenceRuleTest, ChainsAreFollowedAndStoredCyclesEnd) {
    auto a = AddTool();
    auto b = AddTool();
    auto c = AddTool();
    // Written straight into the lists to build the chain a to b to c without picking anchors.
    a->GetReferenceToolList().push_back({"item-b", b->GetRunTimeGuid(), kXTag, Tool::kParameterReference});
    b->GetReferenceToolList().push_back({"item-c", c->GetRunTimeGuid(), kXTag, Tool::kParameterReference});
    // Takes two steps, since a names only b. The opposite direction fails because c has no
    // references yet.
    EXPECT_TRUE(ReferenceRuleUtility::UpToFind(a->GetRunTimeGuid(), c->GetRunTimeGuid()));
    EXPECT_FALSE(ReferenceRuleUtility::UpToFind(c->GetRunTimeGuid(), a->GetRunTimeGuid()));
    EXPECT_FALSE(ReferenceRuleUtility::UpToFind("not in the job", a->GetRunTimeGuid()));

    // A cycle written into a project by hand: the walk ends, and neither tool
    // of the cycle is offered the other's items.
    c->GetReferenceToolList().push_back({"item-a", a->GetRunTimeGuid(), kXTag, Tool::kParameterReference});
    auto outsider = AddTool();
    // The walk goes from a to b to c and meets a again, which is already visited, so it ends
    // without a hit.
    EXPECT_FALSE(ReferenceRuleUtility::UpToFind(a->GetRunTimeGuid(), outsider->GetRunTimeGuid()));
    a->OutputValue()->SetTag(kXTag);
    b->OutputValue()->SetTag(kXTag);
    auto& manager = ToolParameterShareManager::Instance();
    // Registered by hand, so the offers below rest on exactly these two items and the lists
    // written above.
    for (const auto& tool : {a, b}) {
        manager.RegisterParameter(tool->GetRunTimeGuid(), tool->GetName(), tool->OutputValue(), nullptr);
    }
    const auto& shared = manager.GetSharedParameters();
    // Both owners lead to c, a by way of b and b directly, so c gets nothing. No list leads to the
    // outsider, which gets both items in one group.
    EXPECT_TRUE(ReferenceRuleUtility::MatchRule(c.get(), shared, CommonProfileTool::kShareTagMask).empty());
    const auto offered = ReferenceRuleUtility::MatchRule(outsider.get(), shared, CommonProfileTool::kShareTagMask);
    ASSERT_EQ(offered.count(kXTag), 1U);
    EXPECT_EQ(offered.at(kXTag).size(), 2U);
}

TEST_F(ReferenceRuleTest, ReferenceListKeepsTheOtherKindAndAddsSelectionsOnce) {
    // Not part of the job: rewriting the list needs only the pointer.
    TestTool tool;
    tool.GetReferenceToolList() = {{"p-old", "t1", 1, Tool::kParameterReference},
                                   {"f-old", "t2", 2, Tool::kFeatureReference}};
    // The selection {4, "t3", "f-new"} is stored as {"f-new", "t3", 4}. It replaces f-old, goes in
    // once despite being given twice, and leaves the parameter entry in front.
    ReferenceRuleUtility::ToolReferenceValidChecked(&tool, {{4, "t3", "f-new"}, {4, "t3", "f-new"}}, true);
    const Tool::ReferenceList expected{{"p-old", "t1", 1, Tool::kParameterReference},
                                       {"f-new", "t3", 4, Tool::kFeatureReference}};
    EXPECT_EQ(tool.GetReferenceToolList(), expected);
    // An empty selection clears the entries of its own kind and no others.
    ReferenceRuleUtility::ToolReferenceValidChecked(&tool, {}, false);
    EXPECT_EQ(tool.GetReferenceToolList(), Tool::ReferenceList({{"f-new", "t3", 4, Tool::kFeatureReference}}));
}

TEST_F(ReferenceRuleTest, DestroyedToolsObserverIsGoneAndADroppedToolIsSkipped) {
    auto tool = AddTool();
    EXPECT_TRUE(ToolParameterShareManager::Instance().IsObserverExisted(tool->GetRunTimeGuid()));
    // The observer must go at this call, while the test still holds the tool.
    tool->PreToolDestory();
    EXPECT_FALSE(ToolParameterShareManager::Instance().IsObserverExisted(tool->GetRunTimeGuid()));

    auto dropped = MakeTestTool();
    dropped->UpdateParams();
    dropped.reset();
    // The empty key calls every registered observer, so one still bound to the freed tool would be
    // run here.
    ToolParameterShareManager::Instance().ApplyInfluence("");  // must not reach the freed tool
}

}  // namespace
}  // namespace Quorvane::tools
