/*
 * Checks the wire form of the accelerator commands byte by byte and in both directions. The
 * fixture keeps the factory module started during a test; Make takes a command from it, the test
 * sets fields, and Pack gives bytes that are compared with hand-written msgpack. The same bytes
 * then go back through CreateCommandFromBuffer to show that reading undoes writing. Two
 * parameterised suites walk the sizes at which msgpack changes its header, and the last tests
 * cover binary texts and replies nested in replies.
 */
#include "accelerator/service/AcceleratorCommands.h"

#include "accelerator/service/CommandFactory.h"
#include "accelerator/service/CommandTestBytes.h"

#include <gtest/gtest.h>
#include <msgpack.hpp>

#include <string>
#include <typeinfo>

namespace Accelerator {
namespace {

// Starts the factory module before a test and shuts it down afterwards, because Factory() is
// refused outside that span.
class CommandBytesTest : public ::testing::Test {
protected:
    void SetUp() override { utility::Module<CommandFactory>::StartUp(); }
    void TearDown() override { utility::Module<CommandFactory>::ShutDown(); }

    static CommandFactory& Factory() { return utility::Module<CommandFactory>::Instance(); }

    // Creates through the registry, so the command arrives with its GUID set. The result is empty
    // when the GUID is unregistered or stands for a class other than C.
    template <class C>
    static std::shared_ptr<C> Make() {
        return std::dynamic_pointer_cast<C>(Factory().CreateCommandByGuid(C::kGuid));
    }
};

using test_bytes::FromHex;
using test_bytes::GuidForm;
using test_bytes::Hex;

TEST_F(CommandBytesTest, BodilessCommandsAreTheirGuidText) {
    EXPECT_EQ(*Make<HeartbeatCommand>()->Pack(), GuidForm(HeartbeatCommand::kGuid));
    // A GUID has 36 characters, more than the 31 a one-byte text header can count, so two header
    // bytes go in front: 2 + 36 = 38.
    EXPECT_EQ(Make<HeartbeatCommand>()->Pack()->size(), 38u);
    EXPECT_EQ(*Make<GetVersionCommand>()->Pack(), GuidForm(GetVersionCommand::kGuid));
}

TEST_F(CommandBytesTest, RemoveCarriesTheSerialNumber) {
    auto remove = Make<RemoveAcceleratorCommand>();
    remove->sn = "abc";
    const std::string bytes = *remove->Pack();
    // 38 bytes of GUID, one header byte a3 and the three bytes of "abc".
    EXPECT_EQ(bytes.size(), 42u);
    EXPECT_EQ(bytes, GuidForm(RemoveAcceleratorCommand::kGuid) + FromHex("a3 61 62 63"));
}

TEST_F(CommandBytesTest, AddCarriesNameBeforeAddressThenSerialNumber) {
    auto add = Make<AddAcceleratorCommand>();
    add->a_inf.ip = "10.0.0.1";
    add->a_inf.name = "eth0";
    add->sn = "S9";
    // 92 opens an array of two texts, the name and the address; the serial number follows as an
    // object of its own, outside the array.
    EXPECT_EQ(*add->Pack(), GuidForm(AddAcceleratorCommand::kGuid) + FromHex("92 a4") + "eth0" +
                                FromHex("a8") + "10.0.0.1" + FromHex("a2") + "S9");
}

TEST_F(CommandBytesTest, FrontendEntriesTravelLastTextFirst) {
    auto frontend = Make<AcceleratorFrontendCommand>();
    frontend->second_list.push_back({"1", "2", "3"});
    // The lists go out in order: 90 is the empty first, 91 the second with one entry, and the
    // final 90 the empty third. The entry is 93 with "3", "2", "1", so text_3 leads.
    EXPECT_EQ(Hex(*frontend->Pack()),
              Hex(GuidForm(AcceleratorFrontendCommand::kGuid) + FromHex("90 91 93 a1 33 a1 32 a1 31 90")));
}

// bytes is the expected encoding of the code alone, in hex; the test adds the GUID and the empty
// message.
struct CodeCase {
    std::int32_t code;
    std::string bytes;
};

class RepCodeBytes : public CommandBytesTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(RepCodeBytes, CodeTakesTheShortestForm) {
    auto reply = Make<RepCommand>();
    reply->code = GetParam().code;
    const std::string expected = GuidForm(RepCommand::kGuid) + FromHex(GetParam().bytes) + FromHex("a0");
    EXPECT_EQ(Hex(*reply->Pack()), Hex(expected));
    const auto back = std::dynamic_pointer_cast<RepCommand>(
        Factory().CreateCommandFromBuffer(reply->Pack()->data(), reply->Pack()->size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->code, GetParam().code);
}

// The values sit on both sides of each change of width: 127 fits in the single byte 7f, 128 needs
// cc and a byte, 256 needs cd and two, 65536 needs ce and four. Below zero, -32 is still one byte
// and -33 becomes d0 df, as 256 - 33 = 223 = df. Positive codes take the unsigned forms, hence ce
// for 2147483647. The lowest value is written as a difference because 2147483648 does not fit an
// int.
INSTANTIATE_TEST_SUITE_P(
    Codes, RepCodeBytes,
    ::testing::Values(CodeCase{0, "00"}, CodeCase{127, "7f"}, CodeCase{128, "cc 80"}, CodeCase{200, "cc c8"},
                      CodeCase{255, "cc ff"}, CodeCase{256, "cd 01 00"}, CodeCase{65535, "cd ff ff"},
                      CodeCase{65536, "ce 00 01 00 00"}, CodeCase{-1, "ff"}, CodeCase{-32, "e0"},
                      CodeCase{-33, "d0 df"}, CodeCase{-128, "d0 80"}, CodeCase{-129, "d1 ff 7f"},
                      CodeCase{-32768, "d1 80 00"}, CodeCase{-32769, "d2 ff ff 7f ff"},
                      CodeCase{2147483647, "ce 7f ff ff ff"}, CodeCase{-2147483647 - 1, "d2 80 00 00 00"}));

TEST_F(CommandBytesTest, ReplyOfCodeZeroIsFortyBytes) {
    auto reply = Make<RepCommand>();
    reply->code = 0;
    const std::string bytes = *reply->Pack();
    // 38 for the GUID, one for code 0 and one for the empty message.
    EXPECT_EQ(bytes.size(), 40u);
    // Hex writes a blank after each byte, the last included.
    EXPECT_EQ(Hex(bytes.substr(38)), "00 a0 ");
    EXPECT_EQ(Make<RepCommand>()->code, 1) << "a reply that says nothing is a failure";
}

struct TextHeaderCase {
    std::size_t length;
    std::string header;
};

class TextHeaderBytes : public CommandBytesTest, public ::testing::WithParamInterface<TextHeaderCase> {};

TEST_P(TextHeaderBytes, TextTakesTheShortestHeader) {
    auto version = Make<VersionInfoCommand>();
    version->version = std::string(GetParam().length, 'v');
    const std::string bytes = *version->Pack();
    const std::string header = FromHex(GetParam().header);
    EXPECT_EQ(Hex(bytes.substr(38, header.size())), Hex(header));
    // Length 256, for example, gives 38 + 3 + 256 = 297 bytes.
    EXPECT_EQ(bytes.size(), 38 + header.size() + GetParam().length);
    const auto back = std::dynamic_pointer_cast<VersionInfoCommand>(
        Factory().CreateCommandFromBuffer(bytes.data(), bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->version, version->version);
}

// Up to 31 bytes the length sits inside the header byte (a0 + 1f = bf); from 32 it takes d9 and
// one byte, from 256 da and two, from 65536 db and four.
INSTANTIATE_TEST_SUITE_P(Lengths, TextHeaderBytes,
                         ::testing::Values(TextHeaderCase{0, "a0"}, TextHeaderCase{31, "bf"},
                                           TextHeaderCase{32, "d9 20"}, TextHeaderCase{255, "d9 ff"},
                                           TextHeaderCase{256, "da 01 00"}, TextHeaderCase{65535, "da ff ff"},
                                           TextHeaderCase{65536, "db 00 01 00 00"}));

// Each class packed with fields set, read back through msgpack-c's own
// unpacker object by object, and through the factory.
TEST_F(CommandBytesTest, EveryClassRoundTrips) {
    auto add = Make<AddAcceleratorCommand>();
    // Braces fill ip first and name second, the reverse of the order on the wire.
    add->a_inf = {"192.168.3.4", "Ethernet 2"};
    add->sn = "SN-0001";
    auto remove = Make<RemoveAcceleratorCommand>();
    remove->sn = "SN-0002";
    auto frontend = Make<AcceleratorFrontendCommand>();
    frontend->first_list = {{"a", "b", "c"}, {"d", "e", "f"}};
    frontend->third_list = {{"x", "", "z"}};
    auto version = Make<VersionInfoCommand>();
    version->version = "3.1.4";
    auto reply = Make<RepCommand>();
    reply->code = -7;
    reply->message = "refused";
    reply->payload = version;

    {
        const std::string bytes = *add->Pack();
        // Each unpack call moves offset past the object it read, so the next call starts at the
        // following one.
        std::size_t offset = 0;
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<std::string>(),
                  AddAcceleratorCommand::kGuid);
        const auto pair = msgpack::unpack(bytes.data(), bytes.size(), offset)->as<std::vector<std::string>>();
        EXPECT_EQ(pair, (std::vector<std::string>{"Ethernet 2", "192.168.3.4"}));
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<std::string>(), "SN-0001");
        EXPECT_EQ(offset, bytes.size());
        const auto back = std::dynamic_pointer_cast<AddAcceleratorCommand>(
            Factory().CreateCommandFromBuffer(bytes.data(), bytes.size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->a_inf.ip, "192.168.3.4");
        EXPECT_EQ(back->a_inf.name, "Ethernet 2");
        EXPECT_EQ(back->sn, "SN-0001");
    }
    {
        const std::string bytes = *frontend->Pack();
        std::size_t offset = 0;
        msgpack::unpack(bytes.data(), bytes.size(), offset);
        using Lists = std::vector<std::vector<std::string>>;
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<Lists>(),
                  (Lists{{"c", "b", "a"}, {"f", "e", "d"}}));
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<Lists>(), Lists{});
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<Lists>(), (Lists{{"z", "", "x"}}));
        const auto back = std::dynamic_pointer_cast<AcceleratorFrontendCommand>(
            Factory().CreateCommandFromBuffer(bytes.data(), bytes.size()));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->first_list.size(), 2u);
        EXPECT_EQ(back->first_list[1].text_1, "d");
        EXPECT_EQ(back->first_list[1].text_3, "f");
        EXPECT_TRUE(back->second_list.empty());
        ASSERT_EQ(back->third_list.size(), 1u);
        EXPECT_EQ(back->third_list[0].text_1, "x");
    }
    {
        const std::string bytes = *reply->Pack();
        std::size_t offset = 0;
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<std::string>(), RepCommand::kGuid);
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<int>(), -7);
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<std::string>(), "refused");
        // A payload is a whole command, GUID first, placed straight after the message without a
        // wrapper.
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<std::string>(),
                  VersionInfoCommand::kGuid);
        EXPECT_EQ(msgpack::unpack(bytes.data(), bytes.size(), offset)->as<std::string>(), "3.1.4");
        const auto back = std::dynamic_pointer_cast<RepCommand>(
            Factory().CreateCommandFromBuffer(bytes.data(), bytes.size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->code, -7);
        EXPECT_EQ(back->message, "refused");
        const auto carried = std::dynamic_pointer_cast<VersionInfoCommand>(back->payload);
        ASSERT_TRUE(carried);
        EXPECT_EQ(carried->version, "3.1.4");
    }
    for (const std::shared_ptr<Command>& command : std::vector<std::shared_ptr<Command>>{
             remove, version, Make<GetVersionCommand>(), Make<HeartbeatCommand>()}) {
        const std::string bytes = *command->Pack();
        const auto back = Factory().CreateCommandFromBuffer(bytes.data(), bytes.size());
        ASSERT_TRUE(back) << command->guid;
        // typeid on the dereferenced pointers compares the classes actually created, not the
        // shared base.
        EXPECT_EQ(typeid(*back), typeid(*command));
        EXPECT_EQ(*back->Pack(), bytes);
    }
}

