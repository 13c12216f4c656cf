/* The C functions of the client SDK velnor_sdk.
 *
 * Return codes. Every function returns one of the VELNOR_SDK_* codes below
 * (add_client returns a client id instead, see there); no function lets an
 * exception or a signal out. A command function (start_scan, set_scan_mode,
 * switch_job_by_index, ...) returns VELNOR_SDK_SUCCESS when the command was
 * QUEUED for the sensor, not when the sensor carried it out: the outcome is
 * told by try_get_cmd_vek_notify_state(_by_id) with the command's kind
 * (velnor_cmd_kind). A command that is refused before it is queued (an
 * argument out of range, too many commands waiting) returns
 * VELNOR_SDK_FAILURE and is never sent.
 *
 * Output arguments. Unless a function says otherwise, its output arguments
 * are left as they were when it returns an error code; the data functions
 * set *buffer to NULL and *length to 0 first, so that on every code but
 * VELNOR_SDK_NULL_POINTER they hold no stale buffer.
 *
 * Threads. Every function may be called from any thread, also at the same
 * time on the same client: the client registry and each client's queues are
 * locked inside. Two threads that wait on the same queue (the same data kind,
 * or the same command kind) share what arrives: each item goes to one of
 * them. remove_client or clear_clients while another thread waits on that
 * client ends the wait; the waiting call then returns with what it had (for
 * the data functions, no buffer). init_soft_control_and_data_rec_client and
 * un_init_soft_control_and_data_rec_client are serialised with each other.
 *
 * Buffers. A data function hands out one buffer of FlatBuffers data (schema
 * velnor_sdk.fbs, namespace velnor.fb) that the library allocated and the
 * caller frees with free_data_memory, whatever code came with it. The root
 * table depends on the function and is named there. The bytes come from the
 * network: verify each buffer with the FlatBuffers verifier of its root table
 * (for instance flatbuffers::Verifier and VerifyBuffer<velnor::fb::
 * ProfileFrameList>) before reading it. A buffer holds the frames one call
 * took from the client's queue, at most 10, oldest first.
 *
 * Time-outs. The command-result wait takes an int64_t count of
 * microseconds; the data functions take the narrower types of the SDK's
 * interface: int for images, profiles and point clouds (0 does not wait, a
 * negative value waits until a frame arrives or the client is removed) and
 * uint32_t for tool block data (so -1 passed from a binding is 4294967295
 * microseconds, a little over 71 minutes). */
#ifndef VELNOR_SDK_H
#define VELNOR_SDK_H

#include "VelnorExport.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VELNOR_SDK_SUCCESS = 0,
    /* The call failed: no such single client, the client could not start,
     * a command refused before it was queued, or an unexpected fault. */
    VELNOR_SDK_FAILURE = -1001,
    /* A pointer argument that must not be NULL was NULL. */
    VELNOR_SDK_NULL_POINTER = -1002,
    /* get_version: the text buffer is shorter than *length says is needed. */
    VELNOR_SDK_BUFFER_TOO_SHORT = -1003,
    /* No client is registered under this id (never added, or removed). */
    VELNOR_SDK_UNKNOWN_CLIENT = -1004,
    /* The sensor address is neither a dotted IPv4 address nor a host name. */
    VELNOR_SDK_INVALID_ADDRESS = -1006,
    /* The frames one data call took would not fit in one buffer (2 GiB):
     * the buffer holds the leading frames that fit (it may be NULL); the
     * others were dropped. */
    VELNOR_SDK_DATA_TOO_LARGE = -1007
};

/* The kinds of command results, for try_get_cmd_vek_notify_state(_by_id):
 * each names the command functions whose outcome it tells. */
typedef enum velnor_cmd_kind {
    VELNOR_CMD_PLAY_STATE = 0,         /* start_scan, stop_scan */
    VELNOR_CMD_FRAME_PERIOD = 1,       /* frame_period_start, frame_period_end */
    VELNOR_CMD_SOFT_TRIGGER = 2,       /* vek_soft_trigger_by_id */
    VELNOR_CMD_SWITCH_JOB = 3,         /* switch_job_by_index */
    VELNOR_CMD_CAMERA_EXPOSURE = 4,    /* set_camera_exposure_by_id */
    VELNOR_CMD_LASER_STATE = 5,        /* set_laser_state_by_id */
    VELNOR_CMD_IO_LEVEL_SIGNAL = 6,    /* trigger_io_level_signal_by_id */
    VELNOR_CMD_POINT_CLOUD_LENGTH = 7, /* set_point_cloud_length */
    VELNOR_CMD_EXT_TRIGGER = 8,        /* set_ext_trigger */
    VELNOR_CMD_SCAN_MODE = 9,          /* set_scan_mode */
    VELNOR_CMD_SCAN_FPS = 10,          /* set_scan_fps */
    VELNOR_CMD_TRIGGER_SOURCE = 11,    /* set_trigger_source */
    VELNOR_CMD_SCAN_ROI = 12           /* set_scan_roi_by_id */
} velnor_cmd_kind;

/* What the library does to each point cloud it receives, before it is
 * handed out; flags, combined with |, passed as point_cloud_option. */
