#include "Quorvane/accelerator/CameraSDKPacks.h"

#include "Quorvane/accelerator/RpcArgs.h"

#include <cstring>

namespace Quorvane {
namespace {

constexpr std::size_t kProfileTrailerBytes = 8;

std::shared_ptr<std::string> ToString(const msgpack::sbuffer& buffer) {
    return std::make_shared<std::string>(buffer.data(), buffer.size());
}

// The next object, or none for a nil one. Sizes are bounded by the bytes
// that remain, so a claimed length never allocates beyond the message.
template <class T>
bool ReadField(const char* data, std::size_t size, std::size_t& offset, T& value) {
    msgpack::object_handle handle = rpc::UnpackBounded(data, size, offset);
    if (handle.get().is_nil()) {
        return false;
    }
    handle.get().convert(value);
    return true;
}

}  // namespace

std::shared_ptr<std::string> CameraSDKImagePack::FastSerialization(
    const std::shared_ptr<ICameraDataChannel::ImagePacket>& image) {
    const auto& [width, height, bytes] = *image;
    msgpack::sbuffer buffer(bytes.size() + 16);
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    packer.pack_uint32(width);
    packer.pack_uint32(height);
    packer.pack_bin(static_cast<std::uint32_t>(bytes.size()));
    packer.pack_bin_body(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return ToString(buffer);
}

std::shared_ptr<ICameraDataChannel::ImagePacket> CameraSDKImagePack::FastDeserialization(const char* data,
                                                                                         unsigned size) {
    auto image = std::make_shared<ICameraDataChannel::ImagePacket>(0u, 0u, std::vector<char>());
    if (size == 0) {
        return nullptr;
    }
    std::size_t offset = 0;
    auto& [width, height, bytes] = *image;
    if (!ReadField(data, size, offset, width) || !ReadField(data, size, offset, height) ||
        !ReadField(data, size, offset, bytes)) {
        return nullptr;
    }
    return image;
}

std::shared_ptr<std::string> CameraSDKDaPack::FastSerialization(const std::shared_ptr<std::uint8_t>& value) {
    msgpack::sbuffer buffer(2);
    msgpack::packer<msgpack::sbuffer>(buffer).pack_uint8(*value);
    return ToString(buffer);
}

std::shared_ptr<std::uint8_t> CameraSDKDaPack::FastDeserialization(const char* data, unsigned size) {
    auto value = std::make_shared<std::uint8_t>(0);
    std::size_t offset = 0;
    if (size == 0 || !ReadField(data, size, offset, *value)) {
        return nullptr;
    }
    return value;
}

std::shared_ptr<std::string> CameraSDKPulsePack::FastSerialization(const std::shared_ptr<bool>& level) {
    msgpack::sbuffer buffer(1);
    msgpack::packer<msgpack::sbuffer>(buffer).pack(*level);
    return ToString(buffer);
}

std::shared_ptr<bool> CameraSDKPulsePack::FastDeserialization(const char* data, unsigned size) {
    auto level = std::make_shared<bool>(false);
    std::size_t offset = 0;
    if (size == 0 || !ReadField(data, size, offset, *level)) {
        return nullptr;
    }
    return level;
}

std::vector<char> MakeProfileMessage(std::uint32_t recordCount, const char* buffer, std::uint32_t length) {
    std::vector<char> message(std::size_t{length} + kProfileTrailerBytes, '\0');
    if (buffer != nullptr && length != 0) {
        std::memcpy(message.data(), buffer, length);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        message[length + i] = static_cast<char>((recordCount >> (8 * i)) & 0xFFu);
    }
    return message;
}

RawLineBufferPtr SplitProfileMessage(const char* data, std::size_t size) {
    if (size < kProfileTrailerBytes) {
        return nullptr;
    }
    const std::size_t length = size - kProfileTrailerBytes;
    const auto* trailer = reinterpret_cast<const unsigned char*>(data + length);
    const std::uint32_t recordCount = std::uint32_t{trailer[0]} | (std::uint32_t{trailer[1]} << 8) |
                                      (std::uint32_t{trailer[2]} << 16) | (std::uint32_t{trailer[3]} << 24);
    return std::make_shared<RawLineBuffer>(recordCount, 0u, std::vector<char>(data, data + length));
}

}  // namespace Quorvane
