#pragma once

// A self-contained V4L2 capture channel with memory-mapped 8-bit grey
// buffers. Every function reports failure through its result; nothing ends
// the process.

#include <linux/videodev2.h>
#include <stdint.h>

#include "stripcam/QuorvaneApi.h"

#ifdef __cplusplus
extern "C" {
#endif

// One buffer of a channel, 176 bytes.
typedef struct video_buffer {
    uint32_t width;
    uint32_t height;
    uint32_t value;
    uint32_t sequence;  // of the last dequeue
    uint8_t reserved1[8];
    void* address;  // the buffer's mapping
    struct v4l2_buffer descriptor;
    uint32_t dequeued;  // 1 once video_request_img_buf handed it out
    uint8_t reserved2[52];
} video_buffer;

typedef struct video_channel {
    int device;
    uint32_t width;
    uint32_t height;
    uint32_t value;
    uint32_t buffer_count;  // records in `buffers`, as many as the driver granted
    video_buffer* buffers;
} video_channel;

// The descriptor, or -1.
STRIPCAM_API int v4l2_open(const char* path);
// 0, or -1 when VIDIOC_S_FMT fails.
STRIPCAM_API int v4l2_setfmt(int fd, uint32_t width, uint32_t height);
// A new array of `count` records (free with free()), of which the granted
// ones are mapped and queued; null on failure, with nothing left mapped.
STRIPCAM_API video_buffer* v4l2_reqbufs(int fd, uint32_t width, uint32_t height, int unused, uint32_t count);
STRIPCAM_API int v4l2_streamon(int fd);
STRIPCAM_API int v4l2_streamoff(int fd);
STRIPCAM_API int v4l2_qbuf(int fd, struct v4l2_buffer* buffer);
STRIPCAM_API int v4l2_dqbuf(int fd, struct v4l2_buffer* buffer);
STRIPCAM_API int v4l2_release(int fd, video_buffer* buffer);
STRIPCAM_API int v4l2_close(int fd);

// The channel, or null when a step failed (the steps done are undone).
STRIPCAM_API video_channel* create_video_channel(const char* path, uint32_t unused1, uint32_t width,
                                                 uint32_t height, uint32_t unused2, uint32_t value,
                                                 uint32_t count);
STRIPCAM_API int video_start_capture(video_channel* channel);
STRIPCAM_API int video_stop_capture(video_channel* channel);
// The dequeued buffer's record; *result receives the dequeue's result. A
// failed dequeue returns record 0, its dequeued flag set and nothing else changed.
STRIPCAM_API video_buffer* video_request_img_buf(video_channel* channel, int* result);
STRIPCAM_API int video_release_img_buf(video_channel* channel, video_buffer* buffer);
STRIPCAM_API int close_video_channel(video_channel* channel);

#ifdef __cplusplus
}
static_assert(sizeof(video_buffer) == 176, "the buffer record is 176 bytes");
#endif
