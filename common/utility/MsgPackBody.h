#pragma once

// Included by the packers' source files only, so msgpack stays out of the
// headers others include.

#include <msgpack.hpp>

#include <cstdint>
#include <cstring>
#include <string>

namespace Quorvane::utility {

// A body under construction, in a string of its own or appended to the
// caller's buffer. msgpack-c writes an integral double (or float)
// as an integer; the readers of these bodies take float64 and float32 where
// the layouts say so, so floating values are written here in those forms.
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
    void PackFloat64(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        body_.push_back(static_cast<char>(0xCB));
        for (int shift = 56; shift >= 0; shift -= 8) {
            body_.push_back(static_cast<char>((bits >> shift) & 0xFFu));
        }
    }
    void PackFloat32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        body_.push_back(static_cast<char>(0xCA));
        for (int shift = 24; shift >= 0; shift -= 8) {
            body_.push_back(static_cast<char>((bits >> shift) & 0xFFu));
        }
    }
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
