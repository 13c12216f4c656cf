#pragma once

// The frame both ends of the accelerator link put on the wire: a 20-byte
// little-endian header and a MessagePack body. msgpack stays out of this
// header; RpcArgs.h holds what needs it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Quorvane::rpc {

constexpr std::uint8_t kFrameMagic = 39;
constexpr std::size_t kHeaderSize = 20;
// Bodies run from 1 to 10 MiB less one byte; 0 is the keep-alive.
constexpr std::uint32_t kBodyLimit = 10u * 1024u * 1024u;
constexpr std::uint8_t kRequestTypeCall = 0;

constexpr const char* kArgsMismatch = "unpack failed: Args not match!";
constexpr const char* kTimeoutText = "timeout or deferred";
constexpr const char* kInvalidBodyLength = "invalid body len";
constexpr const char* kUnknownFunction = "unknown function: ";
constexpr const char* kResultOutOfRange = "the response result is out of range: more than 10M ";

struct FrameHeader {
    std::uint8_t magic = kFrameMagic;
    std::uint8_t request_type = kRequestTypeCall;
    std::uint32_t body_length = 0;
    std::uint64_t request_id = 0;
    std::uint32_t function_id = 0;
};

using HeaderBytes = std::array<unsigned char, kHeaderSize>;

HeaderBytes EncodeHeader(const FrameHeader& header);
// Reads exactly kHeaderSize bytes; the padding is ignored.
FrameHeader DecodeHeader(const unsigned char* bytes);

// What a server does with a header it has read.
enum class HeaderVerdict { Body, KeepAlive, BadMagic, BadLength };
HeaderVerdict CheckCallHeader(const FrameHeader& header);
// A client reads replies without a magic check; 0 and oversized lengths
// close its connection.
bool IsUsableReplyLength(std::uint32_t bodyLength);

// The first four bytes of the name's MD5 digest, the first one most
// significant.
std::uint32_t FunctionId(const std::string& name);

// A whole frame: header followed by the body.
std::string MakeFrame(std::uint64_t requestId, std::uint32_t functionId, const std::string& body);
// The header alone with every field 0.
std::string MakeKeepAliveFrame();

}  // namespace Quorvane::rpc
