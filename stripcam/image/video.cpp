/*
 * Captures frames from a V4L2 device into memory-mapped buffers, making its device calls through
 * System(). create_video_channel opens the device, sets a grey format, then maps and queues the
 * buffers; video_start_capture starts the stream. From then on video_request_img_buf takes a
 * filled buffer and video_release_img_buf gives it back, without which the driver runs out of
 * buffers to fill. The channel owns the buffer array and its mappings, so pointers handed out are
 * valid only until close_video_channel.
 */
#include "stripcam/image/video.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stripcam/Devices/SystemInterface.h"

namespace {

QuorvaneSDK::SystemInterface& Sys() {
    return QuorvaneSDK::System();
}

// "file(line) " and the step's system error, where the step failed.
#define VIDEO_STEP_FAILED(step)                \
    do {                                       \
        printf("%s(%d) ", __FILE__, __LINE__); \
        perror(step);                          \
    } while (0)

// The format requests end their report with a line end; the streaming and
// queueing requests do not.
int IoctlReport(int fd, unsigned long request, void* argument, const char* name, bool lineEnd) {
    const int result = Sys().Ioctl(fd, request, argument);
    if (result < 0) {
        printf(lineEnd ? "%s failed: %s (%d)\n" : "%s failed: %s (%d)", name, strerror(errno), errno);
    }
    return result;
}

// A null address marks an entry that was never mapped or is already unmapped, so a partly filled
// array can be passed. descriptor.length must still hold the mapped length.
void UnmapAll(video_buffer* buffers, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (buffers[i].address != nullptr) {
            Sys().Munmap(buffers[i].address, buffers[i].descriptor.length);
            buffers[i].address = nullptr;
        }
    }
}

// As v4l2_reqbufs, also telling how many buffers the driver granted.
video_buffer* RequestBuffers(int fd, uint32_t count, uint32_t& granted) {
    // Cleared first, so that a failing return never leaves an old count with the caller.
    granted = 0;
    v4l2_requestbuffers request{};
    request.count = count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (count == 0 || Sys().Ioctl(fd, VIDIOC_REQBUFS, &request) < 0) {
        perror("Requesting Buffer");
        return nullptr;
    }
    // The driver may grant fewer or more buffers than asked. With 4 wanted, a grant of 3 gives 3
    // and a grant of 6 gives 4, as the array has only count entries.
    const uint32_t usable = request.count < count ? request.count : count;
    auto* buffers = static_cast<video_buffer*>(calloc(count, sizeof(video_buffer)));
    if (buffers == nullptr) {
        perror("calloc");
        return nullptr;
    }
    for (uint32_t i = 0; i < usable; ++i) {
        v4l2_buffer& descriptor = buffers[i].descriptor;
        descriptor.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        descriptor.memory = V4L2_MEMORY_MMAP;
        descriptor.index = i;
        const char* failed = nullptr;
        // QUERYBUF fills in the length and offset that the mapping below needs, so it has to come
        // first.
        if (Sys().Ioctl(fd, VIDIOC_QUERYBUF, &descriptor) < 0) {
            failed = "Querying Buffer";
        } else {
            void* address = Sys().Mmap(descriptor.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                                       static_cast<off_t>(descriptor.m.offset));
            if (address == MAP_FAILED) {
                failed = "mmap";
            } else {
                buffers[i].address = address;
                // Queued right away, so that the driver has buffers to fill as soon as the stream
                // starts.
                if (Sys().Ioctl(fd, VIDIOC_QBUF, &descriptor) < 0) {
                    failed = "Queue Buffer";
                }
            }
        }
        if (failed != nullptr) {
            perror(failed);
            // i + 1 takes in the failing entry: it is mapped if queueing failed, and if an earlier
            // step failed it has a null address, which UnmapAll skips.
            UnmapAll(buffers, i + 1);
            free(buffers);
            return nullptr;
        }
    }
    granted = usable;
    return buffers;
}

}  // namespace

extern "C" {

int v4l2_open(const char* path) {
    const int fd = path != nullptr ? Sys().Open(path, O_RDWR) : -1;
    if (fd < 0) {
        // A null path never reaches Open, so errno would say nothing about it and EINVAL is
        // printed.
        printf("v4l2_open failed: %s\n", strerror(path != nullptr ? errno : EINVAL));
        return -1;
    }
    v4l2_capability capability{};
    if (Sys().Ioctl(fd, VIDIOC_QUERYCAP, &capability) < 0) {
        perror("Setting Pixel Format");
        Sys().Close(fd);
        return -1;
    }
    if ((capability.capabilities & V4L2_CAP_VIDEO_CAPTURE) == 0) {
        puts("Not a capture device");
        Sys().Close(fd);
        return -1;
    }
    return fd;
}

int v4l2_setfmt(int fd, uint32_t width, uint32_t height) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_GREY;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    // TRY_FMT leaves the device's format unchanged and its failure is only printed; S_FMT alone
    // decides the return value.
    IoctlReport(fd, VIDIOC_TRY_FMT, &format, "VIDIOC_TRY_FMT", true);
    return IoctlReport(fd, VIDIOC_S_FMT, &format, "VIDIOC_S_FMT", true) < 0 ? -1 : 0;
}

video_buffer* v4l2_reqbufs(int fd, uint32_t, uint32_t, int, uint32_t count) {
    uint32_t granted = 0;
    // The granted count is dropped here. Entries beyond it stay zeroed, so a null address tells
    // them apart.
    return RequestBuffers(fd, count, granted);
}

