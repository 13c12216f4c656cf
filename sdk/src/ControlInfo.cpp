#include "ControlInfo.h"

#include "common/utility/MsgPackBody.h"

namespace velnor {

const std::string& get_version() {
    static const std::string version = "2.6.0.1";
    return version;
}

// Version text, GUID, then the arguments of the control's kind.
std::string EncodeControlMessage(const IControlInfoBase& control) {
    Quorvane::utility::MsgPackBody body;
    auto& packer = body.Packer();
    body.PackString(get_version());
    body.PackString(control.GetGuid());
    if (auto* play = dynamic_cast<const PlayStateControl*>(&control)) {
        packer.pack(play->play);
    } else if (auto* period = dynamic_cast<const FramePeriodControl*>(&control)) {
        packer.pack(period->start);
    } else if (auto* job = dynamic_cast<const SwitchJobControl*>(&control)) {
        packer.pack_uint64(job->job_index);
    } else if (auto* exposure = dynamic_cast<const CameraExposeControl*>(&control)) {
        packer.pack_uint64(exposure->exposure);
    } else if (auto* laser = dynamic_cast<const LaserStateControl*>(&control)) {
        packer.pack_uint64(laser->laser_state);
    } else if (auto* level = dynamic_cast<const IOLevelSignalControl*>(&control)) {
        packer.pack_uint64(level->level);
    } else if (auto* length = dynamic_cast<const PointCloudLengthControl*>(&control)) {
        body.PackFloat64(length->length);
    } else if (auto* trigger = dynamic_cast<const ExtTriggerControl*>(&control)) {
        packer.pack(trigger->enable);
    } else if (auto* mode = dynamic_cast<const ScanModeControl*>(&control)) {
        packer.pack_int64(mode->mode);
    } else if (auto* fps = dynamic_cast<const ScanFPSControl*>(&control)) {
        body.PackFloat32(fps->fps);
    } else if (auto* source = dynamic_cast<const TriggerSourceControl*>(&control)) {
        packer.pack_int64(source->source);
    } else if (auto* roi = dynamic_cast<const ScanRoiControl*>(&control)) {
        packer.pack_int64(roi->selector);
        packer.pack_array(4);
        for (double value : roi->roi) {
            body.PackFloat64(value);
        }
    }
    return std::move(body.Text());
}

}  // namespace velnor
