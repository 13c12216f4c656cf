#include "Quorvane/sdk_server/SDKControlRoute.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"

#include <spdlog/spdlog.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>

namespace Quorvane {
namespace {

constexpr std::size_t kGuidLength = 36;
constexpr std::uint32_t kMaxRoiValues = 4;

// Reads the msgpack objects of one control body. Every read checks the type
// it asks for, its range and its length against the bytes that remain; a
// failed read leaves the offset where it was.
class ControlBodyReader {
public:
    ControlBodyReader(const char* data, std::size_t size, std::size_t offset)
        : data_(reinterpret_cast<const std::uint8_t*>(data)), size_(size), offset_(offset) {}

    std::size_t Offset() const { return offset_; }

    // str or bin.
    bool ReadText(std::string& text) {
        if (!Need(1)) {
            return false;
        }
        const std::uint8_t tag = data_[offset_];
        std::size_t headerBytes = 1;
        std::uint64_t length = 0;
        if ((tag & 0xE0u) == 0xA0u) {
            length = tag & 0x1Fu;
        } else if (tag == 0xD9 || tag == 0xC4) {
            headerBytes = 2;
        } else if (tag == 0xDA || tag == 0xC5) {
            headerBytes = 3;
        } else if (tag == 0xDB || tag == 0xC6) {
            headerBytes = 5;
        } else {
            return false;
        }
        if (!Need(headerBytes)) {
            return false;
        }
        if (headerBytes > 1) {
            length = BigEndian(offset_ + 1, headerBytes - 1);
        }
        if (!Need(headerBytes + length)) {
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data_ + offset_ + headerBytes), static_cast<std::size_t>(length));
        offset_ += headerBytes + static_cast<std::size_t>(length);
        return true;
    }

    bool ReadBool(bool& value) {
        if (!Need(1) || (data_[offset_] != 0xC2 && data_[offset_] != 0xC3)) {
            return false;
        }
        value = data_[offset_++] == 0xC3;
        return true;
    }

    // Any integer family holding a value in [min, max]; min is at most 0.
    bool ReadInteger(std::int64_t min, std::uint64_t max, bool& negative, std::uint64_t& magnitude) {
        std::size_t used = 0;
        if (!PeekInteger(negative, magnitude, used)) {
            return false;
        }
        const std::uint64_t minMagnitude = min < 0 ? static_cast<std::uint64_t>(-(min + 1)) + 1 : 0;
        if ((negative && magnitude > minMagnitude) || (!negative && magnitude > max)) {
            return false;
        }
        offset_ += used;
        return true;
    }

    bool ReadUnsigned(std::uint64_t max, std::uint64_t& value) {
        bool negative = false;
        return ReadInteger(0, max, negative, value) && !negative;
    }

    bool ReadSigned32(std::int32_t& value) {
        bool negative = false;
        std::uint64_t magnitude = 0;
        if (!ReadInteger(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                         negative, magnitude)) {
            return false;
        }
        value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                         : static_cast<std::int32_t>(magnitude);
        return true;
    }

    // float 32, float 64 or any integer.
    bool ReadNumber(double& value) {
        if (!Need(1)) {
            return false;
        }
        const std::uint8_t tag = data_[offset_];
        if (tag == 0xCA && Need(5)) {
            const auto bits = static_cast<std::uint32_t>(BigEndian(offset_ + 1, 4));
            float single;
            std::memcpy(&single, &bits, sizeof(single));
            value = single;
            offset_ += 5;
            return true;
        }
        if (tag == 0xCB && Need(9)) {
            const std::uint64_t bits = BigEndian(offset_ + 1, 8);
            std::memcpy(&value, &bits, sizeof(value));
            offset_ += 9;
            return true;
        }
        bool negative = false;
        std::uint64_t magnitude = 0;
        std::size_t used = 0;
        if (!PeekInteger(negative, magnitude, used)) {
            return false;
        }
        value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
        offset_ += used;
        return true;
    }

    bool ReadArrayHeader(std::uint32_t& count) {
        if (!Need(1)) {
            return false;
        }
        const std::uint8_t tag = data_[offset_];
        if ((tag & 0xF0u) == 0x90u) {
            count = tag & 0x0Fu;
            offset_ += 1;
        } else if (tag == 0xDC && Need(3)) {
            count = static_cast<std::uint32_t>(BigEndian(offset_ + 1, 2));
            offset_ += 3;
        } else if (tag == 0xDD && Need(5)) {
            count = static_cast<std::uint32_t>(BigEndian(offset_ + 1, 4));
            offset_ += 5;
        } else {
            return false;
        }
        return true;
    }

private:
    bool Need(std::uint64_t count) const { return offset_ <= size_ && count <= size_ - offset_; }

