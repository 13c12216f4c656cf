#include "Quorvane/Tools/surface/StreamCloudOffer.h"

#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/surface/StreamCloudHeights.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <utility>

namespace Quorvane::tools {

struct StreamCloudOffer::Slot {
    std::shared_ptr<scan::ScanPointCloudMesh> cloud;
    std::shared_ptr<std::string> packed;
};

StreamCloudOffer::StreamCloudOffer() : slot_(std::make_shared<Slot>()) {}

void StreamCloudOffer::Publish(std::shared_ptr<scan::ScanPointCloudMesh> cloud) {
    slot_->cloud = std::move(cloud);
    if (!slot_->cloud) {
        slot_->packed.reset();
        return;
    }
    StreamCloudHeights::Rebuild16Bit(*slot_->cloud);
    // A new string each time: a reader holding the previous one keeps its bytes.
    slot_->packed = std::make_shared<std::string>();
    event::EventManager::Instance().mesh_serializer_callbacks(slot_->cloud.get(), slot_->packed);
}

void StreamCloudOffer::Withdraw() {
    slot_->cloud.reset();
    slot_->packed.reset();
}

std::shared_ptr<scan::ScanPointCloudMesh> StreamCloudOffer::RunInput(CommonPointCloudTool& tool,
                                                                     const Tool::MeshGroup& top,
                                                                     const Tool::MeshGroup& bottom) {
    tool.SetResult(kPointCloudStatusOk);
    auto clouds = tool.GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        Withdraw();
        tool.SetResult(kPointCloudStatusNoInput);
        return nullptr;
    }
    return clouds.front();
}

void StreamCloudOffer::Share(const Tool& tool, const std::shared_ptr<parameter::Parameter>& parameter,
                             bool on) const {
    if (!parameter) {
        return;
    }
    auto& shares = ToolParameterShareManager::Instance();
    if (!on) {
        shares.UnRegisterParameter(parameter->GetRunTimeGuid());
        return;
    }
    const std::string display = tool.GetShowNameIdentify().empty() ? tool.GetName() : tool.GetShowName();
    shares.RegisterParameter(tool.GetRunTimeGuid(), display, parameter, [slot = slot_](void*, void* result) {
        if (result == nullptr) {
            return;
        }
        if (auto* out = *static_cast<PointCloudStreamResult**>(result)) {
            out->cloud = slot->cloud;
            out->packed = slot->packed;
        }
    });
}

void StreamCloudOffer::Unshare(const std::shared_ptr<parameter::Parameter>& parameter) {
    if (parameter && ToolParameterShareManager::IsStartedUp() && !ToolParameterShareManager::IsDestroyed()) {
        ToolParameterShareManager::Instance().UnRegisterParameter(parameter->GetRunTimeGuid());
    }
}

std::shared_ptr<scan::ScanPointCloudMesh> StreamCloudOffer::HeaderOf(const scan::ScanPointCloudMesh& source) {
    auto cloud = std::make_shared<scan::ScanPointCloudMesh>();
    cloud->width_ = source.width_;
    cloud->height_ = source.height_;
    cloud->is_16bit_type_ = source.is_16bit_type_;
    cloud->angle_ = source.angle_;
    cloud->x_centred_ = source.x_centred_;
    cloud->y_pitch_ = source.y_pitch_;
    cloud->x_pitch_ = source.x_pitch_;
    cloud->z_pitch_ = source.z_pitch_;
    cloud->rotation_ = source.rotation_;
    cloud->y_centre_ = source.y_centre_;
    // Kept, so the 16-bit form of a height far from 0 still decodes to it.
    cloud->z_offset_ = source.z_offset_;
    cloud->x_origin_ = source.x_origin_;
    cloud->x_end_ = source.x_end_;
    cloud->y_origin_ = source.y_origin_;
    cloud->y_end_ = source.y_end_;
    cloud->z_min_ = source.z_min_;
    cloud->z_max_ = source.z_max_;
    cloud->header_reserved_ = source.header_reserved_;
    cloud->has_intensity_ = source.has_intensity_;
    cloud->count_limits_ = source.count_limits_;
    return cloud;
}

std::shared_ptr<scan::ScanPointCloudMesh> StreamCloudOffer::Cloud() const {
    return slot_->cloud;
}

std::shared_ptr<std::string> StreamCloudOffer::Packed() const {
    return slot_->packed;
}

}  // namespace Quorvane::tools
