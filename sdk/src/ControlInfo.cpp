#include "ControlInfo.h"

#include "MsgPack.h"

namespace velnor {

const std::string& get_version() {
    static const std::string version = "2.6.0.1";
    return version;
}

// Version text, GUID, then the arguments of the control's kind.
std::string EncodeControlMessage(const IControlInfoBase& control) {
    std::string body;
    com::MsgPackWriter writer(body);
    writer.PackString(get_version());
    writer.PackString(control.GetGuid());
    if (auto* play = dynamic_cast<const PlayStateControl*>(&control)) {
        writer.PackBool(play->play);
    } else if (auto* period = dynamic_cast<const FramePeriodControl*>(&control)) {
        writer.PackBool(period->start);
    } else if (auto* job = dynamic_cast<const SwitchJobControl*>(&control)) {
        writer.PackUnsigned(job->job_index);
    } else if (auto* exposure = dynamic_cast<const CameraExposeControl*>(&control)) {
        writer.PackUnsigned(exposure->exposure);
    } else if (auto* laser = dynamic_cast<const LaserStateControl*>(&control)) {
        writer.PackUnsigned(laser->laser_state);
    } else if (auto* level = dynamic_cast<const IOLevelSignalControl*>(&control)) {
        writer.PackUnsigned(level->level);
    } else if (auto* length = dynamic_cast<const PointCloudLengthControl*>(&control)) {
        writer.PackDouble(length->length);
    } else if (auto* trigger = dynamic_cast<const ExtTriggerControl*>(&control)) {
        writer.PackBool(trigger->enable);
    } else if (auto* mode = dynamic_cast<const ScanModeControl*>(&control)) {
        writer.PackSigned(mode->mode);
    } else if (auto* fps = dynamic_cast<const ScanFPSControl*>(&control)) {
        writer.PackFloat(fps->fps);
    } else if (auto* source = dynamic_cast<const TriggerSourceControl*>(&control)) {
        writer.PackSigned(source->source);
    } else if (auto* roi = dynamic_cast<const ScanRoiControl*>(&control)) {
        writer.PackSigned(roi->selector);
        writer.PackArrayHeader(4);
        for (double value : roi->roi) {
            writer.PackDouble(value);
        }
    }
    return body;
}

}  // namespace velnor
