/*
 * Turns a control packet from an SDK client into a typed request and posts it to the hub.
 * RouteControl has DecodeControl check the length prefix, the version and the GUID, then read the
 * arguments that GUID calls for through a ControlBodyReader. An accepted request goes to the
 * installed sink if there is one, otherwise to the running hub. Only arguments that do not decode
 * are answered with a result code; other refused packets are ignored. The sink is the state shared
 * between threads and is touched only under its mutex.
 */
#include "Quorvane/sdk_server/SDKControlRoute.h"

#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SDKControlVekResultPack.h"

#include <msgpack.hpp>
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
// Bounds the writes into the record's roi_ array. It is tighter than the unpack limit of 16, so an
// array of five numbers unpacks but is still refused.
constexpr std::uint32_t kMaxRoiValues = 4;

// What one control body may hold: requests are under 200 bytes, with at
// most one array of four numbers and no maps.
const msgpack::unpack_limit kControlBodyLimits(/*array=*/16, /*map=*/16, /*str=*/4096, /*bin=*/4096,
                                               /*ext=*/4096, /*depth=*/4);

// Reads the msgpack objects of one control body, each unpacked by msgpack-c
// within the limits above. Every read checks the type it asks for and its
// range; a failed read leaves the offset where it was. An array's elements
// are read one by one after its header.
class ControlBodyReader {
public:
    ControlBodyReader(const char* data, std::size_t size, std::size_t offset)
        : data_(data), size_(size), offset_(offset) {}

    std::size_t Offset() const { return offset_; }

    // str or bin.
    bool ReadText(std::string& text) {
        return Read([&](const msgpack::object& object) {
            if (object.type == msgpack::type::STR) {
                // Copied, because the unpacked object that owns the characters is gone once the
                // read returns.
                text.assign(object.via.str.ptr, object.via.str.size);
                return true;
            }
            if (object.type == msgpack::type::BIN) {
                text.assign(object.via.bin.ptr, object.via.bin.size);
                return true;
            }
            return false;
        });
    }

    bool ReadBool(bool& value) {
        return Read([&](const msgpack::object& object) {
            if (object.type != msgpack::type::BOOLEAN) {
                return false;
            }
            value = object.via.boolean;
            return true;
        });
    }

    bool ReadUnsigned(std::uint64_t max, std::uint64_t& value) {
        return Read([&](const msgpack::object& object) {
            // The type is tested first, since u64 is the valid union member only for a
            // non-negative integer. With max 255, a value of 255 passes and 256 is refused.
            if (object.type != msgpack::type::POSITIVE_INTEGER || object.via.u64 > max) {
                return false;
            }
            value = object.via.u64;
            return true;
        });
    }

    bool ReadSigned32(std::int32_t& value) {
        return Read([&](const msgpack::object& object) {
            std::int64_t wide = 0;
            // msgpack-c keeps non-negative integers in u64 and negative ones in i64, so each side
            // has its own range test: 2147483647 and -2147483648 pass, 2147483648 fails.
            if (object.type == msgpack::type::POSITIVE_INTEGER &&
                object.via.u64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                wide = static_cast<std::int64_t>(object.via.u64);
            } else if (object.type == msgpack::type::NEGATIVE_INTEGER &&
                       object.via.i64 >= std::numeric_limits<std::int32_t>::min()) {
                wide = object.via.i64;
            } else {
                return false;
            }
            value = static_cast<std::int32_t>(wide);
            return true;
        });
    }

    // float 32, float 64 or any integer.
    bool ReadNumber(double& value) {
        return Read([&](const msgpack::object& object) {
            switch (object.type) {
                case msgpack::type::FLOAT32:
                case msgpack::type::FLOAT64:
                    // msgpack-c widens a 32-bit float to double when unpacking, so f64 holds the
                    // value for both float types.
                    value = object.via.f64;
                    return true;
                case msgpack::type::POSITIVE_INTEGER:
                    value = static_cast<double>(object.via.u64);
                    return true;
                case msgpack::type::NEGATIVE_INTEGER:
                    value = static_cast<double>(object.via.i64);
                    return true;
                default:
                    return false;
            }
        });
    }

