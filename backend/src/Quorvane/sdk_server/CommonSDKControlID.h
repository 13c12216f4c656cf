#pragma once

#include <string>

namespace Quorvane {

// The GUIDs that name every SDK control request (and the three requests of
// the output protocols). Shared with the client library: they never change.
struct CommonSDKControlID {
    static const std::string play_state_control_;
    static const std::string pnet_set_name_control_;
    static const std::string soft_trigger_control_;
    static const std::string reboot_sensor_control_;
    static const std::string full_image_model_control_;
    static const std::string frame_period_control_;
    static const std::string switch_job_control_;
    static const std::string change_exposure_control_;
    static const std::string change_laser_state_control_;
    static const std::string io_trigger_state_control_;
    static const std::string point_cloud_length_control_;
    static const std::string scan_model_control_;
    static const std::string ext_trigger_control_;
    static const std::string scan_fps_control_;
    static const std::string trigger_source_control_;
    static const std::string scan_roi_control_;
};

// The notification with which the ROI control's visitor tells the ROI
// control that the assist sensors have to process the new ROI.
extern const std::string roi_need_assist_process_notify_;

}  // namespace Quorvane
