#pragma once

#include <string>

namespace Quorvane {

// Base of every in-process event passed through the hub. Receivers compare
// the name and then down-cast to the class that belongs to it.
class IStateNotify {
public:
    explicit IStateNotify(std::string name) : notify_name_(std::move(name)) {}
    virtual ~IStateNotify() = default;

    const std::string& GetNotifyName() const { return notify_name_; }

private:
    std::string notify_name_;
};

// One GUID text per notification kind; they never leave the process.
struct CommonNotifyName {
    static const std::string init_net_notify_;
    static const std::string init_logic_setting_notify_;
    static const std::string init_net_success_notify_;
    static const std::string backend_request_notify_;
    static const std::string backend_public_notify_;
    static const std::string sdk_client_request_notify_;
    static const std::string protocol_client_request_notify_;
    static const std::string protocol_multi_system_play_trigger_notify_;
    static const std::string switch_hand_shake_state_notify_;
    static const std::string switch_to_job_sync_state_notify_;
    static const std::string project_new_or_open_finished_notify_;
    static const std::string project_open_finished_notify_;
    static const std::string project_new_finished_notify_;
    static const std::string sync_job_info_to_all_modules_finished_notify_;
    static const std::string sync_all_assist_cur_info_vek_finished_notify_;
    static const std::string switch_to_run_time_state_notify_;
    static const std::string frontend_request_notify_;
    static const std::string reset_state_control_ptr_;
    static const std::string frontend_connected_state_notify_;
    static const std::string frontend_get_project_notify_;
    static const std::string clear_record_data_notify_;
    static const std::string frontend_play_states_notify_;
    static const std::string frontend_play_states_stop_notify_;
    static const std::string multi_syn_module_clear_cache_buffer_finish_notify_;
    static const std::string tool_re_run_once_notify_;
    static const std::string play_run_once_notify_;
    static const std::string active_tool_notify_;
    static const std::string reset_statics_state_notify_;
    static const std::string frame_rate_notify_;
    static const std::string frame_vek_state_notify_;
    static const std::string output_protocol_config_finish_notify_;
    static const std::string all_output_protocol_stop_notify_;
    static const std::string run_time_state_sync_finished_;
    static const std::string play_trigger_vistor_vek_finish_notify_;
    static const std::string soft_trigger_visitor_vek_finish_notify_;
    static const std::string frame_period_toggle_vek_finish_notify_;
    static const std::string switch_job_vek_finish_notify_;
    static const std::string sensor_matrix_change_notify_;
    static const std::string vek_cmd_logic_and_core_visitor_finish_notify_;
    static const std::string need_master_and_assist_adjust_fps_notify_;
    static const std::string gen_assist_and_master_info_finished_notify_;
    static const std::string pnet_set_name_vistor_vek_finish_notify_;
    static const std::string exposure_change_finish_notify_;
    static const std::string laser_state_change_finish_notify_;
    static const std::string full_image_model_change_finish_notify_;
    static const std::string io_level_signal_state_change_finish_notify_;
    static const std::string language_switch_finish_notify_;
    static const std::string point_cloud_length_vek_finish_notify_;
    static const std::string sdk_scan_fps_vek_finish_notify_;
    static const std::string sdk_scan_model_vek_finish_notify_;
    static const std::string sdk_ext_trigger_vek_finish_notify_;
    static const std::string sdk_trigger_source_vek_finish_notify_;
    static const std::string scan_roi_control_vek_finish_notify_;
};

// Identify a device's kind to the outside (the sensor announcement, the
// desktop program and the client SDK).
struct DeviceTypeFlag {
    static const std::string main_sensor_type_guid_;
    static const std::string asssist_sensor_type_guid_;
    static const std::string accelerator_type_guid_;
    static const std::string emulator_type_guid_;
};

}  // namespace Quorvane
