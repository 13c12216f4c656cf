#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The backend's own msgpack buffers: consecutive objects with no enclosing
// array, each in msgpack's shortest form. Byte bodies go as bin, so strict
// decoders accept them.
namespace Quorvane::command {

class MsgPackWriter {
public:
    explicit MsgPackWriter(std::string& out) : out_(out) {}

    void Str(const std::string& text);
    void Bin(const std::uint8_t* bytes, std::size_t size);
    void Int(std::int64_t value);
    void UInt(std::uint64_t value);
    void ArrayHeader(std::size_t count);
    void Float32(float value);
    void Float64(double value);

private:
    void Byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void BigEndian(std::uint64_t value, int bytes);

    std::string& out_;
};

// Reads such a stream from bytes of outside origin: every length and count
// is checked against the bytes that remain, and a value of another type
// than asked for is refused. A refused read leaves the position where it
// was; the caller stops there.
class MsgPackReader {
public:
    MsgPackReader(const char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool Str(std::string& text);
    bool Bin(std::string& bytes);
    bool Int(std::int64_t& value);
    bool UInt(std::uint64_t& value);
    // The count, after checking that count entries of at least
    // minEntryBytes each fit in what remains.
    bool ArrayHeader(std::size_t& count, std::size_t minEntryBytes);
    bool Float64(double& value);
    std::size_t Remaining() const { return size_ - position_; }

private:
    bool Length(std::uint8_t marker, std::uint8_t fixBase, std::uint8_t fixMask, std::uint8_t one, std::size_t& length);
    bool Take(std::size_t count, const char*& at);
    std::uint64_t BigEndian(const char* at, int bytes) const;

    const char* bytes_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace Quorvane::command