int v4l2_streamon(int fd) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return IoctlReport(fd, VIDIOC_STREAMON, &type, "VIDIOC_STREAMON", false);
}

int v4l2_streamoff(int fd) {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    return IoctlReport(fd, VIDIOC_STREAMOFF, &type, "VIDIOC_STREAMOFF", false);
}

int v4l2_qbuf(int fd, struct v4l2_buffer* buffer) {
    return buffer != nullptr ? IoctlReport(fd, VIDIOC_QBUF, buffer, "VIDIOC_QBUF", false) : -1;
}

int v4l2_dqbuf(int fd, struct v4l2_buffer* buffer) {
    if (buffer == nullptr) {
        return -1;
    }
    const int result = Sys().Ioctl(fd, VIDIOC_DQBUF, buffer);
    if (result < 0) {
        perror("ioctl");
        printf("VIDIOC_DQBUF failed: %s (%d)", strerror(errno), errno);
    }
    return result;
}

int v4l2_release(int fd, video_buffer* buffer) {
    return buffer != nullptr ? v4l2_qbuf(fd, &buffer->descriptor) : -1;
}

int v4l2_close(int fd) {
    Sys().Close(fd);
    return 0;
}

video_channel* create_video_channel(const char* path, uint32_t, uint32_t width, uint32_t height, uint32_t,
                                    uint32_t value, uint32_t count) {
    auto* channel = static_cast<video_channel*>(calloc(1, sizeof(video_channel)));
    if (channel == nullptr) {
        VIDEO_STEP_FAILED("malloc");
        return nullptr;
    }
    channel->width = width;
    channel->height = height;
    channel->value = value;
    channel->device = v4l2_open(path);
    if (channel->device < 0) {
        VIDEO_STEP_FAILED("v4l2_open");
        free(channel);
        return nullptr;
    }
    uint32_t granted = 0;
    // The format is set before the buffers are requested, because the driver sizes them by it.
    if (v4l2_setfmt(channel->device, width, height) < 0) {
        VIDEO_STEP_FAILED("v4l2_setfmt");
    } else if ((channel->buffers = RequestBuffers(channel->device, count, granted)) == nullptr) {
        VIDEO_STEP_FAILED("v4l2_reqbufs");
    }
    // buffers is null after either failure: calloc left it so if the format was refused, and
    // otherwise RequestBuffers returned null.
    if (channel->buffers == nullptr) {
        v4l2_close(channel->device);
        free(channel);
        return nullptr;
    }
    // The granted count, not the requested one, because it bounds the index check in
    // video_request_img_buf and the unmapping at close.
    channel->buffer_count = granted;
    for (uint32_t i = 0; i < granted; ++i) {
        channel->buffers[i].width = width;
        channel->buffers[i].height = height;
        channel->buffers[i].value = value;
    }
    return channel;
}

int video_start_capture(video_channel* channel) {
    if (channel == nullptr || v4l2_streamon(channel->device) < 0) {
        VIDEO_STEP_FAILED("v4l2_streamon");
        return -1;
    }
    return 0;
}

// STREAMOFF takes all buffers out of the driver's queues, and video_start_capture queues none. To
// get frames after a restart, the buffers have to be queued again.
int video_stop_capture(video_channel* channel) {
    if (channel == nullptr || v4l2_streamoff(channel->device) < 0) {
        VIDEO_STEP_FAILED("v4l2_streamoff");
        return -1;
    }
    return 0;
}

// A failed dequeue still returns a buffer, the first one, so the failure shows only as a negative
// *result. Null comes back just for a null channel or one without buffers. result itself may be
// null if the caller does not need it.
video_buffer* video_request_img_buf(video_channel* channel, int* result) {
    if (channel == nullptr || channel->buffer_count == 0) {
        if (result != nullptr) {
            *result = -1;
        }
        return nullptr;
    }
    v4l2_buffer descriptor{};
    descriptor.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    descriptor.memory = V4L2_MEMORY_MMAP;
    int dequeued = v4l2_dqbuf(channel->device, &descriptor);
    if (dequeued >= 0 && descriptor.index >= channel->buffer_count) {
        dequeued = -1;  // a buffer this channel never mapped
    }
    if (result != nullptr) {
        *result = dequeued;
    }
    if (dequeued < 0) {
        channel->buffers[0].dequeued = 1;
        return &channel->buffers[0];
    }
    video_buffer* buffer = &channel->buffers[descriptor.index];
    // Keeps the descriptor the driver just filled in, since video_release_img_buf queues the
    // buffer again with it and UnmapAll takes the length from it.
    buffer->descriptor = descriptor;
    buffer->sequence = descriptor.sequence;
    buffer->dequeued = 1;
    return buffer;
}

int video_release_img_buf(video_channel* channel, video_buffer* buffer) {
    if (channel == nullptr || buffer == nullptr) {
        return -1;
    }
    return v4l2_qbuf(channel->device, &buffer->descriptor);
}

int close_video_channel(video_channel* channel) {
    if (channel == nullptr) {
        return -1;
    }
    // Unmapping comes before the free, because UnmapAll reads each address and length from the
    // array.
    UnmapAll(channel->buffers, channel->buffer_count);
    free(channel->buffers);
    v4l2_close(channel->device);
    free(channel);
    return 0;
}

}  // extern "C"
