#include "command/CommandFactory.h"
#include "command/CommandTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace Quorvane::command {
namespace {

const std::string kFirstGuid = "5B0E9C1D-2A47-4E8B-9F13-6C2D7A4E0B51";
const std::string kSecondGuid = "C84A1F63-0D2E-4B79-A5C8-3E9F1B6D2A07";

class CommandFactoryTest : public ::testing::Test {
protected:
    void SetUp() override { scope_.Start<CommandFactory>(); }
    CommandFactory& Factory() { return CommandFactory::Instance(); }

    testing::ModuleScope scope_;
};

TEST_F(CommandFactoryTest, CreatesByExactGuidWithFreshRunTimeGuids) {
    ASSERT_TRUE(Factory().RegisterCmd(kFirstGuid,
                                      CommandFactory::MakeCreator<testing::TestRequestCommand>(kFirstGuid)));
    const auto first = Factory().CreateCommandByGuid(kFirstGuid);
    const auto second = Factory().CreateCommandByGuid(kFirstGuid);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetGuid(), kFirstGuid);
    EXPECT_NE(first->GetRunTimeGuid(), second->GetRunTimeGuid());
    EXPECT_EQ(first->GetRunTimeGuid().size(), 36u);
    EXPECT_EQ(Factory().CreateCommandByGuid("d325a6e1-f326-47e9-8228-f69c13a546d9"), nullptr)
        << "GUIDs are looked up case-sensitively";
    EXPECT_EQ(Factory().CreateCommandByGuid(""), nullptr);
}

TEST_F(CommandFactoryTest, OneClassUnderTwoGuidsKeepsEachGuid) {
    Factory().RegisterCmd(kFirstGuid, CommandFactory::MakeCreator<testing::TestRequestCommand>(kFirstGuid));
    Factory().RegisterCmd(kSecondGuid, CommandFactory::MakeCreator<testing::TestRequestCommand>(kSecondGuid));
    const auto first = Factory().CreateCommandByGuid(kFirstGuid);
    const auto second = Factory().CreateCommandByGuid(kSecondGuid);
    EXPECT_EQ(typeid(*first), typeid(*second));
    EXPECT_EQ(second->GetGuid(), kSecondGuid);
}

TEST_F(CommandFactoryTest, TheFirstRegistrationStays) {
    ASSERT_TRUE(Factory().RegisterCmd(kFirstGuid,
                                      CommandFactory::MakeCreator<testing::TestRequestCommand>(kFirstGuid)));
    EXPECT_FALSE(Factory().RegisterCmd(
        kFirstGuid, CommandFactory::MakeCreator<testing::TestPublicationCommand>(kFirstGuid)));
    EXPECT_FALSE(Factory().RegisterCmd(kSecondGuid, CommandFactory::Creator()));
    EXPECT_NE(
        std::dynamic_pointer_cast<testing::TestRequestCommand>(Factory().CreateCommandByGuid(kFirstGuid)),
        nullptr);
    EXPECT_EQ(Factory().CreateCommandByGuid(kSecondGuid), nullptr);
}

TEST(CommandFactoryStartUp, TestFamiliesJoinEveryStartAndShutDownEmptiesTheRegistry) {
    CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
    CommandFactory::StartUp();
    EXPECT_NE(std::dynamic_pointer_cast<testing::TestRequestCommand>(
                  CommandFactory::Instance().CreateCommandByGuid(testing::kProjectGetGuid)),
              nullptr);
    CommandFactory::ShutDown();
    CommandFactory::SetTestFamilies(nullptr);
    CommandFactory::StartUp();
    const auto built = CommandFactory::Instance().CreateCommandByGuid(testing::kProjectGetGuid);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<testing::TestRequestCommand>(built), nullptr)
        << "without the test families the built class stands under the GUID";
    CommandFactory::ShutDown();
}

}  // namespace
}  // namespace Quorvane::command
