#pragma once

// Little-endian reading and writing of EtherNet/IP and CIP bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Quorvane::outpro::eipwire {

// Bounds-checked reading of received bytes.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Has(std::size_t n) const { return size_ - at_ >= n; }
    std::size_t Left() const { return size_ - at_; }
    const std::uint8_t* Here() const { return data_ + at_; }
    bool Skip(std::size_t n) {
        if (!Has(n)) {
            return false;
        }
        at_ += n;
        return true;
    }
    template <class T>
    bool Read(T& out) {
        if (!Has(sizeof(T))) {
            return false;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<std::uint64_t>(data_[at_ + i]) << (8 * i);
        }
        out = static_cast<T>(value);
        at_ += sizeof(T);
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

using Bytes = std::vector<std::uint8_t>;

template <class T>
void Put(Bytes& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
}

template <class T>
void PutAt(Bytes& out, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[at + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
}

// Socket addresses inside CPF items and identity replies are big endian.
inline void PutBigEndian16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace Quorvane::outpro::eipwire
