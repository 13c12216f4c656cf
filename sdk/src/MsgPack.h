#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::utility {
class MsgPackCursor;
}  // namespace Quorvane::utility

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

// Reads MessagePack objects one after the other, each unpacked by msgpack-c
// with limits drawn from the bytes that remain. Each read checks the type and
// the range it asks for; a read that fails leaves the reader failed, so a
// whole message is either read as it stands or refused.
class MsgPackReader {
public:
    enum class Kind { End, Nil, Bool, Integer, Float, Text, Array, Map, Extension, Invalid };

    MsgPackReader(const void* data, std::size_t size);
    ~MsgPackReader();
    MsgPackReader(const MsgPackReader&) = delete;
    MsgPackReader& operator=(const MsgPackReader&) = delete;

    Kind Peek();
    bool ReadUnsigned(std::uint64_t max, std::uint64_t& value);
    bool ReadSigned(std::int64_t min, std::int64_t max, std::int64_t& value);
    // Floats of 32 or 64 bits, or any integer.
    bool ReadNumber(double& value);
    bool ReadBool(bool& value);
    // A str or bin object.
    bool ReadBytes(std::string& value);
    // An array header; its elements are the next values read.
    bool ReadArrayHeader(std::uint32_t& count);
    // Steps over one object of any kind.
    bool Skip();

    std::size_t Remaining() const;
    bool Ok() const { return !failed_; }

private:
    bool Fail() {
        failed_ = true;
        return false;
    }
    // Takes the next value when it is of the kind asked for.
    template <class TokenType>
    bool Take(Kind kind, TokenType& token);

    std::unique_ptr<Quorvane::utility::MsgPackCursor> cursor_;
    bool failed_ = false;
};

}  // namespace velnor::com
