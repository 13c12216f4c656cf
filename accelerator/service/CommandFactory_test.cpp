/*
 * Tests the command factory: which GUIDs it knows, what it returns for incomplete or unknown
 * input, and which msgpack error malformed input raises. Buffers are put together from a GUID text
 * and a few hand-written bytes, then passed through FromBytes. An unknown GUID or a nil in place
 * of a field is answered quietly, while truncated or wrongly typed input raises. The last test
 * drives the module's start and stop itself and so stands outside the fixture.
 */
#include "accelerator/service/CommandFactory.h"

#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/service/CommandTestBytes.h"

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
        // ShutDown raises an error on a module that is not running; with this check a test may
        // stop the module early.
        if (utility::Module<CommandFactory>::IsStartedUp()) {
            utility::Module<CommandFactory>::ShutDown();
        }
    }
    static CommandFactory& Factory() { return utility::Module<CommandFactory>::Instance(); }
    static std::shared_ptr<Command> FromBytes(const std::string& bytes) {
        return Factory().CreateCommandFromBuffer(bytes.data(), bytes.size());
    }
};

using test_bytes::FromHex;
using test_bytes::GuidForm;

std::string RepGuidBytes() {
    return GuidForm(RepCommand::kGuid);
}

TEST_F(FactoryTest, EveryGuidMakesItsClassWithDefaults) {
    // type_info cannot be copied, so the table holds pointers to the static objects typeid refers
    // to.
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
    // The creator makes a different class, so a replacement would show up in the next check as a
    // RepCommand.
    EXPECT_FALSE(
        Factory().RegisterCommand(HeartbeatCommand::kGuid, [] { return std::make_shared<RepCommand>(); }));
    EXPECT_EQ(typeid(*Factory().CreateCommandByGuid(HeartbeatCommand::kGuid)), typeid(HeartbeatCommand));
    // nullptr becomes an empty std::function, refused although the GUID is free. The next line
    // registers the same GUID, so the refusal left nothing behind.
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
    EXPECT_FALSE(FromBytes(FromHex("c0"))) << "nil";
    EXPECT_FALSE(FromBytes(FromHex("a4") + "ABCD" + FromHex("00"))) << "unregistered";
    // c4 04 announces four binary bytes, which are read as a GUID text just as those behind a4
    // are.
    EXPECT_FALSE(FromBytes(FromHex("c4 04") + "ABCD")) << "unregistered bin";
}

// EXPECT_THROW needs a type at compile time, so a table row names its error by this enum and the
// test maps it to the msgpack type.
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

