#include "Quorvane/core/IStateNotify.h"

namespace Quorvane {

const std::string CommonNotifyName::init_net_notify_ = "FF510674-F0E1-49D4-9AE9-BA8A47B781B6";
const std::string CommonNotifyName::init_logic_setting_notify_ = "619F869E-8A4E-439E-8A2A-C335C0877847";
const std::string CommonNotifyName::init_net_success_notify_ = "65EF3007-F1AA-4F86-BCFA-E25AAAF2AFBE";
const std::string CommonNotifyName::backend_request_notify_ = "494F2A8F-5A49-49CB-99A4-D794B6CBB0FC";
const std::string CommonNotifyName::backend_public_notify_ = "52BA12FE-6489-43A6-B480-2E2FE0FCDCB1";
const std::string CommonNotifyName::sdk_client_request_notify_ = "E37B8995-3F63-4A28-994E-B952F598F7A0";
const std::string CommonNotifyName::protocol_client_request_notify_ = "D857F796-4066-4AEA-8BB6-DF24323A20D7";
const std::string CommonNotifyName::protocol_multi_system_play_trigger_notify_ = "AA14B90A-C22A-4BAE-8EF0-62B8A9299877";
const std::string CommonNotifyName::switch_hand_shake_state_notify_ = "9AE1299F-EDE7-47CF-9240-427651C6114E";
const std::string CommonNotifyName::switch_to_job_sync_state_notify_ = "CE654B96-97C6-46DD-8DC4-A97BB89E5512";
const std::string CommonNotifyName::project_new_or_open_finished_notify_ = "301AAAF6-B7A6-440F-9F70-0DD4B3470921";
const std::string CommonNotifyName::project_open_finished_notify_ = "2D794D16-F23E-4E46-BF2F-8D588B58C67D";
const std::string CommonNotifyName::project_new_finished_notify_ = "3BFA9FCD-B631-4C5E-86D7-94EB498DF0BF";
const std::string CommonNotifyName::sync_job_info_to_all_modules_finished_notify_ = "72FE72AB-49E2-4D25-95C5-49D01CE466FA";
const std::string CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_ = "096888CA-9FAF-4770-BA6B-71215CCCB384";
const std::string CommonNotifyName::switch_to_run_time_state_notify_ = "38D22457-E5F7-44E7-AFAA-B1462FB8CEB7";
const std::string CommonNotifyName::frontend_request_notify_ = "99CF53F9-6027-4C35-AEE7-2B2423DD6324";
const std::string CommonNotifyName::reset_state_control_ptr_ = "368F8459-88CA-49F5-A305-89F85F2B4DEB";
const std::string CommonNotifyName::frontend_connected_state_notify_ = "8EC619D7-7BDB-4FA4-AFC8-6E73E8EC7571";
const std::string CommonNotifyName::frontend_get_project_notify_ = "82B952FF-C343-4FE0-ABAD-85DC633A7539";
const std::string CommonNotifyName::clear_record_data_notify_ = "2413FD90-A812-41EA-9454-DE5255D66E1C";
const std::string CommonNotifyName::frontend_play_states_notify_ = "A2C39E11-7FA8-45C7-875C-DBDF9DB79ACC";
const std::string CommonNotifyName::frontend_play_states_stop_notify_ = "8B06FBB7-E3C1-4EAE-BF06-A7923170CC7D";
const std::string CommonNotifyName::multi_syn_module_clear_cache_buffer_finish_notify_ = "E1CDB3E9-88C7-426A-AF8E-15C44B5ABF02";
const std::string CommonNotifyName::tool_re_run_once_notify_ = "1956F821-2DA0-4460-80BA-7BFCA4EA6C92";
const std::string CommonNotifyName::play_run_once_notify_ = "5059873F-5781-4290-A582-437D1BDC0977";
const std::string CommonNotifyName::active_tool_notify_ = "23737694-D2AE-4609-9087-D68C05CBBCCA";
const std::string CommonNotifyName::reset_statics_state_notify_ = "60274519-FE68-4724-9040-BC1EC7322972";
const std::string CommonNotifyName::frame_rate_notify_ = "E5ADC83C-3583-4375-9F6E-6CDE344716BF";
const std::string CommonNotifyName::frame_vek_state_notify_ = "5A717B06-B73C-4C42-A978-8142185060E1";
const std::string CommonNotifyName::output_protocol_config_finish_notify_ = "A768F5F9-4C71-41B8-BFDF-E6C17A1622FA";
const std::string CommonNotifyName::all_output_protocol_stop_notify_ = "3184D403-3718-411C-9732-E2AAD2D5A576";
const std::string CommonNotifyName::run_time_state_sync_finished_ = "D18EF62A-56ED-4EC3-BB76-CD1519513D5A";
const std::string CommonNotifyName::play_trigger_vistor_vek_finish_notify_ = "B9F4157C-7DD0-4E6C-BC1F-95471300DA7E";
const std::string CommonNotifyName::soft_trigger_visitor_vek_finish_notify_ = "1567B5E2-2AC6-417A-B31F-15A3B3F585A4";
const std::string CommonNotifyName::frame_period_toggle_vek_finish_notify_ = "492C80C6-605E-4A56-A193-D4210E093710";
const std::string CommonNotifyName::switch_job_vek_finish_notify_ = "FD4BEB07-C33D-4A85-9B0F-070FFCE230D2";
const std::string CommonNotifyName::sensor_matrix_change_notify_ = "395D9AD3-D21D-44EE-8687-462D363FAC7B";
const std::string CommonNotifyName::vek_cmd_logic_and_core_visitor_finish_notify_ = "6B9E62F3-44C9-400C-8ABF-B6E83748C89A";
const std::string CommonNotifyName::need_master_and_assist_adjust_fps_notify_ = "57AAA0E8-8178-45F4-A9C9-80804443906E";
const std::string CommonNotifyName::gen_assist_and_master_info_finished_notify_ = "CDAD5D2E-5A79-4017-BFDC-C986DB752329";
const std::string CommonNotifyName::pnet_set_name_vistor_vek_finish_notify_ = "E0105537-0C26-49FE-BE69-F29CC5F82E4D";
const std::string CommonNotifyName::exposure_change_finish_notify_ = "69C6F5B5-BBB3-4F1F-A633-86A392D2A888";
const std::string CommonNotifyName::laser_state_change_finish_notify_ = "C52AB699-ABF2-45D4-9A1E-AD458E8A82EE";
const std::string CommonNotifyName::full_image_model_change_finish_notify_ = "770D0021-BD50-4F51-A109-647763AD0273";
const std::string CommonNotifyName::io_level_signal_state_change_finish_notify_ = "32B2F3EC-8696-46A6-B287-2D394223225D";
const std::string CommonNotifyName::language_switch_finish_notify_ = "D1139236-77FD-426D-8AA0-E78C1DB3007A";
const std::string CommonNotifyName::point_cloud_length_vek_finish_notify_ = "FA5C86D9-8CC9-A68A-DDCB-2B053501595A";
const std::string CommonNotifyName::sdk_scan_fps_vek_finish_notify_ = "F0374F5D-4783-4A0D-9FB0-225B54287DFF";
const std::string CommonNotifyName::sdk_scan_model_vek_finish_notify_ = "12EB36EA-68BD-40D5-A4F6-DC009A2E5D25";
const std::string CommonNotifyName::sdk_ext_trigger_vek_finish_notify_ = "47C341B9-3B86-45F2-9446-4CECA2D5849C";
const std::string CommonNotifyName::sdk_trigger_source_vek_finish_notify_ = "4DA747A2-6B1A-4C84-BEA4-FA5894C80FF3";
const std::string CommonNotifyName::scan_roi_control_vek_finish_notify_ = "A5CC0B8D-4D99-4349-AE5F-3CB444EB1296";

const std::string DeviceTypeFlag::main_sensor_type_guid_ = "8CF9F080-3961-47EC-89E1-0D3AA9B8B67C";
const std::string DeviceTypeFlag::asssist_sensor_type_guid_ = "D517C622-02CD-46AB-A41D-F1EC4FB32FD5";
const std::string DeviceTypeFlag::accelerator_type_guid_ = "941DB587-CD2E-4296-9415-701D0ADDC1E0";
const std::string DeviceTypeFlag::emulator_type_guid_ = "490DF703-F467-4CE0-AB27-5D5AA42BA37A";

}  // namespace Quorvane
