/*
 * Declares the two publication commands and the function that registers them with the factory.
 * Their members carry the decoded data from the logic step, which fills them, to the GUI step,
 * which reads them. A null frame_ or a false decoded_ means there is nothing to show.
 */
#pragma once

// The scan publications: profile frames and camera images. The logic step
// decodes the publication into objects shared with the views, the GUI step
// puts them on the hub.

#include "command/FrameProfileDataInfo.h"
#include "command/ImageBufferObject.h"
#include "command/VekCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::command {

class CommandFactory;

class GetScanProfileCmd : public VekCommand {
public:
    static constexpr const char* kGuid = "2FF9A41F-CD80-4C9C-84D5-F748C05E47E3";
    explicit GetScanProfileCmd(const std::string& guid = kGuid);

    bool ConvertFromJsonValue(const Json::Value& value) override;
    void RunLogic() override;
    void UpdateUI() override;

    // The frame may be shared with the views and with a later command for the same text, so
    // callers must not change it.
    std::shared_ptr<FrameProfileDataInfo> GetFrame() const { return frame_; }

private:
    std::shared_ptr<FrameProfileDataInfo> frame_;
};

class CaptureOriginCmdRequest : public VekCommand {
public:
    static constexpr const char* kGuid = "D325A6E1-F326-47E9-8228-F69C13A546D9";
    static constexpr const char* kSecondGuid = "3FA67F29-E5D5-45B0-AE78-69DC37854BAA";
    explicit CaptureOriginCmdRequest(const std::string& guid = kGuid);

    bool ConvertFromJsonValue(const Json::Value& value) override;
    void RunLogic() override;
    void UpdateUI() override;

    const std::string& GetDeviceId() const { return device_id_; }
    bool HasImage() const { return decoded_; }

private:
    bool decoded_ = false;
    // In message order: three plain values, then bytes per pixel, width and height.
    std::uint32_t values_[6] = {0, 0, 0, 0, 0, 0};
    std::shared_ptr<std::vector<std::uint8_t>> image_bytes_ = std::make_shared<std::vector<std::uint8_t>>();
    std::vector<LightPoint> light_points_;
    std::string device_id_;
};

void RegisterScanPublicationCommands(CommandFactory& factory);

}  // namespace Quorvane::command
