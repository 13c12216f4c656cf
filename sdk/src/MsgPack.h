#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velnor::com {

// The MessagePack forms the SDK channels use, written by msgpack-c's packer
// in their shortest form.
class MsgPackWriter {
public:
    explicit MsgPackWriter(std::string& out) : out_(out) {}

    void PackString(const std::string& text);
    void PackUnsigned(std::uint64_t value);
    void PackSigned(std::int64_t value);
    void PackBool(bool value);
    void PackFloat(float value);
    void PackDouble(double value);
    void PackArrayHeader(std::uint32_t count);
    void PackBinary(const std::string& bytes);

private:
    std::string& out_;
};

// Reads MessagePack objects one after the other with msgpack-c's parser,
// which works on the bytes in place and allocates nothing. Each read checks
// the type and the range it asks for and every length against the bytes that
// remain; a read that fails leaves the reader failed, so a whole message is
// either read as it stands or refused.
class MsgPackReader {
public:
    enum class Kind { End, Nil, Bool, Integer, Float, Text, Array, Map, Extension, Invalid };
    // One value, or an array's or map's header, as the parser reports it.
    struct Token;

    MsgPackReader(const void* data, std::size_t size) : data_(static_cast<const char*>(data)), size_(size) {}

    Kind Peek() const;
    bool ReadUnsigned(std::uint64_t max, std::uint64_t& value);
    bool ReadSigned(std::int64_t min, std::int64_t max, std::int64_t& value);
    // Floats of 32 or 64 bits, or any integer.
    bool ReadNumber(double& value);
    bool ReadBool(bool& value);
    // A str or bin object.
    bool ReadBytes(std::string& value);
    // An array header; the count is refused when the remaining bytes cannot
    // hold that many objects (each takes at least one byte).
    bool ReadArrayHeader(std::uint32_t& count);
    // Steps over one object of any kind.
    bool Skip();

    std::size_t Remaining() const { return failed_ ? 0 : size_ - offset_; }
    bool Ok() const { return !failed_; }

private:
    bool Fail() {
        failed_ = true;
        return false;
    }
    // Parses the next token; its end goes to next. False at the end or on
    // malformed bytes.
    bool Next(Token& token, std::size_t& next) const;
    // Takes the next token when it is of the kind asked for.
    bool Take(Kind kind, Token& token);

    const char* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

}  // namespace velnor::com
