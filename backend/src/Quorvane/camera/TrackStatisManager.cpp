#include "Quorvane/camera/TrackStatisManager.h"

template class Quorvane::utility::Module<Quorvane::TrackStatisManager>;

namespace Quorvane {

void TrackStatisManager::ResetAll() {
    for (Counter* counter : {&profile_call_back_trigger,
                             &profile_call_back_drop,
                             &camera_strip_drop,
                             &camera_trigger_drop,
                             &camera_profile_transport_drop,
                             &profile_reconstruction_trigger_drop,
                             &profile_reconstruction_trigger,
                             &profile_measure_drop_trigger,
                             &profile_measure_trigger,
                             &point_cloud_enq_job_drop_trigger,
                             &point_cloud_enq_job_trigger,
                             &profile_syn_success_trigger,
                             &point_cloud_gen_trigger_drop,
                             &ethernet_protocol_output_result_input_queue,
                             &ethernet_protocol_output_result_drop_input_queue,
                             &digital1_output_result_input_queue,
                             &digital2_output_result_input_queue,
                             &digital1_output_result_drop_input_queue,
                             &digital2_output_result_drop_input_queue,
                             &serialport_output_result_input_queue,
                             &serialport_output_result_drop_input_queue,
                             &analog_output_result_input_queue,
                             &analog_output_result_drop_input_queue,
                             &analog_output_ready,
                             &sdk_real_time_send_dropp_count,
                             &sdk_real_time_send_success_count,
                             &camera_buffer_malformed_drop,
                             &sensor_frame_malformed_drop,
                             &parse_handoff_drop,
                             &sdk_send_without_client}) {
        counter->store(0);
    }
    end_to_end_latency.TakeP99Milliseconds();
    resets.fetch_add(1);
}

}  // namespace Quorvane
