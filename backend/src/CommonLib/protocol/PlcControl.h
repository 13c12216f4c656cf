#pragma once

#include <cstdint>
#include <functional>

namespace Quorvane::outpro {

// What a controller's start, stop and job-switch byte reads of the sensor
// and asks of the hub (EtherNet/IP and PROFINET output data).
struct PlcHooks {
    std::function<bool()> playing;
    std::function<std::uint32_t()> job_index;
    std::function<bool()> request_in_progress;
    std::function<void(bool)> request_play;
    std::function<void(std::uint32_t)> request_switch_job;

    // The backend's: the interactive state and the protocol-client requests.
    static PlcHooks Backend();
};

// Code 0 stops and 1 starts when the playing flag differs; 2 switches to
// `job` when it differs from the current job; nothing while a request is in
// progress, nothing for other codes.
void ApplyPlcControl(const PlcHooks& hooks, std::uint8_t code, std::uint8_t job);

}  // namespace Quorvane::outpro