TEST_F(CommandBytesTest, TextFieldsAcceptBinObjects) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    // pack_bin writes just the header, here c4 24, and pack_bin_body the raw bytes; both counts
    // must agree or the next object is read from the wrong place.
    packer.pack_bin(36);
    packer.pack_bin_body(RemoveAcceleratorCommand::kGuid, 36);
    packer.pack_bin(2);
    packer.pack_bin_body("s1", 2);
    const auto back = std::dynamic_pointer_cast<RemoveAcceleratorCommand>(
        Factory().CreateCommandFromBuffer(buffer.data(), buffer.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sn, "s1");
}

TEST_F(CommandBytesTest, NestedRepliesAreDecodedOneLevelDeep) {
    auto inner = Make<RepCommand>();
    inner->code = 3;
    inner->payload = Make<HeartbeatCommand>();
    auto outer = Make<RepCommand>();
    outer->code = 0;
    outer->payload = inner;
    const std::string bytes = *outer->Pack();
    const auto back =
        std::dynamic_pointer_cast<RepCommand>(Factory().CreateCommandFromBuffer(bytes.data(), bytes.size()));
    ASSERT_TRUE(back);
    const auto carried = std::dynamic_pointer_cast<RepCommand>(back->payload);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->code, 3);
    EXPECT_FALSE(carried->payload) << "a payload's own payload stays undecoded";

    // A long chain of nested replies is read without recursing through it.
    std::string chain;
    // Every link is 40 bytes, a reply with code 0 and an empty message, so the chain holds
    // 4,000,000 bytes. What follows a link is its payload; decoding them all by recursion would
    // nest 100000 calls on the stack.
    for (int i = 0; i < 100000; ++i) {
        chain += GuidForm(RepCommand::kGuid) + FromHex("00 a0");
    }
    const auto head =
        std::dynamic_pointer_cast<RepCommand>(Factory().CreateCommandFromBuffer(chain.data(), chain.size()));
    ASSERT_TRUE(head);
    ASSERT_TRUE(head->payload);
}

}  // namespace
}  // namespace Accelerator