    bool ReadArrayHeader(std::uint32_t& count) {
        if (InArray()) {
            return false;  // no request nests arrays
        }
        std::size_t next = offset_;
        msgpack::object_handle array;
        if (!Unpack(next, array) || array.get().type != msgpack::type::ARRAY) {
            return false;
        }
        // Unpacking has already read the whole array, so the offset moves past its last element
        // here while the elements are handed out from this handle. Keeping the handle keeps the
        // memory they point into alive.
        array_ = std::move(array);
        array_position_ = 0;
        count = array_.get().via.array.size;
        offset_ = next;
        return true;
    }

private:
    // False for the default handle, which holds nil, for an empty array, and once the last element
    // is taken; reads then go on from the offset behind the array.
    bool InArray() const { return array_.get().type == msgpack::type::ARRAY && array_position_ < array_.get().via.array.size; }

    // False, with the exception kept inside, when the bytes at the offset do
    // not hold one whole object within the limits.
    bool Unpack(std::size_t& next, msgpack::object_handle& handle) const {
        if (next >= size_) {
            return false;
        }
        try {
            // Moves next past the object it read. The exceptions for truncated input and for
            // exceeded limits both derive from std::exception, so they end up as a plain false.
            handle = msgpack::unpack(data_, size_, next, nullptr, nullptr, kControlBodyLimits);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Hands the next object (an element of the array being read, or the
    // object at the offset) to accept; moves on only when it is accepted.
    template <class Accept>
    bool Read(Accept accept) {
        if (InArray()) {
            // An element that is refused stays current, so the same element can be read again as
            // another type.
            if (!accept(array_.get().via.array.ptr[array_position_])) {
                return false;
            }
            ++array_position_;
            return true;
        }
        // Works on a copy of the offset, so an object that unpacks but has the wrong type or range
        // is not consumed.
        std::size_t next = offset_;
        msgpack::object_handle handle;
        if (!Unpack(next, handle) || !accept(handle.get())) {
            return false;
        }
        offset_ = next;
        return true;
    }

    const char* data_;
    std::size_t size_;
    std::size_t offset_;
    msgpack::object_handle array_;
    std::uint32_t array_position_ = 0;
};

// Accepts the 8-4-4-4-12 form: 36 characters with dashes at 8, 13, 18 and 23 and hex digits of
// either case elsewhere. It checks the form only; whether the GUID is served is decided later.
bool IsGuidText(const std::string& text) {
    if (text.size() != kGuidLength) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because isxdigit is undefined for a negative char, which a byte above
        // 127 can be.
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
    // Separates the two reasons for a null result: it stays false when a served GUID has bad
    // arguments and turns true only when no branch matches. The region-of-interest GUID has no
    // branch here because DecodeControl sends it to MakeScanRoiControlInfo first.
    unknown = false;
    std::uint64_t value = 0;
    double number = 0.0;
    if (guid == Id::play_state_control_) {
        auto info = Make<PlayStateControlInfo>(guid);
        return reader.ReadBool(info->play_state_) ? info : nullptr;
    }
    // Carries no arguments, so this record cannot fail to decode; the reboot record below is the
    // same.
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
        // Read into a 64-bit value with the field's own maximum as the limit, so the narrowing
        // cast below cannot lose bits. The other unsigned fields follow the same pattern.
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
        // The limit is that of the 8-bit field: 300 is refused as a bad argument instead of being
        // cut to 44.
        if (!reader.ReadUnsigned(std::numeric_limits<std::uint8_t>::max(), value)) {
            return nullptr;
        }
        info->io_level_ = static_cast<std::uint8_t>(value);
        return info;
    }
    if (guid == Id::point_cloud_length_control_) {
        auto info = Make<PointCloudLengthControlInfo>(guid);
        return reader.ReadNumber(info->length_) ? info : nullptr;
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
        // A NaN passes this read, fails the range comparison below and so becomes an infinity as
        // well; 1e39 becomes plus infinity and -1e39 minus infinity.
        if (!reader.ReadNumber(number)) {
            return nullptr;
        }
        // A rate beyond a float's range becomes an infinity (a plain
        // conversion is undefined), which the rate visitor refuses.
        info->fps_ = std::abs(number) <= std::numeric_limits<float>::max()
                         ? static_cast<float>(number)
                         : static_cast<float>(std::copysign(std::numeric_limits<double>::infinity(), number));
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
        // Held while the sink runs, so a sink must not call SetRequestSink, which would lock the
        // same mutex again. In return, once SetRequestSink has returned, the previous sink is no
        // longer being called. The hub route below runs without the lock.
        std::lock_guard<std::mutex> lock(g_sink_mutex);
        if (g_sink) {
            g_sink(std::move(request));
            return;
        }
    }
    // Checked before Instance is used, so a packet that arrives before the hub starts or after it
    // is destroyed is logged and dropped.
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
    // Of several threads that see a new second at once, the exchange lets one write the line; the
    // others count their packet as suppressed. The count is reset to 0 as it is reported.
    if (now != last && lastLog.compare_exchange_strong(last, now)) {
        spdlog::warn("SDK control packet dropped: {} ({} more since the last report)", why, suppressed.exchange(0));
    } else {
        ++suppressed;
    }
}

}  // namespace

// Reads a signed selector and then an array of up to four numbers, starting at offset. On success
// offset is moved past the array; on any failure it is left alone and null is returned. An offset
// equal to size is allowed in but fails at the first read.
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
    // A shorter array is accepted and sets only the leading entries: two numbers write roi_[0] and
    // roi_[1] and leave the rest as the record was made.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!reader.ReadNumber(info->roi_[i])) {
            return nullptr;
        }
    }
    offset = static_cast<unsigned int>(reader.Offset());
    return info;
}

