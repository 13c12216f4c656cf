/*
 * Pins the wire format down to single bytes, then checks how bodies are unpacked into typed
 * arguments and replies. Expected frames and digests are written out as literals, so a change made
 * to both the encoder and the decoder still fails here. Length checks sit on both sides of each
 * limit, and malformed bodies must end in an exception. The tests share no state and need no
 * socket.
 */
#include "Quorvane/accelerator/RpcWireFormat.h"
#include "Quorvane/accelerator/RpcArgs.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace Quorvane::rpc;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    // Taken as unsigned char, since a negative char from 0x80 up would index outside digits after
    // the shift.
    for (unsigned char byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

TEST(RpcWireFormat, FunctionIdsAreTheFirstFourDigestBytesAsMd5sumPrintsThem) {
    // Expected values from `printf '%s' NAME | md5sum`.
    const struct {
        const char* name;
        std::uint32_t id;
    } cases[] = {{"Ping", 0xb85815d0u},
                 {"AcceleratorHeartbeat", 0x54b77293u},
                 {"GetImageWidth", 0x926a9579u},
                 {"Reboot", 0x1de72c4fu}};
    for (const auto& entry : cases) {
        EXPECT_EQ(FunctionId(entry.name), entry.id) << entry.name;
    }
}

TEST(RpcWireFormat, PingCallFrameByteForByte) {
    const std::string frame = MakeFrame(1, FunctionId("Ping"), PackArgs());
    // In order: magic 39 (27 in hex), request type 0, two padding bytes, body length 1, the
    // eight-byte request id 1, the function id from its lowest byte up, and the body 90, an empty
    // MessagePack array.
    EXPECT_EQ(Hex(frame), "27 00 00 00 01 00 00 00 01 00 00 00 00 00 00 00 d0 15 58 b8 90");
    EXPECT_EQ(Hex(MakeKeepAliveFrame()), "27 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    // 92 opens a two-element array: code 00, then c3 for true. Without a value the array is 91 and
    // holds the code alone; a failure has code 01 and its text, here a1 78 for a one-character
    // string.
    EXPECT_EQ(Hex(PackSuccess(true)), "92 00 c3");
    EXPECT_EQ(Hex(PackSuccess()), "91 00");
    EXPECT_EQ(Hex(PackFailure("x")), "92 01 a1 78");
}

TEST(RpcWireFormat, HeaderRoundTripIgnoresPaddingAndJudgesLengths) {
    FrameHeader header;
    // No byte value occurs twice in these three fields, so a swapped or misplaced byte cannot pass
    // the comparison.
    header.body_length = 0x01020304;
    header.request_id = 0x1122334455667788ull;
    header.function_id = 0xA0B0C0D0u;
    HeaderBytes bytes = EncodeHeader(header);
    bytes[2] = 0xFF;  // padding
    const FrameHeader read = DecodeHeader(bytes.data());
    EXPECT_EQ(read.magic, 39);
    EXPECT_EQ(read.body_length, header.body_length);
    EXPECT_EQ(read.request_id, header.request_id);
    EXPECT_EQ(read.function_id, header.function_id);

    const struct {
        std::uint8_t magic;
        std::uint32_t length;
        HeaderVerdict verdict;
    } verdicts[] = {{39, 1, HeaderVerdict::Body},
                    {39, 0, HeaderVerdict::KeepAlive},
                    {39, kBodyLimit - 1, HeaderVerdict::Body},
                    {39, kBodyLimit, HeaderVerdict::BadLength},
                    {38, 1, HeaderVerdict::BadMagic}};
    for (const auto& entry : verdicts) {
        FrameHeader probe;
        probe.magic = entry.magic;
        probe.body_length = entry.length;
        EXPECT_EQ(CheckCallHeader(probe), entry.verdict) << int(entry.magic) << " " << entry.length;
    }
    // A zero length counts as a keep-alive in a call header but is refused for a reply.
    EXPECT_FALSE(IsUsableReplyLength(0));
    EXPECT_FALSE(IsUsableReplyLength(kBodyLimit));
    EXPECT_TRUE(IsUsableReplyLength(kBodyLimit - 1));
}

TEST(RpcWireFormat, ArgumentsTakeDefaultsIgnoreSurplusAndRefuseOtherKinds) {
    auto decode = [](const std::string& body) {
        // The handle stays in a local so that the object it gives out is still there while the
        // arguments are decoded.
        auto handle = UnpackBounded(body.data(), body.size());
        return DecodeArgs<std::int32_t, std::uint32_t, bool, std::string>(handle.get());
    };
    // Five values for four parameters: the trailing 99 is dropped.
    EXPECT_EQ(decode(PackArgs(-5, 7u, true, std::string("a"), 99)),
              std::make_tuple(-5, 7u, true, std::string("a")));
    // Only the first value is sent; the other three parameters come out as 0, false and an empty
    // string.
    EXPECT_EQ(decode(PackArgs(3)), std::make_tuple(3, 0u, false, std::string()));
    EXPECT_THROW(decode(PackArgs(std::string("3"))), ArgsMismatch);
    EXPECT_THROW(decode(PackArgs(1, -1)), ArgsMismatch) << "negative for unsigned";
    // 2^40 is a valid MessagePack integer but does not fit the 32-bit first parameter, and it must
    // be refused, not truncated.
    EXPECT_THROW(decode(PackArgs(std::int64_t{1} << 40)), ArgsMismatch) << "out of range";
    EXPECT_THROW(decode(PackArgs(1, 2u, 1)), ArgsMismatch) << "integer for bool";

    using Block = std::array<std::int32_t, 21>;
    auto block = [](const std::vector<std::int32_t>& values) {
        const std::string body = PackArgs(values);
        auto handle = UnpackBounded(body.data(), body.size());
        return std::get<0>(DecodeArgs<Block>(handle.get()));
    };
    // Two values are enough for a block of 21: slot 1 holds the second value and the last slot
    // reads 0. Surplus is treated differently from surplus arguments: 22 values are refused, not
    // cut to 21.
    EXPECT_EQ(block({1, 2})[1], 2);
    EXPECT_EQ(block({1, 2})[20], 0);
    EXPECT_THROW(block(std::vector<std::int32_t>(22, 1)), ArgsMismatch);
}

TEST(RpcWireFormat, HostileBodiesFailBeforeAllocating) {
    // An array claiming 2^32 - 1 elements in a five-byte body.
    const std::string huge("\xdd\xff\xff\xff\xff", 5);
    EXPECT_ANY_THROW(UnpackBounded(huge.data(), huge.size()));
    // Nesting 1000 deep.
    const std::string deep(1000, '\x91');
    // 0x91 is an array of one element, so each byte opens one more level and the innermost array
    // never gets its element.
    EXPECT_ANY_THROW(UnpackBounded(deep.data(), deep.size()));
    // A string claiming more bytes than follow.
    const std::string cut(
        "\xdb\x00\x00\x10\x00"
        "ab",
        7);
    // db announces a string with a 32-bit length, here 0x1000 or 4096 bytes, and only two follow.
    // The literal is split because a and b are hex digits and would otherwise be read as part of
    // the last escape.
    EXPECT_ANY_THROW(UnpackBounded(cut.data(), cut.size()));
}

TEST(RpcWireFormat, RepliesDecodeTheirCodeAndValue) {
    DecodedReply ok = DecodeReply(PackSuccess(42));
    EXPECT_EQ(ok.code, 0);
    ASSERT_TRUE(ok.value.has_value());
    EXPECT_EQ(ok.value->as<int>(), 42);
    DecodedReply bare = DecodeReply(PackSuccess());
    EXPECT_EQ(bare.code, 0);
    EXPECT_FALSE(bare.value.has_value());
    // 90 is an empty array, which has no code to read; c3 on the next line is a bare true and no
    // array at all.
    EXPECT_THROW(DecodeReply(std::string("\x90", 1)), ArgsMismatch);
    EXPECT_THROW(DecodeReply(std::string("\xc3", 1)), ArgsMismatch);
}

}  // namespace
