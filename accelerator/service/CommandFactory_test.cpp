#include "accelerator/service/CommandFactory.h"

#include "accelerator/service/AcceleratorCommands.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <stdexcept>
#include <string>

namespace Accelerator {
namespace {

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override { utility::Module<CommandFactory>::StartUp(); }
    void TearDown() override {
        if (utility::Module<CommandFactory>::IsStartedUp()) {
            utility::Module<CommandFactory>::ShutDown();
        }
    }
    static CommandFactory& Factory() { return utility::Module<CommandFactory>::Instance(); }
    static std::shared_ptr<Command> FromBytes(const std::string& bytes) {
        return Factory().CreateCommandFromBuffer(bytes.data(), bytes.size());
    }
};

std::string RepGuidBytes() { return std::string("\xd9\x24", 2) + RepCommand::kGuid; }

TEST_F(FactoryTest, EveryGuidMakesItsClassWithDefaults) {
    const std::vector<std::pair<std::string, const std::type_info*>> classes = {
        {AddAcceleratorCommand::kGuid, &typeid(AddAcceleratorCommand)},
        {RemoveAcceleratorCommand::kGuid, &typeid(RemoveAcceleratorCommand)},
        {AcceleratorFrontendCommand::kGuid, &typeid(AcceleratorFrontendCommand)},
        {GetVersionCommand::kGuid, &typeid(GetVersionCommand)},
        {VersionInfoCommand::kGuid, &typeid(VersionInfoCommand)},
        {RepCommand::kGuid, &typeid(RepCommand)},
        {HeartbeatCommand::kGuid, &typeid(HeartbeatCommand)},
    };
    for (const auto& [guid, type] : classes) {
        const auto command = Factory().CreateCommandByGuid(guid);
        ASSERT_TRUE(command) << guid;
        EXPECT_EQ(typeid(*command), *type);
        EXPECT_EQ(command->guid, guid);
    }
    std::string lower = HeartbeatCommand::kGuid;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_FALSE(Factory().CreateCommandByGuid(lower)) << "GUIDs compare case-sensitively";
}

TEST_F(FactoryTest, RegistrationKeepsTheFirstCreator) {
    EXPECT_FALSE(Factory().RegisterCommand(HeartbeatCommand::kGuid, [] { return std::make_shared<RepCommand>(); }));
    EXPECT_EQ(typeid(*Factory().CreateCommandByGuid(HeartbeatCommand::kGuid)), typeid(HeartbeatCommand));
    EXPECT_FALSE(Factory().RegisterCommand("NEW", nullptr));
    EXPECT_TRUE(Factory().RegisterCommand("NEW", [] { return std::make_shared<HeartbeatCommand>(); }));
}

TEST_F(FactoryTest, ShutDownEmptiesTheRegistry) {
    CommandFactory local;
    local.OnStartUp();
    EXPECT_TRUE(local.CreateCommandByGuid(RepCommand::kGuid));
    local.OnShutDown();
    EXPECT_FALSE(local.CreateCommandByGuid(RepCommand::kGuid));
}

TEST_F(FactoryTest, BuffersWithoutAKnownGuidGiveNothing) {
    EXPECT_FALSE(Factory().CreateCommandFromBuffer("", 0));
    EXPECT_FALSE(FromBytes(std::string(1, '\xc0'))) << "nil";
    EXPECT_FALSE(FromBytes(std::string("\xa4" "ABCD" "\x00", 6))) << "unregistered";
    EXPECT_FALSE(FromBytes(std::string("\xc4\x04" "ABCD", 6))) << "unregistered bin";
}

enum class Raised { BadCast, InsufficientBytes, ParseError };

struct MalformedCase {
    const char* name;
    std::string bytes;
    Raised raised;
};

class MalformedBuffers : public FactoryTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedBuffers, RaiseTheDecodingError) {
    switch (GetParam().raised) {
        case Raised::BadCast:
            EXPECT_THROW(FromBytes(GetParam().bytes), msgpack::type_error);
            break;
        case Raised::InsufficientBytes:
            EXPECT_THROW(FromBytes(GetParam().bytes), msgpack::insufficient_bytes);
            break;
        case Raised::ParseError:
            EXPECT_THROW(FromBytes(GetParam().bytes), msgpack::parse_error);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decoding, MalformedBuffers,
    ::testing::Values(
        MalformedCase{"IntegerFirst", "\x05", Raised::BadCast},
        MalformedCase{"CodeOnly", RepGuidBytes() + std::string(1, '\0'), Raised::InsufficientBytes},
        MalformedCase{"GuidOnlyForABody", RepGuidBytes(), Raised::InsufficientBytes},
        MalformedCase{"CodeBeyondSigned", RepGuidBytes() + "\xce\xff\xff\xff\xff\xa0", Raised::BadCast},
        MalformedCase{"CodeAsText", RepGuidBytes() + "\xa1" "0" "\xa0", Raised::BadCast},
        MalformedCase{"MessageAsInteger", RepGuidBytes() + std::string("\x00\x01", 2), Raised::BadCast},
        MalformedCase{"TruncatedText", RepGuidBytes() + std::string("\x00\xa5" "ab", 4), Raised::InsufficientBytes},
        MalformedCase{"NeverUsedByte", RepGuidBytes() + "\xc1", Raised::ParseError},
        MalformedCase{"AddressPairNotArray",
                      std::string("\xd9\x24", 2) + AddAcceleratorCommand::kGuid + "\xa1" "x", Raised::BadCast},
        MalformedCase{"EntryNotArray",
                      std::string("\xd9\x24", 2) + AcceleratorFrontendCommand::kGuid + "\x91\xa1" "x", Raised::BadCast}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FactoryTest, ForgedCountsAreRefusedBeforeAllocation) {
    // An array claiming four billion entries in a few bytes.
    const std::string forged =
        std::string("\xd9\x24", 2) + AcceleratorFrontendCommand::kGuid + std::string("\xdd\xff\xff\xff\xff\x90", 6);
    EXPECT_THROW(FromBytes(forged), msgpack::unpack_error);
    const std::string deep = std::string("\xd9\x24", 2) + AcceleratorFrontendCommand::kGuid + std::string(64, '\x91');
    EXPECT_THROW(FromBytes(deep), msgpack::unpack_error);
}

TEST_F(FactoryTest, ABodyEndingEarlyKeepsTheDefaults) {
    const auto nilCode = std::dynamic_pointer_cast<RepCommand>(FromBytes(RepGuidBytes() + "\xc0"));
    ASSERT_TRUE(nilCode);
    EXPECT_EQ(nilCode->code, 1);
    EXPECT_EQ(nilCode->message, "");
    const auto nilMessage = std::dynamic_pointer_cast<RepCommand>(FromBytes(RepGuidBytes() + "\x05\xc0"));
    ASSERT_TRUE(nilMessage);
    EXPECT_EQ(nilMessage->code, 5);
    // Fewer than three entry texts leave the others as they were.
    const auto shortEntry = std::dynamic_pointer_cast<AcceleratorFrontendCommand>(
        FromBytes(std::string("\xd9\x24", 2) + AcceleratorFrontendCommand::kGuid + "\x91\x91\xa1" "t" "\xc0"));
    ASSERT_TRUE(shortEntry);
    ASSERT_EQ(shortEntry->first_list.size(), 1u);
    EXPECT_EQ(shortEntry->first_list[0].text_3, "t");
    EXPECT_EQ(shortEntry->first_list[0].text_1, "");
    EXPECT_TRUE(shortEntry->second_list.empty());
    // Bytes behind the last expected object are ignored.
    const auto trailing = FromBytes(std::string("\xd9\x24", 2) + HeartbeatCommand::kGuid + "\xc1\xc1");
    EXPECT_TRUE(trailing);
}

std::string ModuleError(const std::function<void()>& use) {
    try {
        use();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(FactoryModuleTest, UseOutsideTheModuleLifeIsRefused) {
    using FactoryModule = utility::Module<CommandFactory>;
    FactoryModule::StartUp();
    EXPECT_EQ(ModuleError([] { FactoryModule::StartUp(); }), "Trying to start an already started module.");
    FactoryModule::ShutDown();
    EXPECT_THROW(FactoryModule::Instance(), std::logic_error);
    EXPECT_EQ(ModuleError([] { FactoryModule::ShutDown(); }), "Trying to shut down an already shut down module.");
}

}  // namespace
}  // namespace Accelerator