    std::uint64_t BigEndian(std::size_t at, std::size_t bytes) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            value = (value << 8) | data_[at + i];
        }
        return value;
    }

    bool PeekInteger(bool& negative, std::uint64_t& magnitude, std::size_t& used) const {
        if (!Need(1)) {
            return false;
        }
        const std::uint8_t tag = data_[offset_];
        negative = false;
        if (tag <= 0x7F) {
            magnitude = tag;
            used = 1;
            return true;
        }
        if (tag >= 0xE0) {
            negative = true;
            magnitude = static_cast<std::uint64_t>(0x100 - tag);
            used = 1;
            return true;
        }
        std::size_t bytes = 0;
        bool isSigned = false;
        switch (tag) {
            case 0xCC: bytes = 1; break;
            case 0xCD: bytes = 2; break;
            case 0xCE: bytes = 4; break;
            case 0xCF: bytes = 8; break;
            case 0xD0: bytes = 1; isSigned = true; break;
            case 0xD1: bytes = 2; isSigned = true; break;
            case 0xD2: bytes = 4; isSigned = true; break;
            case 0xD3: bytes = 8; isSigned = true; break;
            default: return false;
        }
        if (!Need(1 + bytes)) {
            return false;
        }
        const std::uint64_t raw = BigEndian(offset_ + 1, bytes);
        used = 1 + bytes;
        const std::uint64_t signBit = std::uint64_t{1} << (bytes * 8 - 1);
        if (isSigned && (raw & signBit) != 0) {
            negative = true;
            // Two's complement magnitude within the field's width.
            const std::uint64_t mask = bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (bytes * 8)) - 1;
            magnitude = ((~raw) & mask) + 1;
        } else {
            magnitude = raw;
        }
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_;
};

bool IsGuidText(const std::string& text) {
    if (text.size() != kGuidLength) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

template <class Info>
std::shared_ptr<Info> Make(const std::string& guid) {
    return std::make_shared<Info>(guid);
}

// The record of the GUID with its arguments read; null when the arguments do
// not decode. unknown is set for a GUID the routing does not serve.
std::shared_ptr<ISDkControlInfo> DecodeRecord(const std::string& guid, ControlBodyReader& reader, bool& unknown) {
    using Id = CommonSDKControlID;
    constexpr std::uint64_t kU32Max = std::numeric_limits<std::uint32_t>::max();
    unknown = false;
    std::uint64_t value = 0;
    double number = 0.0;
    if (guid == Id::play_state_control_) {
        auto info = Make<PlayStateControlInfo>(guid);
        return reader.ReadBool(info->play_state_) ? info : nullptr;
    }
    if (guid == Id::soft_trigger_control_) {
        return Make<SoftTriggerControlInfo>(guid);
    }
    if (guid == Id::reboot_sensor_control_) {
        return Make<RebootSensorControlInfo>(guid);
    }
    if (guid == Id::full_image_model_control_) {
        auto info = Make<FullImageControlInfo>(guid);
        return reader.ReadBool(info->full_image_) ? info : nullptr;
    }
    if (guid == Id::frame_period_control_) {
        auto info = Make<FramePeriodControlInfo>(guid);
        return reader.ReadBool(info->period_flag_) ? info : nullptr;
    }
    if (guid == Id::switch_job_control_) {
        auto info = Make<SwitchJobControlInfo>(guid);
        if (!reader.ReadUnsigned(kU32Max, value)) {
            return nullptr;
        }
        info->job_index_ = static_cast<std::uint32_t>(value);
        return info;
    }
    if (guid == Id::change_exposure_control_) {
        auto info = Make<ScanExposureControlInfo>(guid);
        if (!reader.ReadUnsigned(kU32Max, value)) {
            return nullptr;
        }
        info->exposure_ = static_cast<std::uint32_t>(value);
        return info;
    }
    if (guid == Id::change_laser_state_control_) {
        auto info = Make<LaserStateControlInfo>(guid);
        if (!reader.ReadUnsigned(kU32Max, value)) {
            return nullptr;
        }
        info->laser_state_ = static_cast<std::uint32_t>(value);
        return info;
    }
    if (guid == Id::io_trigger_state_control_) {
        auto info = Make<IOLevelSignalControlInfo>(guid);
        if (!reader.ReadUnsigned(std::numeric_limits<std::uint8_t>::max(), value)) {
            return nullptr;
        }
        info->io_level_ = static_cast<std::uint8_t>(value);
        return info;
    }
    if (guid == Id::point_cloud_length_control_) {
        auto info = Make<PointCloudLengthControlInfo>(guid);
        // Lengths and positions are measures: a NaN or infinity is none.
        return reader.ReadNumber(info->length_) && std::isfinite(info->length_) ? info : nullptr;
    }
    if (guid == Id::scan_model_control_) {
        auto info = Make<ScanModelControlInfo>(guid);
        return reader.ReadSigned32(info->scan_model_) ? info : nullptr;
    }
    if (guid == Id::ext_trigger_control_) {
        auto info = Make<ExtTriggerControlInfo>(guid);
        return reader.ReadBool(info->ext_trigger_) ? info : nullptr;
    }
    if (guid == Id::scan_fps_control_) {
        auto info = Make<ScanFpsControlInfo>(guid);
        // A rate that a float cannot hold is no rate.
        if (!reader.ReadNumber(number) || !(std::abs(number) <= std::numeric_limits<float>::max())) {
            return nullptr;
        }
        info->fps_ = static_cast<float>(number);
        return info;
    }
    if (guid == Id::trigger_source_control_) {
        auto info = Make<TriggerSourceControlInfo>(guid);
        return reader.ReadSigned32(info->trigger_source_) ? info : nullptr;
    }
    unknown = true;
    return nullptr;
}

std::mutex g_sink_mutex;
SDKControlRoute::RequestSink g_sink;  // guarded by g_sink_mutex

void PostToHub(std::shared_ptr<SDKClientRequstNotify> request) {
    using Hub = utility::Module<ActorManagerModule>;
    {
        std::lock_guard<std::mutex> lock(g_sink_mutex);
        if (g_sink) {
            g_sink(std::move(request));
            return;
        }
    }
    if (!Hub::IsStartedUp() || Hub::IsDestroyed()) {
        spdlog::warn("SDK control request dropped: the hub does not run");
        return;
    }
    Hub::Instance().RouteMsg(StateNotifySharePtr(std::move(request)));
}

// One line per second at most, with the number of packets in between, so a
// peer sending junk cannot flood the log.
void LogDropped(const char* why) {
    static std::atomic<std::int64_t> lastLog{0};
    static std::atomic<std::uint64_t> suppressed{0};
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t last = lastLog.load();
    if (now != last && lastLog.compare_exchange_strong(last, now)) {
        spdlog::warn("SDK control packet dropped: {} ({} more since the last report)", why, suppressed.exchange(0));
    } else {
        ++suppressed;
    }
}

}  // namespace

