/*
 * Turns frame headers into bytes and back, judges the lengths they carry and derives a procedure's
 * numeric id from its name. Header fields are shifted in and out one byte at a time, so the layout
 * depends neither on the host's byte order nor on struct padding. MakeFrame fills a default
 * header, sends it through EncodeHeader and appends the body. No state is kept between calls.
 */
#include "Quorvane/accelerator/RpcWireFormat.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace Quorvane::rpc {
namespace {

template <class T>
void PutLittleEndian(unsigned char* out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
    }
}

template <class T>
T GetLittleEndian(const unsigned char* in) {
    T value = 0;
    // The index is tested before it is decremented, so the body sees sizeof(T) - 1 down to 0;
    // bytes 04 03 02 01 give 0x01020304.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<T>((value << 8) | in[i]);
    }
    return value;
}

}  // namespace

HeaderBytes EncodeHeader(const FrameHeader& header) {
    // Zeroed first, because no field covers bytes 2 and 3 and they go out as they stand.
    HeaderBytes bytes{};
    bytes[0] = header.magic;
    bytes[1] = header.request_type;
    PutLittleEndian(&bytes[4], header.body_length);
    PutLittleEndian(&bytes[8], header.request_id);
    PutLittleEndian(&bytes[16], header.function_id);
    return bytes;
}

FrameHeader DecodeHeader(const unsigned char* bytes) {
    FrameHeader header;
    header.magic = bytes[0];
    header.request_type = bytes[1];
    header.body_length = GetLittleEndian<std::uint32_t>(bytes + 4);
    header.request_id = GetLittleEndian<std::uint64_t>(bytes + 8);
    header.function_id = GetLittleEndian<std::uint32_t>(bytes + 16);
    return header;
}

HeaderVerdict CheckCallHeader(const FrameHeader& header) {
    // The magic comes first: after a foreign first byte even a zero length is BadMagic, not
    // KeepAlive.
    if (header.magic != kFrameMagic) {
        return HeaderVerdict::BadMagic;
    }
    if (header.body_length == 0) {
        return HeaderVerdict::KeepAlive;
    }
    if (header.body_length >= kBodyLimit) {
        return HeaderVerdict::BadLength;
    }
    return HeaderVerdict::Body;
}

bool IsUsableReplyLength(std::uint32_t bodyLength) {
    return bodyLength != 0 && bodyLength < kBodyLimit;
}

std::uint32_t FunctionId(const std::string& name) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), name.data(), name.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length < 4) {
        throw std::runtime_error("MD5 digest unavailable");
    }
    // Most significant byte first, unlike the header fields: digest bytes b8 58 15 d0 give
    // 0xb85815d0, which EncodeHeader then writes as d0 15 58 b8.
    return (std::uint32_t{digest[0]} << 24) | (std::uint32_t{digest[1]} << 16) |
           (std::uint32_t{digest[2]} << 8) | std::uint32_t{digest[3]};
}

std::string MakeFrame(std::uint64_t requestId, std::uint32_t functionId, const std::string& body) {
    FrameHeader header;
    header.body_length = static_cast<std::uint32_t>(body.size());
    header.request_id = requestId;
    header.function_id = functionId;
    const HeaderBytes bytes = EncodeHeader(header);
    std::string frame(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    frame += body;
    return frame;
}

std::string MakeKeepAliveFrame() {
    // The magic byte keeps its default of 39; the zero length is what CheckCallHeader takes for a
    // keep-alive.
    return MakeFrame(0, 0, std::string());
}

}  // namespace Quorvane::rpc
