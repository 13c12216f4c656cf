#include "Quorvane/sdk_server/SDKControlRoute.h"
#include "Quorvane/sdk_server/CommonSDKControlID.h"
#include "Quorvane/sdk_server/ISDkControlInfo.h"
#include "Quorvane/sdk_server/SdkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace Quorvane {
namespace {

using Id = CommonSDKControlID;
using Status = SdkControlDecodeResult::Status;
const std::string kRouteVersion = "2.6.0.1";

// Writes control bodies the way client programs do: msgpack objects in
// their shortest forms.
class ControlBodyWriter {
public:
    ControlBodyWriter& Text(const std::string& text) {
        if (text.size() < 32) {
            body_.push_back(static_cast<char>(0xA0 | text.size()));
        } else {
            body_.push_back('\xd9');
            body_.push_back(static_cast<char>(text.size()));
        }
        body_ += text;
        return *this;
    }
    ControlBodyWriter& Raw(const std::string& bytes) {
        body_ += bytes;
        return *this;
    }
    ControlBodyWriter& Unsigned(std::uint64_t value) {
        if (value < 128) return Raw(std::string(1, static_cast<char>(value)));
        if (value < 256) return Tagged('\xcc', value, 1);
        if (value < 65536) return Tagged('\xcd', value, 2);
        if (value <= 0xFFFFFFFFull) return Tagged('\xce', value, 4);
        return Tagged('\xcf', value, 8);
    }
    ControlBodyWriter& Double(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return Tagged('\xcb', bits, 8);
    }
    ControlBodyWriter& Request(const std::string& guid) { return Text(kRouteVersion).Text(guid); }
    // The packet: one string, its 32-bit length first.
    std::string Packet() const { return testing::SdkTextPacket(body_); }

private:
    ControlBodyWriter& Tagged(char tag, std::uint64_t value, int bytes) {
        body_.push_back(tag);
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
            body_.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
        return *this;
    }
    std::string body_;
};

SdkControlDecodeResult Decode(const ControlBodyWriter& body) {
    return SDKControlRoute::DecodeControl(body.Packet(), kRouteVersion);
}

template <class Info>
const Info* RecordOf(const SdkControlDecodeResult& result) {
    return result.request ? dynamic_cast<const Info*>(result.request->control_info_.get()) : nullptr;
}

TEST(SdkControlRoute, EachControlDecodesIntoItsRecord) {
    struct Case {
        const char* what;
        ControlBodyWriter body;
        std::function<bool(const SdkControlDecodeResult&)> check;
    };
    const Case cases[] = {
        {"play true", ControlBodyWriter().Request(Id::play_state_control_).Raw("\xc3"),
         [](const auto& r) { return RecordOf<PlayStateControlInfo>(r)->play_state_; }},
        {"soft trigger, extra objects ignored",
         ControlBodyWriter().Request(Id::soft_trigger_control_).Unsigned(7),
         [](const auto& r) { return RecordOf<SoftTriggerControlInfo>(r) && !r.request->interaction_; }},
        {"reboot", ControlBodyWriter().Request(Id::reboot_sensor_control_),
         [](const auto& r) { return RecordOf<RebootSensorControlInfo>(r) && r.request->interaction_; }},
        {"full image off", ControlBodyWriter().Request(Id::full_image_model_control_).Raw("\xc2"),
         [](const auto& r) { return !RecordOf<FullImageControlInfo>(r)->full_image_; }},
        {"frame period", ControlBodyWriter().Request(Id::frame_period_control_).Raw("\xc3"),
         [](const auto& r) { return RecordOf<FramePeriodControlInfo>(r)->period_flag_; }},
        {"job 4294967295", ControlBodyWriter().Request(Id::switch_job_control_).Unsigned(4294967295u),
         [](const auto& r) { return RecordOf<SwitchJobControlInfo>(r)->job_index_ == 4294967295u; }},
        {"exposure 4294967295",
         ControlBodyWriter().Request(Id::change_exposure_control_).Unsigned(4294967295u),
         [](const auto& r) { return RecordOf<ScanExposureControlInfo>(r)->exposure_ == 4294967295u; }},
        {"laser 2", ControlBodyWriter().Request(Id::change_laser_state_control_).Unsigned(2),
         [](const auto& r) { return RecordOf<LaserStateControlInfo>(r)->laser_state_ == 2; }},
        {"io level 255", ControlBodyWriter().Request(Id::io_trigger_state_control_).Unsigned(255),
         [](const auto& r) { return RecordOf<IOLevelSignalControlInfo>(r)->io_level_ == 255; }},
        {"cloud length", ControlBodyWriter().Request(Id::point_cloud_length_control_).Double(12.5),
         [](const auto& r) { return RecordOf<PointCloudLengthControlInfo>(r)->length_ == 12.5; }},
        {"scan mode -1", ControlBodyWriter().Request(Id::scan_model_control_).Raw("\xff"),
         [](const auto& r) { return RecordOf<ScanModelControlInfo>(r)->scan_model_ == -1; }},
        {"scan mode int32 min",
         ControlBodyWriter().Request(Id::scan_model_control_).Raw(std::string("\xd2\x80\0\0\0", 5)),
         [](const auto& r) { return RecordOf<ScanModelControlInfo>(r)->scan_model_ == INT32_MIN; }},
        {"ext trigger", ControlBodyWriter().Request(Id::ext_trigger_control_).Raw("\xc3"),
         [](const auto& r) { return RecordOf<ExtTriggerControlInfo>(r)->ext_trigger_; }},
        {"fps integer 200", ControlBodyWriter().Request(Id::scan_fps_control_).Unsigned(200),
         [](const auto& r) { return RecordOf<ScanFpsControlInfo>(r)->fps_ == 200.0f; }},
        {"fps float32",
         ControlBodyWriter().Request(Id::scan_fps_control_).Raw(std::string("\xca\x42\xc8\0\0", 5)),
         [](const auto& r) { return RecordOf<ScanFpsControlInfo>(r)->fps_ == 100.0f; }},
        // Numbers are taken as they come; the visitors judge them.
        {"cloud length NaN",
         ControlBodyWriter()
             .Request(Id::point_cloud_length_control_)
             .Double(std::numeric_limits<double>::quiet_NaN()),
         [](const auto& r) { return std::isnan(RecordOf<PointCloudLengthControlInfo>(r)->length_); }},
        {"fps beyond a float", ControlBodyWriter().Request(Id::scan_fps_control_).Double(1e300),
         [](const auto& r) { return std::isinf(RecordOf<ScanFpsControlInfo>(r)->fps_); }},
        {"roi value infinite",
         ControlBodyWriter()
             .Request(Id::scan_roi_control_)
             .Unsigned(0)
             .Raw("\x91")
             .Double(std::numeric_limits<double>::infinity()),
         [](const auto& r) { return std::isinf(RecordOf<ScanRoiControlInfo>(r)->roi_[0]); }},
        {"trigger source 3", ControlBodyWriter().Request(Id::trigger_source_control_).Unsigned(3),
         [](const auto& r) { return RecordOf<TriggerSourceControlInfo>(r)->trigger_source_ == 3; }},
        {"roi of two",
         ControlBodyWriter().Request(Id::scan_roi_control_).Unsigned(1).Raw("\x92").Double(1.5).Unsigned(2),
         [](const auto& r) {
             const auto* roi = RecordOf<ScanRoiControlInfo>(r);
             return roi->roi_selector_ == 1 && roi->roi_ == std::array<double, 4>{1.5, 2.0, 0.0, 0.0};
         }},
    };
    for (const Case& c : cases) {
        const SdkControlDecodeResult result = Decode(c.body);
        ASSERT_EQ(result.status, Status::Accepted) << c.what;
        ASSERT_TRUE(result.request && result.request->control_info_) << c.what;
        EXPECT_EQ(result.request->GetNotifyName(), CommonNotifyName::sdk_client_request_notify_);
        EXPECT_TRUE(c.check(result)) << c.what;
    }
}

TEST(SdkControlRoute, WhatDoesNotDecodeIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        std::string packet;
        Status status;
    };
    const auto packet = [](const ControlBodyWriter& body) { return body.Packet(); };
    const Case cases[] = {
        {"play as integer 1", packet(ControlBodyWriter().Request(Id::play_state_control_).Unsigned(1)),
         Status::BadArguments},
        {"play without its flag", packet(ControlBodyWriter().Request(Id::play_state_control_)),
         Status::BadArguments},
        {"io level 256", packet(ControlBodyWriter().Request(Id::io_trigger_state_control_).Unsigned(256)),
         Status::BadArguments},
        {"exposure 4294967296",
         packet(ControlBodyWriter().Request(Id::change_exposure_control_).Unsigned(4294967296u)),
         Status::BadArguments},
        {"job index beyond 32 bits",
         packet(ControlBodyWriter().Request(Id::switch_job_control_).Unsigned(1ull << 40)),
         Status::BadArguments},
        {"negative exposure", packet(ControlBodyWriter().Request(Id::change_exposure_control_).Raw("\xff")),
         Status::BadArguments},
        {"scan mode beyond int32",
         packet(ControlBodyWriter().Request(Id::scan_model_control_).Unsigned(1ull << 31)),
         Status::BadArguments},
        {"roi of five",
         packet(
             ControlBodyWriter().Request(Id::scan_roi_control_).Unsigned(0).Raw("\x95\x01\x02\x03\x04\x05")),
         Status::BadArguments},
        {"roi array cut short",
         packet(ControlBodyWriter().Request(Id::scan_roi_control_).Unsigned(0).Raw("\x92\x01")),
         Status::BadArguments},
        {"roi array32 claiming billions",
         packet(ControlBodyWriter()
                    .Request(Id::scan_roi_control_)
                    .Unsigned(0)
                    .Raw(std::string("\xdd\xff\xff\xff\xff", 5))),
         Status::BadArguments},
        {"float cut short", packet(ControlBodyWriter().Request(Id::scan_fps_control_).Raw("\xcb\x40")),
         Status::BadArguments},
        {"version with a blank",
         packet(ControlBodyWriter().Text("2.6.0.1 ").Text(Id::play_state_control_).Raw("\xc3")),
         Status::WrongVersion},
        {"lower-case GUID",
         packet(ControlBodyWriter().Request("8d28f952-b56d-41d1-8940-eafb8973e2a4").Raw("\xc3")),
         Status::UnknownControl},
        {"output-protocol GUID", packet(ControlBodyWriter().Request(Id::pnet_set_name_control_)),
         Status::UnknownControl},
        {"GUID that is no GUID", packet(ControlBodyWriter().Request("not a guid")), Status::NoBody},
        {"no GUID", packet(ControlBodyWriter().Text(kRouteVersion)), Status::NoBody},
        {"string length beyond the packet", std::string("\0\0\0\x10\xa7", 5), Status::NoBody},
        {"text length beyond the body",
         packet(ControlBodyWriter().Raw(std::string("\xdb\xff\xff\xff\xff", 5))), Status::NoBody},
        {"empty packet", std::string(), Status::NoBody},
    };
    for (const Case& c : cases) {
        const SdkControlDecodeResult result = SDKControlRoute::DecodeControl(c.packet, kRouteVersion);
        EXPECT_EQ(result.status, c.status) << c.what;
        EXPECT_FALSE(result.request) << c.what;
    }
}

TEST(SdkControlRoute, TheRoiReaderMovesPastWhatItReadOnly) {
    ControlBodyWriter roi;
    roi.Unsigned(3).Raw("\x94").Double(1).Double(2).Double(3).Double(4).Unsigned(9);
    std::string body = roi.Packet().substr(4);
    unsigned int offset = 0;
    const unsigned int size = static_cast<unsigned int>(body.size());
    auto info = MakeScanRoiControlInfo(body.data(), size, offset);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->roi_selector_, 3);
    EXPECT_EQ(info->roi_, (std::array<double, 4>{1, 2, 3, 4}));
    EXPECT_EQ(offset, size - 1);
    unsigned int beyond = size + 1;
    EXPECT_FALSE(MakeScanRoiControlInfo(body.data(), size, beyond));
    EXPECT_EQ(beyond, size + 1);
}

}  // namespace
}  // namespace Quorvane