// The bytes behind the GUID decide the error. ce ff ff ff ff is 4294967295, beyond the signed
// limit of 2147483647; a5 promises five characters and two follow; c1 is a byte msgpack assigns to
// nothing; 91 a1 78 is a list whose one entry is the text "x" instead of an array. A missing
// message, as in CodeOnly, is an error, whereas a nil there would end the body.
INSTANTIATE_TEST_SUITE_P(
    Decoding, MalformedBuffers,
    ::testing::Values(
        MalformedCase{"IntegerFirst", FromHex("05"), Raised::BadCast},
        MalformedCase{"CodeOnly", RepGuidBytes() + FromHex("00"), Raised::InsufficientBytes},
        MalformedCase{"GuidOnlyForABody", RepGuidBytes(), Raised::InsufficientBytes},
        MalformedCase{"CodeBeyondSigned", RepGuidBytes() + FromHex("ce ff ff ff ff a0"), Raised::BadCast},
        MalformedCase{"CodeAsText", RepGuidBytes() + FromHex("a1 30 a0"), Raised::BadCast},
        MalformedCase{"MessageAsInteger", RepGuidBytes() + FromHex("00 01"), Raised::BadCast},
        MalformedCase{"TruncatedText", RepGuidBytes() + FromHex("00 a5 61 62"), Raised::InsufficientBytes},
        MalformedCase{"NeverUsedByte", RepGuidBytes() + FromHex("c1"), Raised::ParseError},
        MalformedCase{"AddressPairNotArray", GuidForm(AddAcceleratorCommand::kGuid) + FromHex("a1 78"),
                      Raised::BadCast},
        MalformedCase{"EntryNotArray", GuidForm(AcceleratorFrontendCommand::kGuid) + FromHex("91 a1 78"),
                      Raised::BadCast}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FactoryTest, ForgedCountsAreRefusedBeforeAllocation) {
    // An array claiming four billion entries in a few bytes.
    const std::string forged = GuidForm(AcceleratorFrontendCommand::kGuid) + FromHex("dd ff ff ff ff 90");
    // dd announces a 32-bit count, here 4294967295, with a single byte behind it. unpack_error is
    // the common base, so the check holds whether the count or the missing data is reported.
    EXPECT_THROW(FromBytes(forged), msgpack::unpack_error);
}

TEST_F(FactoryTest, ADeeplyNestedElementBeyondAnEntrysTextsIsIgnored) {
    // One entry of four elements: three texts, then 64 arrays nested in one
    // another; then the two other lists, empty.
    const std::string deep = GuidForm(AcceleratorFrontendCommand::kGuid) +
                             FromHex("91 94 a1 61 a1 62 a1 63") + std::string(64, '\x91') +
                             FromHex("90 90 90");
    // The 64 bytes 91 each open an array of one; the first 90 closes the innermost, which leaves
    // the other two as the second and third lists. Were the fourth element not skipped whole,
    // those lists would be read from the wrong place.
    const auto command = std::dynamic_pointer_cast<AcceleratorFrontendCommand>(FromBytes(deep));
    ASSERT_TRUE(command);
    ASSERT_EQ(command->first_list.size(), 1u);
    EXPECT_EQ(command->first_list[0].text_3, "a");
    EXPECT_EQ(command->first_list[0].text_2, "b");
    EXPECT_EQ(command->first_list[0].text_1, "c");
    EXPECT_TRUE(command->second_list.empty());
    EXPECT_TRUE(command->third_list.empty());
}

TEST_F(FactoryTest, ABodyEndingEarlyKeepsTheDefaults) {
    // The nil stops the body at the code, yet a command still comes back: the factory does not
    // look at what Unpack returns.
    const auto nilCode = std::dynamic_pointer_cast<RepCommand>(FromBytes(RepGuidBytes() + FromHex("c0")));
    ASSERT_TRUE(nilCode);
    EXPECT_EQ(nilCode->code, 1);
    EXPECT_EQ(nilCode->message, "");
    const auto nilMessage =
        std::dynamic_pointer_cast<RepCommand>(FromBytes(RepGuidBytes() + FromHex("05 c0")));
    ASSERT_TRUE(nilMessage);
    EXPECT_EQ(nilMessage->code, 5);
    // Fewer than three entry texts leave the others as they were.
    const auto shortEntry = std::dynamic_pointer_cast<AcceleratorFrontendCommand>(
        FromBytes(GuidForm(AcceleratorFrontendCommand::kGuid) + FromHex("91 91 a1 74 c0")));
    ASSERT_TRUE(shortEntry);
    ASSERT_EQ(shortEntry->first_list.size(), 1u);
    // The first text on the wire belongs to text_3; the c0 in place of the second list then ends
    // the body.
    EXPECT_EQ(shortEntry->first_list[0].text_3, "t");
    EXPECT_EQ(shortEntry->first_list[0].text_1, "");
    EXPECT_TRUE(shortEntry->second_list.empty());
    // Bytes behind the last expected object are ignored.
    const auto trailing = FromBytes(GuidForm(HeartbeatCommand::kGuid) + FromHex("c1 c1"));
    // c1 would raise a parse error if it were read; a heartbeat has no body, so reading stops at
    // the GUID.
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
    EXPECT_EQ(ModuleError([] { FactoryModule::ShutDown(); }),
              "Trying to shut down an already shut down module.");
}

}  // namespace
}  // namespace Accelerator