// Checks in a fixed order: length, version text, GUID form, version match, then arguments. A
// failure before the GUID is known returns the result as constructed, with no GUID to answer to.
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
        // The first byte ends up highest: 00 00 01 2C gives 1 x 256 + 44 = 300. The cast keeps
        // bytes above 127 from being sign-extended.
        length = (length << 8) | static_cast<unsigned char>(packet[i]);
    }
    // The size check above keeps this subtraction from wrapping. The body may be shorter than the
    // rest of the packet, and the reader is then bounded by the length, not by the packet.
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
    // Compared before the GUID is looked up, so a packet with another version is reported as such
    // even when its GUID is unknown too.
    if (bodyVersion != version) {
        result.status = Status::WrongVersion;
        return result;
    }
    std::shared_ptr<ISDkControlInfo> info;
    bool unknown = false;
    if (guid == CommonSDKControlID::scan_roi_control_) {
        // The reader has consumed the version and the GUID, so its offset is where the arguments
        // begin; the region-of-interest decoder makes its own reader from there.
        unsigned int offset = static_cast<unsigned int>(reader.Offset());
        info = MakeScanRoiControlInfo(body, static_cast<unsigned int>(length), offset);
    } else {
        info = DecodeRecord(guid, reader, unknown);
    }
    // Tested before the null check, because an unknown GUID also leaves info null and would
    // otherwise be reported as bad arguments.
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
    // True for every control but the soft trigger.
    result.request->interaction_ = guid != CommonSDKControlID::soft_trigger_control_;
    result.status = Status::Accepted;
    return result;
}

void SDKControlRoute::RouteControl(const std::string& packet, const std::string& version) {
    using Status = SdkControlDecodeResult::Status;
    SdkControlDecodeResult result = DecodeControl(packet, version);
    switch (result.status) {
        case Status::Accepted: PostToHub(std::move(result.request)); return;
        // Ignored without a word: the client learns nothing.
        case Status::NoBody:
        case Status::WrongVersion:
        case Status::UnknownControl:
            return;
        case Status::BadArguments:
            LogDropped("arguments that do not decode");
            // Answers under the GUID the client sent, which is set whenever this status is
            // returned. The log line above is rate limited, but this result is queued for each
            // such packet.
            SDKControlVekResultPack::QueueResult(result.guid, SdkResultCode::kBadArguments, false);
            return;
    }
}

// Replaces the sink for all later requests; an empty function puts the hub route back. It waits
// for a sink call in progress to finish.
void SDKControlRoute::SetRequestSink(RequestSink sink) {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    g_sink = std::move(sink);
}

}  // namespace Quorvane
