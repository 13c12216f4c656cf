/*
 * Checks that a flush keeps the tools that offer handles, even in state 0, and that the written
 * JSON carries their GUIDs.
 */
#include "Quorvane/Tools/framework/ToolsInteractivePrimitives.h"

#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "common/primitive/InteractivePrimitive.h"
#include "common/primitive/InteractivePrimitiveBatch.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane {
namespace {

// A tool with one draggable handle.
class HandleTool : public tools::testing::TestTool {
public:
    // Adds a handle on every call; the flush passes a new batch each time, so handles do not pile
    // up.
    void MakeInteractivePrimitiveBatch(const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) override {
        batch->GetPrimitives().push_back(std::make_shared<primitive::InteractivePrimitive>("handle", 1));
    }
};

TEST(ToolsInteractivePrimitivesTest, OnlyToolsWithHandlesAreWrittenWhateverTheirState) {
    tools::testing::ToolModulesScope modules;
    tools::testing::TestJobScope job;
    ToolsInteractivePrimitives primitives;
    EXPECT_TRUE(primitives.FlushToolInteractivePrimitives()) << "no default job: nothing to show";
    EXPECT_TRUE(primitives.GetBatches().empty());

    auto withHandle = std::make_shared<HandleTool>();
    // The flush does not look at the state, so this tool must still be listed.
    withHandle->SetState(0);
    job.AppendTool(withHandle);
    // Offers no handle, which is why the array below has one element for two tools.
    job.AppendTool(std::make_shared<tools::testing::TestTool>());

    ASSERT_TRUE(primitives.FlushToolInteractivePrimitives());
    Json::Value array(Json::arrayValue);
    ASSERT_TRUE(primitives.ConvertToJsonValue(array));
    ASSERT_EQ(array.size(), 1U);
    const std::string& guid = withHandle->GetRunTimeGuid();
    EXPECT_EQ(array[0]["tool_run_time_guid"], guid);
    // The GUID is written twice: beside the batch by the collection, and inside it by the batch,
    // which got it at construction.
    EXPECT_EQ(array[0]["primitives"]["tool_run_time_guid"], guid);
    EXPECT_EQ(array[0]["primitives"]["version"], "0.0.0");
    EXPECT_EQ(array[0]["primitives"]["primitives"][0]["run_time_guid"], "handle");
}

}  // namespace
}  // namespace Quorvane
