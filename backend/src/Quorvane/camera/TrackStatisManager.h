#pragma once

#include "Quorvane/camera/FrameLatencyMonitor.h"
#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>

namespace Quorvane {

// Pipeline event counters, reported by the track statistics command. Each
// counter is written by several threads with atomic read-modify-write; the
// counters are not consistent with one another at any instant.
class TrackStatisManager : public utility::Module<TrackStatisManager> {
public:
    using Counter = std::atomic<std::uint64_t>;

    // Sets every counter to 0.
    void ResetAll();

    Counter profile_call_back_trigger{0};
    Counter profile_call_back_drop{0};
    Counter camera_strip_drop{0};
    Counter camera_trigger_drop{0};
    Counter camera_profile_transport_drop{0};
    Counter profile_reconstruction_trigger_drop{0};
    Counter profile_reconstruction_trigger{0};
    Counter profile_measure_drop_trigger{0};
    Counter profile_measure_trigger{0};
    Counter point_cloud_enq_job_drop_trigger{0};
    Counter point_cloud_enq_job_trigger{0};
    Counter profile_syn_success_trigger{0};
    Counter point_cloud_gen_trigger_drop{0};
    Counter ethernet_protocol_output_result_input_queue{0};
    Counter ethernet_protocol_output_result_drop_input_queue{0};
    Counter digital1_output_result_input_queue{0};
    Counter digital2_output_result_input_queue{0};
    Counter digital1_output_result_drop_input_queue{0};
    Counter digital2_output_result_drop_input_queue{0};
    Counter serialport_output_result_input_queue{0};
    Counter serialport_output_result_drop_input_queue{0};
    Counter analog_output_result_input_queue{0};
    Counter analog_output_result_drop_input_queue{0};
    // Analog-output arrivals waiting for the analog output worker; not reported.
    Counter analog_output_ready{0};
    Counter sdk_real_time_send_dropp_count{0};
    Counter sdk_real_time_send_success_count{0};
    // Camera records and images dropped because their bytes did not hold
    // what their header or size promised.
    Counter camera_buffer_malformed_drop{0};
    // Frame records from other sensors dropped because they did not unpack
    // into a complete, consistent record.
    Counter sensor_frame_malformed_drop{0};
    // Not reported, for the status line's stages: the camera's buffers the
    // hand-off to the line parsing turned away (counted in
    // profile_reconstruction_trigger_drop too), and the SDK hand-overs
    // refused while no client was connected (counted in
    // sdk_real_time_send_dropp_count too).
    Counter parse_handoff_drop{0};
    Counter sdk_send_without_client{0};
    // How often ResetAll ran, so that totals kept elsewhere restart with these.
    Counter resets{0};
    // Camera frame time to the profile's SDK send, for the status line.
    FrameLatencyMonitor end_to_end_latency;

private:
    friend class utility::Module<TrackStatisManager>;
    TrackStatisManager() = default;
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::TrackStatisManager>;
