#include "Quorvane/sdk_server/CommonSDKControlID.h"

#include "Quorvane/core/ProtocolClientControlIds.h"

namespace Quorvane {

const std::string CommonSDKControlID::play_state_control_ = protocol_client::kPlayStateControlId;
const std::string CommonSDKControlID::pnet_set_name_control_ = protocol_client::kPnetSetNameControlId;
const std::string CommonSDKControlID::soft_trigger_control_ = "C69C166B-82DD-41E5-A260-CED99C4394C9";
const std::string CommonSDKControlID::reboot_sensor_control_ = "4C2B5E49-D179-4F3A-9502-50BA5BBE2CD6";
const std::string CommonSDKControlID::full_image_model_control_ = "576C14F9-40E7-485D-9183-CFF1646F29D2";
const std::string CommonSDKControlID::frame_period_control_ = "E9E329F1-E49A-4570-B002-5530215184FA";
const std::string CommonSDKControlID::switch_job_control_ = protocol_client::kSwitchJobControlId;
const std::string CommonSDKControlID::change_exposure_control_ = "4E7853AD-DCB5-4798-A9AC-418BFFD799DD";
const std::string CommonSDKControlID::change_laser_state_control_ = "D027EB72-F1CB-482A-9BCE-A99F336F4BAD";
const std::string CommonSDKControlID::io_trigger_state_control_ = "25D9BF2D-AE16-4605-8E6E-C0C569E719E7";
const std::string CommonSDKControlID::point_cloud_length_control_ = "2D03142E-9DD8-DF11-7B86-187D8468775C";
const std::string CommonSDKControlID::scan_model_control_ = "75589271-C2EA-4C55-A3C9-08789A0A1080";
const std::string CommonSDKControlID::ext_trigger_control_ = "3FA21F0A-594D-410A-A346-CAD53CB514FF";
const std::string CommonSDKControlID::scan_fps_control_ = "79E3B2E9-0B22-4579-B875-C64FE8EA5220";
const std::string CommonSDKControlID::trigger_source_control_ = "CB1F9CDC-E24D-4953-A4FB-A0D0013BA08D";
const std::string CommonSDKControlID::scan_roi_control_ = "842E7DAB-7427-413A-ABBA-885EB35D40D4";

const std::string roi_need_assist_process_notify_ = "7143F699-0E3A-486B-BAD2-550755A55BA1";

}  // namespace Quorvane
