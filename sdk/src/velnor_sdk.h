/* The C functions of the client SDK velnor_sdk. Frames come as FlatBuffers
 * buffers (schema velnor_sdk.fbs) that the caller frees with
 * free_data_memory. Time-outs are microseconds: 0 does not wait, a negative
 * value waits without limit. */
#ifndef VELNOR_SDK_H
#define VELNOR_SDK_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define VELNOR_SDK_API __attribute__((visibility("default")))
#else
#define VELNOR_SDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VELNOR_SDK_SUCCESS = 0,
    VELNOR_SDK_FAILURE = -1001,
    VELNOR_SDK_NULL_POINTER = -1002,
    VELNOR_SDK_BUFFER_TOO_SHORT = -1003,
    VELNOR_SDK_UNKNOWN_CLIENT = -1004,
    /* A command-result wait that saw no result of its kind in time. */
    VELNOR_SDK_TIMED_OUT = -1005
};

/* One sensor on the default ports 10061, 10062 and 10063. */
VELNOR_SDK_API int init_soft_control_and_data_rec_client(const char* ip, int point_cloud_option);
VELNOR_SDK_API int un_init_soft_control_and_data_rec_client(void);
VELNOR_SDK_API int wait_client_connect_server(uint8_t seconds, bool* connected);
VELNOR_SDK_API int get_connect_state(bool* connected, size_t* bits);
VELNOR_SDK_API int reconnect_to_server(void);
VELNOR_SDK_API int frame_period_start(void);
VELNOR_SDK_API int frame_period_end(void);
VELNOR_SDK_API int start_scan(void);
VELNOR_SDK_API int stop_scan(void);
VELNOR_SDK_API int switch_job_by_index(uint64_t index);
VELNOR_SDK_API int set_point_cloud_length(double length);
VELNOR_SDK_API int set_ext_trigger(int on);
VELNOR_SDK_API int set_scan_mode(int mode);
VELNOR_SDK_API int set_scan_fps(float rate);
VELNOR_SDK_API int set_trigger_source(int source);
VELNOR_SDK_API int try_get_cmd_vek_notify_state(int kind, bool* success, int64_t timeout);
VELNOR_SDK_API int try_get_profile_data(int64_t timeout, void** buffer, size_t* length);
VELNOR_SDK_API int try_get_point_cloud_data(int64_t timeout, void** buffer, size_t* length);
VELNOR_SDK_API int try_get_tools_block_data(int64_t timeout, void** buffer, size_t* length);

/* Any number of sensors, each under the id add_client returns. */
VELNOR_SDK_API int add_client(const char* ip, int point_cloud_option, uint16_t control_port,
                              uint16_t data_port, uint16_t notify_port);
VELNOR_SDK_API int remove_client(int id);
VELNOR_SDK_API int clear_clients(void);
VELNOR_SDK_API int wait_connected(int id, uint8_t seconds, bool* connected);
VELNOR_SDK_API int get_connect_state_by_id(int id, bool* connected, size_t* bits);
VELNOR_SDK_API int reconnect_to_server_by_id(int id);
VELNOR_SDK_API int vek_soft_trigger_by_id(int id);
VELNOR_SDK_API int reboot_sensor_by_id(int id);
VELNOR_SDK_API int frame_period_start_by_id(int id);
VELNOR_SDK_API int frame_period_end_by_id(int id);
VELNOR_SDK_API int start_scan_by_id(int id);
VELNOR_SDK_API int stop_scan_by_id(int id);
VELNOR_SDK_API int switch_job_by_index_by_id(int id, uint64_t index);
VELNOR_SDK_API int set_camera_exposure_by_id(int id, uint32_t value);
VELNOR_SDK_API int set_laser_state_by_id(int id, uint8_t state);
VELNOR_SDK_API int trigger_io_level_signal_by_id(int id, uint8_t level);
VELNOR_SDK_API int set_point_cloud_length_by_id(int id, double length);
VELNOR_SDK_API int set_ext_trigger_by_id(int id, int on);
VELNOR_SDK_API int set_scan_mode_by_id(int id, int mode);
VELNOR_SDK_API int set_scan_fps_by_id(int id, float rate);
VELNOR_SDK_API int set_trigger_source_by_id(int id, int source);
VELNOR_SDK_API int set_scan_roi_by_id(int id, int selector, double roi0, double roi1, double roi2,
                                      double roi3);
VELNOR_SDK_API int try_get_cmd_vek_notify_state_by_id(int id, int kind, bool* success, int64_t timeout);
VELNOR_SDK_API int try_get_image_data_by_id(int id, int64_t timeout, void** buffer, size_t* length);
VELNOR_SDK_API int try_get_profile_data_by_id(int id, int64_t timeout, void** buffer, size_t* length);
VELNOR_SDK_API int try_get_point_cloud_data_by_id(int id, int64_t timeout, void** buffer, size_t* length);
VELNOR_SDK_API int try_get_tools_block_data_by_id(int id, int64_t timeout, void** buffer, size_t* length);

VELNOR_SDK_API int free_data_memory(void* buffer);
VELNOR_SDK_API int get_version(char* text, size_t* length);
VELNOR_SDK_API int is_invalid_double_value_in_point_cloud(double value, bool* invalid);
VELNOR_SDK_API int is_invalid_uint16_t_value_in_point_cloud(uint16_t value, bool* invalid);
VELNOR_SDK_API int is_invalid_value_in_profile(double value, bool* invalid);

#ifdef __cplusplus
}
#endif

#endif
