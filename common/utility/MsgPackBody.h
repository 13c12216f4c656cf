#pragma once

// Included by the packers' source files only, so msgpack stays out of the
// headers others include.

#include <msgpack.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Quorvane::utility {

namespace detail {

// The marker byte, then the value's bits big-endian.
template <class Bits, class Value, class Stream>
void PackFloatBits(msgpack::packer<Stream>& packer, unsigned char marker, Value value) {
    static_assert(sizeof(Bits) == sizeof(Value), "the bits hold the whole value");
    Bits bits;
    std::memcpy(&bits, &value, sizeof(bits));
    char bytes[1 + sizeof(Bits)];
    bytes[0] = static_cast<char>(marker);
    for (std::size_t i = 0; i < sizeof(Bits); ++i) {
        bytes[1 + i] = static_cast<char>((bits >> (8 * (sizeof(Bits) - 1 - i))) & 0xFFu);
    }
    packer.pack_bin_body(bytes, sizeof(bytes));  // as they are, no header of their own
}

}  // namespace detail

// msgpack-c writes an integral double (or float) as an integer; the readers
// of these bodies take float64 and float32 where the layouts say so, so
// floating values go through these in those forms, whatever the packer's
// stream.
template <class Stream>
void PackFloat64(msgpack::packer<Stream>& packer, double value) {
    detail::PackFloatBits<std::uint64_t>(packer, 0xCB, value);
}

template <class Stream>
void PackFloat32(msgpack::packer<Stream>& packer, float value) {
    detail::PackFloatBits<std::uint32_t>(packer, 0xCA, value);
}

// A body under construction, in a string of its own or appended to the
// caller's buffer, floating values in their own forms (above).
class MsgPackBody {
public:
    // The sink the packer writes through: appends to the body. Nested, so
    // its name and the packer's functions made for it are this class's own
    // (route/ has a sink of the same plain name with another layout).
    class Sink {
    public:
        explicit Sink(std::string& out) : out_(out) {}
        void write(const char* data, std::size_t size) { out_.append(data, size); }

    private:
        std::string& out_;
    };

    MsgPackBody() : body_(own_), sink_(body_), packer_(sink_) {}
    explicit MsgPackBody(std::string& out) : body_(out), sink_(body_), packer_(sink_) {}
    MsgPackBody(const MsgPackBody&) = delete;
    MsgPackBody& operator=(const MsgPackBody&) = delete;

    msgpack::packer<Sink>& Packer() { return packer_; }
    void PackFloat64(double value) { utility::PackFloat64(packer_, value); }
    void PackFloat32(float value) { utility::PackFloat32(packer_, value); }
    void PackString(const std::string& text) {
        packer_.pack_str(static_cast<std::uint32_t>(text.size()));
        packer_.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
    }
    void PackBin(const void* data, std::size_t size) {
        packer_.pack_bin(static_cast<std::uint32_t>(size));
        packer_.pack_bin_body(static_cast<const char*>(data), static_cast<std::uint32_t>(size));
    }
    std::string& Text() { return body_; }

private:
    std::string own_;
    std::string& body_;
    Sink sink_;
    msgpack::packer<Sink> packer_;
};

}  // namespace Quorvane::utility