std::shared_ptr<ScanRoiControlInfo> MakeScanRoiControlInfo(const char* data, const unsigned int& size,
                                                           unsigned int& offset) {
    if (data == nullptr || offset > size) {
        return nullptr;
    }
    ControlBodyReader reader(data, size, offset);
    auto info = std::make_shared<ScanRoiControlInfo>(CommonSDKControlID::scan_roi_control_);
    std::uint32_t count = 0;
    if (!reader.ReadSigned32(info->roi_selector_) || !reader.ReadArrayHeader(count) || count > kMaxRoiValues) {
        return nullptr;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!reader.ReadNumber(info->roi_[i]) || !std::isfinite(info->roi_[i])) {
            return nullptr;
        }
    }
    offset = static_cast<unsigned int>(reader.Offset());
    return info;
}

SdkControlDecodeResult SDKControlRoute::DecodeControl(const std::string& packet, const std::string& version) {
    using Status = SdkControlDecodeResult::Status;
    SdkControlDecodeResult result;
    // The packet is one string: its 32-bit big-endian length, then the body.
    constexpr std::size_t kLengthBytes = 4;
    if (packet.size() < kLengthBytes) {
        return result;
    }
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i) {
        length = (length << 8) | static_cast<unsigned char>(packet[i]);
    }
    if (length > packet.size() - kLengthBytes) {
        return result;
    }
    const char* body = packet.data() + kLengthBytes;
    ControlBodyReader reader(body, static_cast<std::size_t>(length), 0);
    std::string bodyVersion;
    std::string guid;
    if (!reader.ReadText(bodyVersion) || !reader.ReadText(guid) || !IsGuidText(guid)) {
        return result;
    }
    result.guid = guid;
    if (bodyVersion != version) {
        result.status = Status::WrongVersion;
        return result;
    }
    std::shared_ptr<ISDkControlInfo> info;
    bool unknown = false;
    if (guid == CommonSDKControlID::scan_roi_control_) {
        unsigned int offset = static_cast<unsigned int>(reader.Offset());
        info = MakeScanRoiControlInfo(body, static_cast<unsigned int>(length), offset);
    } else {
        info = DecodeRecord(guid, reader, unknown);
    }
    if (unknown) {
        result.status = Status::UnknownControl;
        return result;
    }
    if (!info) {
        result.status = Status::BadArguments;
        return result;
    }
    result.request = std::make_shared<SDKClientRequstNotify>();
    result.request->control_info_ = std::move(info);
    result.request->interaction_ = guid != CommonSDKControlID::soft_trigger_control_;
    result.status = Status::Accepted;
    return result;
}

void SDKControlRoute::RouteControl(const std::string& packet, const std::string& version) {
    using Status = SdkControlDecodeResult::Status;
    SdkControlDecodeResult result = DecodeControl(packet, version);
    switch (result.status) {
        case Status::Accepted: PostToHub(std::move(result.request)); return;
        case Status::NoBody: LogDropped("no version and control GUID"); return;
        case Status::WrongVersion:
            LogDropped("another version");
            SDKControlVekResultPack::QueueResult(result.guid, SdkResultCode::kWrongVersion, false);
            return;
        case Status::UnknownControl:
            LogDropped("unknown control");
            SDKControlVekResultPack::QueueResult(result.guid, SdkResultCode::kUnknownControl, false);
            return;
        case Status::BadArguments:
            LogDropped("arguments that do not decode");
            SDKControlVekResultPack::QueueResult(result.guid, SdkResultCode::kBadArguments, false);
            return;
    }
}

void SDKControlRoute::SetRequestSink(RequestSink sink) {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    g_sink = std::move(sink);
}

}  // namespace Quorvane
