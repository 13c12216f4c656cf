#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/command/Command.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Live scan data for the desktop program: the periodic profile report, the
// raw camera image with its light points (a msgpack buffer), the image
// request and the data command that carries one scan parameter model.
namespace Quorvane::command {

class CaptureOriginCmdRequest : public VekCommand {
public:
    explicit CaptureOriginCmdRequest(const std::string& guid);
    void VekInLogicMoule() override {}
    // Marks logic work while the live image replies are within the limit.
    void VekInCoreModulePost() override;
};

class CaptureOriginImageCmdReply : public VekCommand {
public:
    // (column x, row y, second attribute byte, first attribute byte)
    using LightPoint = std::tuple<double, double, std::int32_t, std::int32_t>;

    explicit CaptureOriginImageCmdReply(const std::string& guid);
    CaptureOriginImageCmdReply(const CaptureOriginImageCmdReply&) = delete;
    CaptureOriginImageCmdReply& operator=(const CaptureOriginImageCmdReply&) = delete;
    ~CaptureOriginImageCmdReply() override;

    void VekInLogicMoule() override;
    void VekInReconstructionModulePre() override;
    void VekInCoreModulePost() override;
    std::shared_ptr<std::string> ConvertToBuffer() const override;
    // False, with the fields read before kept, for a buffer that ends early
    // or holds another type than the layout says.
    bool ConvertFromBuffer(std::shared_ptr<std::string> buffer) override;

    static bool IsAllowedToAllocate();
    static std::uint32_t LiveReplies() { return current_allocate_size_.load(); }

    static constexpr std::uint32_t max_allowed_size_ = 10;

    std::uint32_t channels = 3;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t material_setting[3] = {0, 0, 0};
    std::string device_id;
    std::vector<LightPoint> light_points;
    bool main_sensor = true;

private:
    // Replies alive at any moment, whoever holds them.
    static std::atomic<std::uint32_t> current_allocate_size_;
};

// Fills a reply from an image record (frame number, image, light points):
// the image's bytes row by row and the light points appended. An image
// without rows or columns, or of samples wider than a byte, leaves the
// image fields as they were.
void CaptureOriginImageCmdReplyFillBufferInternal(CaptureOriginImageCmdReply& reply, const ImageFrame& record);

class GetScanProfileCmd : public VekCommand {
public:
    struct ProfileDataInfo {
        std::vector<std::int16_t> raw_z;
        std::vector<std::int16_t> raw_x;
        std::vector<double> real_z;
        std::vector<double> real_x;
        bool color_flag = false;
        std::vector<std::pair<std::int32_t, std::int32_t>> color_exposure_map;
        std::vector<std::uint32_t> color_flags;
        double step = 0.0;
        double start = 0.0;
        double resolution_x = 0.0;
        double resolution_z = 0.0;
        double trans_x = 0.0;
        double trans_z = 0.0;
        bool uniform_sampling = true;
    };
    using InfoPtr = std::shared_ptr<ProfileDataInfo>;
    struct SensorProfile {
        std::string show_name;
        std::uint32_t row_index = 0;
        std::uint32_t column_index = 0;
        InfoPtr profile;
    };
    struct Group {
        std::vector<InfoPtr> list;
        std::string show_name;
    };

    explicit GetScanProfileCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    void VekInCoreModulePost() override;

    static InfoPtr MakeInfo(const scan::ProfileData& profile);

    std::vector<SensorProfile> src_profiles;
    Group top_profile;
    Group bottom_profile;
    std::vector<InfoPtr> cur_tool_data_source;
};

class ModifyScanSettingCmd : public DataCommand {
public:
    explicit ModifyScanSettingCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string parameter_serialize_string;
};

}  // namespace Quorvane::command
