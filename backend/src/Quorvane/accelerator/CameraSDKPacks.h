#pragma once

// The byte forms of the camera data a sensor head streams to its
// accelerator, one message per item: images, DA events and trigger levels as
// MessagePack, profile buffers as raw bytes with an eight-byte trailer.

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/ICameraDataChannel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

// Width, height and the image bytes as three MessagePack objects. A
// deserialisation gives null for empty input or a nil field and throws
// msgpack's error for anything else it cannot read.
class CameraSDKImagePack {
public:
    static std::shared_ptr<std::string> FastSerialization(
        const std::shared_ptr<ICameraDataChannel::ImagePacket>& image);
    static std::shared_ptr<ICameraDataChannel::ImagePacket> FastDeserialization(const char* data,
                                                                                unsigned size);
};

// One DA event: its value as a MessagePack unsigned integer up to 255.
class CameraSDKDaPack {
public:
    static std::shared_ptr<std::string> FastSerialization(const std::shared_ptr<std::uint8_t>& value);
    static std::shared_ptr<std::uint8_t> FastDeserialization(const char* data, unsigned size);
};

// One level of the external trigger input as a MessagePack boolean.
class CameraSDKPulsePack {
public:
    static std::shared_ptr<std::string> FastSerialization(const std::shared_ptr<bool>& level);
    static std::shared_ptr<bool> FastDeserialization(const char* data, unsigned size);
};

// The profile message: the buffer, the record count (32-bit little-endian)
// and four reserved zero bytes.
std::vector<char> MakeProfileMessage(std::uint32_t recordCount, const char* buffer, std::uint32_t length);
// The profile record of a message: (record count, 0, buffer); null for a
// message shorter than its trailer.
RawLineBufferPtr SplitProfileMessage(const char* data, std::size_t size);

}  // namespace Quorvane