typedef enum velnor_point_cloud_option {
    VELNOR_POINT_CLOUD_AS_SENT = 0,
    VELNOR_POINT_CLOUD_CONVERT_TO_PHYSICAL = 2,
    VELNOR_POINT_CLOUD_BUILD_MESH = 4,
    VELNOR_POINT_CLOUD_BUILD_GRID_POINTS = 8
} velnor_point_cloud_option;

/* ---- One sensor on the default ports 10061, 10062 and 10063 ---- */

/* Starts the single client; VELNOR_SDK_FAILURE when one runs already or it
 * could not start, VELNOR_SDK_INVALID_ADDRESS for a malformed ip. */
VELNOR_SDK_API int init_soft_control_and_data_rec_client(const char* ip, int point_cloud_option);
/* Stops the single client; VELNOR_SDK_FAILURE when none runs. */
VELNOR_SDK_API int un_init_soft_control_and_data_rec_client(void);
/* Waits up to seconds for all three channels; *connected tells whether they
 * came up. */
VELNOR_SDK_API int wait_client_connect_server(uint8_t seconds, bool* connected);
/* *connected: all three channels up; *bits: 1 control, 2 data, 4 notify. */
VELNOR_SDK_API int get_connect_state(bool* connected, size_t* bits);
VELNOR_SDK_API int reconnect_to_server(void);
/* Commands: SUCCESS means queued; the outcome comes with the kind named in
 * velnor_cmd_kind. */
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
/* Takes up to 10 command results within timeout microseconds (0 does not
 * wait, negative waits without limit for the first) and uses them all up,
 * whatever their kind. SUCCESS with *success true: one of this kind
 * (velnor_cmd_kind) was carried out; SUCCESS with *success false: the sensor
 * refused it, or none of this kind was among them. A NULL success gives
 * VELNOR_SDK_FAILURE. */
VELNOR_SDK_API int try_get_cmd_vek_notify_state(int kind, bool* success, int64_t timeout);
/* Root table velnor.fb.ProfileFrameList. */
VELNOR_SDK_API int try_get_profile_data(int timeout, void** buffer, size_t* length);
/* Root table velnor.fb.PointCloudFrameList. */
VELNOR_SDK_API int try_get_point_cloud_data(int timeout, void** buffer, size_t* length);
/* Takes from the profile queue, as try_get_profile_data does: root table
 * velnor.fb.ProfileFrameList, the lines without has_intensity and intensity. */
VELNOR_SDK_API int try_get_tools_block_data(uint32_t timeout, void** buffer, size_t* length);

/* ---- Any number of sensors, each under the id add_client returns ---- */

/* A new client id, 1 or more: one past the largest id registered (1 when
 * none is), so the id of a removed client comes back only when it was the
 * largest; -1 for a NULL ip or a client that could not start;
 * VELNOR_SDK_INVALID_ADDRESS for a malformed ip (a dotted IPv4 address or a
 * host name is expected); 0 on an unexpected fault (its text goes to the
 * standard output); VELNOR_SDK_FAILURE when the largest id is INT_MAX. */
VELNOR_SDK_API int add_client(const char* ip, int point_cloud_option, uint16_t control_port,
                              uint16_t data_port, uint16_t notify_port);
VELNOR_SDK_API int remove_client(int id);
VELNOR_SDK_API int clear_clients(void);
/* Waits up to seconds; *connected is false also for an unknown id. */
VELNOR_SDK_API int wait_connected(int id, uint8_t seconds, bool* connected);
VELNOR_SDK_API int get_connect_state_by_id(int id, bool* connected, size_t* bits);
VELNOR_SDK_API int reconnect_to_server_by_id(int id);
/* Commands: SUCCESS means queued, as above. */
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
/* Root table velnor.fb.ImageFrameList. */
VELNOR_SDK_API int try_get_image_data_by_id(int id, int timeout, void** buffer, size_t* length);
/* Root table velnor.fb.ProfileFrameList. */
VELNOR_SDK_API int try_get_profile_data_by_id(int id, int timeout, void** buffer, size_t* length);
/* Root table velnor.fb.PointCloudFrameList. */
VELNOR_SDK_API int try_get_point_cloud_data_by_id(int id, int timeout, void** buffer, size_t* length);
/* As try_get_tools_block_data: profiles without intensity. */
VELNOR_SDK_API int try_get_tools_block_data_by_id(int id, uint32_t timeout, void** buffer, size_t* length);

/* ---- Utilities ---- */

/* Frees a buffer of a data function; NULL is allowed. */
VELNOR_SDK_API int free_data_memory(void* buffer);
/* The library's version as a NUL-terminated text. *length is the size of
 * text on entry; on SUCCESS it is the size the text took, its NUL included.
 * With text NULL only *length is set, to the size needed. When text is too
 * short, VELNOR_SDK_BUFFER_TOO_SHORT and neither text nor *length changes. */
VELNOR_SDK_API int get_version(char* text, size_t* length);
/* Whether a coordinate marks a missing point; *invalid is left alone when
 * invalid is NULL. */
VELNOR_SDK_API int is_invalid_double_value_in_point_cloud(double value, bool* invalid);
VELNOR_SDK_API int is_invalid_uint16_t_value_in_point_cloud(uint16_t value, bool* invalid);
VELNOR_SDK_API int is_invalid_value_in_profile(double value, bool* invalid);

#ifdef __cplusplus
}
#endif

#endif
