// One message of the camera data channel as an accelerator's receivers take
// it: the same bytes go through the image, DA and pulse packs' readers and
// the profile split, then through each receiver's step, which must drop
// what it cannot use (counted by the caller) without throwing. The readers
// report bad bytes only with msgpack's decoding errors: any other exception
// leaves the target and is a finding.

#include "Quorvane/accelerator/CameraDataChannel.h"
#include "Quorvane/accelerator/CameraSDKPacks.h"

#include <msgpack.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace Quorvane;

CameraDataSink CheckingSink() {
    CameraDataSink sink;
    sink.has_image_space = [] { return true; };
    // A delivered image holds its pixels and the 24-byte key.
    sink.push_image = [](const std::shared_ptr<ICameraDataChannel::ImagePacket>& image) {
        const auto& [width, height, bytes] = *image;
        if (bytes.size() < std::uint64_t{width} * height + 24) {
            std::abort();
        }
        return true;
    };
    sink.push_profile = [](const RawLineBufferPtr& buffer) { return buffer != nullptr; };
    sink.da_event = [] {};
    sink.pulse = [](bool) {};
    return sink;
}

template <class Read>
void ReadQuietly(Read read) {
    try {
        read();
    } catch (const msgpack::unpack_error&) {
    } catch (const msgpack::type_error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CameraDataSink sink = CheckingSink();
    const auto* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<unsigned>(size);
    ReadQuietly([&] { CameraSDKImagePack::FastDeserialization(bytes, length); });
    ReadQuietly([&] { CameraSDKDaPack::FastDeserialization(bytes, length); });
    ReadQuietly([&] { CameraSDKPulsePack::FastDeserialization(bytes, length); });
    if (const RawLineBufferPtr record = SplitProfileMessage(bytes, size)) {
        if (std::get<2>(*record).size() + 8 != size) {
            std::abort();
        }
    }
    CameraDataChannel::DeliverImage(sink, bytes, size);
    CameraDataChannel::DeliverProfile(sink, bytes, size);
    CameraDataChannel::DeliverDa(sink, bytes, size);
    CameraDataChannel::DeliverPulse(sink, bytes, size);
    return 0;
}
