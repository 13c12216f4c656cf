#include "Vek/ToolKinds.h"

#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/command/PointCloudCmds.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

// A tool folder left out of the program's list would make every stored job
// holding one of its tools unreadable in the running backend.
TEST(ProgramToolKinds, EveryCatalogueKindCanBeMadeInTheProgram) {
    AddProgramToolKinds();
    tools::ToolFactory::StartUp();
    const std::size_t registered = tools::ToolFactory::Instance().GetRegistry().size();
    const bool scriptKind =
        tools::ToolFactory::Instance().CreateToolFromGuid("A3F60957-8ADB-4E36-BE57-C44FF6A9FAD6") != nullptr;
    const bool profileKind =
        tools::ToolFactory::Instance().CreateToolFromGuid("FF2B4261-4CD2-453F-A197-DD67AD1935AF") != nullptr;
    tools::ToolFactory::ShutDown();
    command::ReGenPointCloudAccess::Set(nullptr);
    EXPECT_EQ(registered, 74u);
    EXPECT_TRUE(scriptKind);
    EXPECT_TRUE(profileKind);
}

// The transmission command reads a point-cloud tool's regenerated clouds
// through the reader the program sets; other tools keep none.
TEST(ProgramToolKinds, RegeneratedCloudsReachTheTransmissionTable) {
    AddProgramToolKinds();
    tools::CommonPointCloudTool tool("FF2B4261-4CD2-453F-A197-DD67AD1935AF",
                                     "5F0E2C1A-6B7D-4E8F-9A0B-1C2D3E4F5A6B", 66);
    const auto packed = std::make_shared<std::string>("packed");
    tool.AddReGenPointCloud(tools::ReGenBindToTool, "ignored", std::make_shared<scan::ScanPointCloudMesh>(),
                            "label", 1.0F, 2.0F, 3.0F, packed);
    command::ReGenPointCloudTable table;
    const bool read = command::ReGenPointCloudAccess::Read(tool, table);
    command::ReGenPointCloudAccess::Set(nullptr);
    ASSERT_TRUE(read);
    ASSERT_EQ(table.size(), 1u);
    const command::ReGenPointCloudRecord& record = table.begin()->second;
    EXPECT_EQ(record.packed, packed);
    EXPECT_EQ(record.name, "label");
    EXPECT_EQ(record.bind_guid, tool.GetRunTimeGuid());
    EXPECT_EQ(record.bind_target, 0);
    EXPECT_EQ(record.values[2], 3.0F);
}

}  // namespace
}  // namespace Quorvane
