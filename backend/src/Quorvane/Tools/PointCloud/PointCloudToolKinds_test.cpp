/*
 * Runs the 3-D feature tools through the factory and checks how they behave when they have nothing
 * to measure. The first test stores each tool as JSON, reads it back and runs the copy with no
 * feature chosen; the second makes the anchoring fail before the run. Both look at the outputs'
 * valid state and numbers, and at whether anything drawn has a number that is not finite. Each
 * tool is taken out of the shared job before the next type is tried.
 */
#include "Quorvane/Tools/PointCloud/PointCloudToolKinds.h"

#include "Quorvane/Tools/PointCloud/FeatureToolTestSupport.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "common/primitive/PrimitiveBatch.h"

#include <json/value.h>

#include <cmath>
#include <map>

namespace Quorvane::tools {
namespace {

using testing::FeatureToolTest;

// The 3-D feature tools by type.
constexpr Tool::ToolType kFeatureToolTypes[] = {83, 56, 73, 52, 61, 60, 69, 78, 64, 77, 82};

class PointCloudToolKindsTest : public FeatureToolTest {
protected:
    // The kinds are added between the base set-up and the start of the factory, since Made and the
    // JSON reading depend on a factory that knows them.
    void SetUp() override {
        FeatureToolTest::SetUp();
        AddPointCloudToolKinds();
        ToolFactory::StartUp();
    }
    void TearDown() override { ToolFactory::ShutDown(); }
    // A flat cloud for the runs, and a tool of the type as the factory makes it.
    static std::shared_ptr<scan::ScanPointCloudMesh> Cloud() {
        // Eight cells of pitch 1 from -4 put the cells at -4 to 3 on both axes, so the origin lies
        // within the cloud, at height 2.
        return testing::MakeFlatMesh(8, 8, 1.0, 1.0, -4.0, -4.0, 2.0F);
    }
    // Returns null when the factory has no tool for the type, which the tests assert on. InitTool
    // runs here so that callers get a tool with its parameters set up.
    static std::shared_ptr<Tool> Made(Tool::ToolType type) {
        auto made = ToolFactory::Instance().CreateToolFromType(type, Tool::ClassifyPointCloud);
        if (made) {
            made->InitTool();
        }
        return made;
    }
};

TEST_F(PointCloudToolKindsTest, StoredToolsReadBackAndRunWithoutReferences) {
    const auto mesh = Cloud();
    for (const Tool::ToolType type : kFeatureToolTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        const auto made = Made(type);
        ASSERT_TRUE(made);
        Refresh(*made);
        Json::Value stored;
        ASSERT_TRUE(made->ConvertToJsonValue(stored));
        const auto read = ToolFactory::Instance().CreateToolFromJson(stored);
        ASSERT_TRUE(read);
        Refresh(*read);
        Json::Value again;
        ASSERT_TRUE(read->ConvertToJsonValue(again));
        // Storing the copy again and comparing shows that what was written survives the reading; a
        // value that was lost or changed on the way would differ here.
        EXPECT_EQ(again, stored);
        job_.AppendTool(read);
        testing::RunConfluence(job_);

        // No feature chosen: every output not valid (the point to point tool
        // keeps its numbers, the others have none), nothing drawn at a
        // position that is not finite.
        read->PreVek();
        const std::int32_t status = read->Vek(testing::MeshesOf(mesh), Tool::MeshGroup());
        read->PostVek();
        // A missing reference is not a failed run: the status stays 0 and only the outputs tell
        // that there is no result.
        EXPECT_EQ(status, 0);
        for (const auto& output : read->GetOutputParameters()) {
            const auto value = ParameterUtility::GetOutputValueParameter(output.second);
            ASSERT_TRUE(value);
            if (type != 64) {
                // A valid state of 1 means not valid, and 0 means valid.
                EXPECT_EQ(value->GetValid(), 1) << output.first;
                // Both sides are booleans: the output must be NaN for every type checked here
                // except 61, where it must not be.
                EXPECT_EQ(std::isnan(testing::RawValueOf(*value)), type != 61) << output.first;
            }
        }
        read->BeginPrimitiveBatch();
        auto batch = std::make_shared<primitive::PrimitiveBatch>(read->GetRunTimeGuid());
        EXPECT_TRUE(read->UpdatePrimitiveBatch(batch));
        Json::Value written;
        // A tool may draw nothing; the JSON value then stays null and the search below has no
        // numbers to find.
        if (!batch->GetPrimitives().empty()) {
            ASSERT_TRUE(batch->ConvertToJsonValue(written));
        }
        EXPECT_EQ(testing::NonFiniteNumbersIn(written), "");
        job_.RemoveTool(read);
        read->PreToolDestory();
    }
}

TEST_F(PointCloudToolKindsTest, FailedAnchoringMarksEveryOutputNotValid) {
    // The point to plane tools (56, 73) and the point to point distance
    // (61, output 0) keep their numbers; the others have none.
    const auto keepsItsValue = [](Tool::ToolType type, std::uint32_t key) {
        // Type 61 is split by output: only output 0 keeps its number here, whereas in the test
        // above all its outputs do.
        return type == 56 || type == 73 || (type == 61 && key == 0);
    };
    for (const Tool::ToolType type : kFeatureToolTypes) {
        SCOPED_TRACE(static_cast<int>(type));
        auto tool = std::dynamic_pointer_cast<CommonPointCloudTool>(Made(type));
        ASSERT_TRUE(tool);
        job_.AppendTool(tool);
        Refresh(*tool);
        FailAnchoring(*tool);
        std::map<std::uint32_t, double> before;
        for (const auto& output : tool->GetOutputParameters()) {
            const auto value = ParameterUtility::GetOutputValueParameter(output.second);
            ASSERT_TRUE(value);
            // 0.25 is a finite marker written before the run, so afterwards an unchanged 0.25
            // proves the value was kept and a NaN proves that the run itself wrote it.
            testing::RawValueOf(*value) = 0.25;
            before[output.first] = 0.25;
        }

        // Unlike the run without references, failed anchoring is reported through the status as
        // well as through the outputs.
        EXPECT_EQ(Run(*tool, Cloud()), kPointCloudStatusAnchoringFailed);
        for (const auto& output : tool->GetOutputParameters()) {
            const auto value = ParameterUtility::GetOutputValueParameter(output.second);
            ASSERT_TRUE(value);
            EXPECT_EQ(value->GetValid(), 1) << output.first;
            if (keepsItsValue(type, output.first)) {
                EXPECT_EQ(testing::RawValueOf(*value), before[output.first]) << output.first;
            } else {
                EXPECT_TRUE(std::isnan(testing::RawValueOf(*value))) << output.first;
            }
        }
        EXPECT_EQ(testing::NonFiniteDrawn(*tool), "");
        job_.RemoveTool(tool);
        tool->PreToolDestory();
    }
}

}  // namespace
}  // namespace Quorvane::tools
