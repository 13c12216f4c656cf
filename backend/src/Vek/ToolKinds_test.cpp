#include "Vek/ToolKinds.h"

#include "Quorvane/Tools/framework/ToolFactory.h"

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
    EXPECT_EQ(registered, 74u);
    EXPECT_TRUE(scriptKind);
    EXPECT_TRUE(profileKind);
}

}  // namespace
}  // namespace Quorvane
