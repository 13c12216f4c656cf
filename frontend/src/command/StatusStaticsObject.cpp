/*
 * Defines the counter key table and the two QObject carriers that take a shared record through the
 * hub's signals. QObject itself can't be copied, so the copy operations are written by hand and
 * pass on only the record pointer.
 */
#include "command/StatusStaticsObject.h"

#include <utility>

namespace Quorvane::staticstics {

// The order is binding: entry i names counters[i]. Too many entries would not compile, but too few
// would leave null pointers at the end, which a reader of the table would then use as keys.
const char* const TraceStatusInfo::kKeys[kCounterCount] = {
    "profile_call_back_trigger",
    "profile_call_back_drop",
    "camera_strip_drop",
    "camera_trigger_drop",
    "camera_profile_transport_drop",
    "profile_reconstruction_trigger_drop",
    "profile_reconstruction_trigger",
    "profile_measure_drop_trigger",
    "profile_measure_trigger",
    "point_cloud_enq_job_trigger",
    "point_cloud_enq_job_drop_trigger",
    "profile_syn_success_trigger",
    "point_cloud_gen_trigger_drop",
    "ethernet_protocol_output_result_input_queue",
    "ethernet_protocol_output_result_drop_input_queue",
    "digital1_output_result_input_queue",
    "digital1_output_result_drop_input_queue",
    "digital2_output_result_input_queue",
    "digital2_output_result_drop_input_queue",
    "serialport_output_result_input_queue",
    "serialport_output_result_drop_input_queue",
    "analog_output_result_input_queue",
    "analog_output_result_drop_input_queue",
    "sdk_real_time_send_success_count",
    "sdk_real_time_send_dropp_count",
};

// Leaves info null, so code that receives a default-made carrier must check the pointer before
// using it.
TrackStaticsObject::TrackStaticsObject(QObject* parent) : QObject(parent) {}
TrackStaticsObject::TrackStaticsObject(std::shared_ptr<TraceStatusInfo> record, QObject* parent)
    : QObject(parent), info(std::move(record)) {}
// A copy gets no parent, so its lifetime is up to whoever made it, not to the original's parent.
TrackStaticsObject::TrackStaticsObject(const TrackStaticsObject& other)
    : QObject(nullptr), info(other.info) {}
// Only the record pointer changes hands; parent, object name and signal connections of the target
// stay as they are.
TrackStaticsObject& TrackStaticsObject::operator=(const TrackStaticsObject& other) {
    info = other.info;
    return *this;
}
TrackStaticsObject::~TrackStaticsObject() = default;

StatusStaticsObject::StatusStaticsObject(QObject* parent) : QObject(parent) {}
// Takes the pointer by value and moves it in, which saves one change of the reference count.
StatusStaticsObject::StatusStaticsObject(std::shared_ptr<ToolsStatusInfo> record, QObject* parent)
    : QObject(parent), info(std::move(record)) {}
StatusStaticsObject::StatusStaticsObject(const StatusStaticsObject& other)
    : QObject(nullptr), info(other.info) {}
StatusStaticsObject& StatusStaticsObject::operator=(const StatusStaticsObject& other) {
    info = other.info;
    return *this;
}
StatusStaticsObject::~StatusStaticsObject() = default;

}  // namespace Quorvane::staticstics
