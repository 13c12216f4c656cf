/*
 * Gathers stream bytes in pending_ and cuts size-prefixed packets off its front. Append stores an
 * arrival, TakePacket removes whole packets, and both set failed_ when the size field at the front
 * exceeds the limit; the flag holds until Clear.
 */
#include "PacketFraming.h"

namespace velnor::com {
namespace {

constexpr std::size_t kSizeFieldBytes = 4;

}  // namespace

bool PacketFraming::FirstSize(std::uint32_t& size) const {
    if (pending_.size() < kSizeFieldBytes) {
        return false;
    }
    size = 0;
    for (std::size_t i = 0; i < kSizeFieldBytes; ++i) {
        // Without the unsigned cast a byte of 0x80 or more could be sign-extended into the higher
        // bits. Bytes 00 00 01 02 give 258.
        size = (size << 8) | static_cast<std::uint8_t>(pending_[i]);
    }
    return true;
}

bool PacketFraming::Append(const char* data, std::size_t size) {
    if (failed_) {
        return false;
    }
    pending_.append(data, size);
    std::uint32_t announced = 0;
    if (FirstSize(announced) && announced > kMaxPacketSize) {
        failed_ = true;
        pending_.clear();
    }
    return !failed_;
}

bool PacketFraming::HasPacket() const {
    std::uint32_t size = 0;
    // FirstSize has found four bytes, so the subtraction cannot wrap.
    return !failed_ && FirstSize(size) && size <= kMaxPacketSize && pending_.size() - kSizeFieldBytes >= size;
}

bool PacketFraming::TakePacket(std::string& packet) {
    std::uint32_t size = 0;
    if (failed_ || !FirstSize(size)) {
        return false;
    }
    if (size > kMaxPacketSize) {
        // Announced behind a packet that was still pending when it arrived.
        failed_ = true;
        pending_.clear();
        return false;
    }
    if (pending_.size() - kSizeFieldBytes < size) {
        return false;
    }
    packet.assign(pending_, kSizeFieldBytes, size);
    pending_.erase(0, kSizeFieldBytes + static_cast<std::size_t>(size));
    return true;
}

void PacketFraming::Clear() {
    pending_.clear();
    failed_ = false;
}

}  // namespace velnor::com
