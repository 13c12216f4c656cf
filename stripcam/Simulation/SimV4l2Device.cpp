/*
 * Moves frame buffers between a V4L2 client and a frame writer. The client sets the format,
 * requests buffers, queues them and starts streaming through Ioctl; the writer takes the oldest
 * queued buffer with FillNext, or with BeginFill, WriteFill and CompleteFill, and the client gets
 * it back by DQBUF in the order of completion. A buffer's state goes from dequeued to queued,
 * perhaps filling, then done and dequeued again. mutex_ guards this state, changed_ wakes readers,
 * and generation_ tells tickets of dropped buffers from current ones.
 */
#include "stripcam/Simulation/SimV4l2Device.h"

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace QuorvaneSDK::Simulation {
namespace {
constexpr unsigned kMaxBuffers = 32;
}

int SimV4l2Device::Open(const std::string&, int flags) {
    std::lock_guard<std::mutex> guard(mutex_);
    ++open_count_;
    nonblocking_ = (flags & O_NONBLOCK) != 0;
    journal_.Record("open " + path_);
    return 0;
}

void SimV4l2Device::Close(const std::string&) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Only the last close drops the buffers. The new generation turns open fill tickets stale, and
    // clearing streaming_ lets a blocked Dequeue return EINVAL once it is notified.
    if (--open_count_ == 0) {
        ++generation_;
        streaming_ = false;
        buffers_.clear();
        queued_.clear();
        done_.clear();
    }
    journal_.Record("close " + path_);
    changed_.notify_all();
}

int SimV4l2Device::Ioctl(const std::string&, unsigned long request, void* argument) {
    switch (request) {
        case VIDIOC_QUERYCAP:
            return QueryCap(static_cast<v4l2_capability*>(argument));
        case VIDIOC_TRY_FMT:
            return SetFormat(static_cast<v4l2_format*>(argument), false);
        case VIDIOC_S_FMT:
            return SetFormat(static_cast<v4l2_format*>(argument), true);
        case VIDIOC_REQBUFS:
            return RequestBuffers(static_cast<v4l2_requestbuffers*>(argument));
        case VIDIOC_QUERYBUF:
            return QueryBuffer(static_cast<v4l2_buffer*>(argument));
        case VIDIOC_QBUF:
            return Queue(static_cast<v4l2_buffer*>(argument));
        case VIDIOC_DQBUF:
            return Dequeue(static_cast<v4l2_buffer*>(argument));
        case VIDIOC_STREAMON:
            return SetStreaming(true);
        case VIDIOC_STREAMOFF:
            return SetStreaming(false);
        default:
            return -ENOTTY;
    }
}

int SimV4l2Device::QueryCap(v4l2_capability* capability) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::memset(capability, 0, sizeof(*capability));
    std::strncpy(reinterpret_cast<char*>(capability->driver), "simulated", sizeof(capability->driver) - 1);
    capability->capabilities = V4L2_CAP_STREAMING | (capture_capable_ ? V4L2_CAP_VIDEO_CAPTURE : 0u);
    return 0;
}

int SimV4l2Device::SetFormat(v4l2_format* format, bool apply) {
    if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format->fmt.pix.pixelformat != V4L2_PIX_FMT_GREY ||
        format->fmt.pix.width == 0 || format->fmt.pix.height == 0) {
        return -EINVAL;
    }
    // Grey takes one byte a pixel and rows have no padding: 640 by 480 gives a line of 640 and an
    // image of 307200 bytes. TRY_FMT ends with these answers; S_FMT also stores the size that
    // RequestBuffers uses.
    format->fmt.pix.bytesperline = format->fmt.pix.width;
    format->fmt.pix.sizeimage = format->fmt.pix.width * format->fmt.pix.height;
    if (apply) {
        std::lock_guard<std::mutex> guard(mutex_);
        width_ = format->fmt.pix.width;
        height_ = format->fmt.pix.height;
    }
    return 0;
}

// Buffer length comes from the last S_FMT, so the format has to be set first; before that the
// length is 0. A count of 0 frees the buffers, and a count above kMaxBuffers is cut, with the
// granted number written back.
int SimV4l2Device::RequestBuffers(v4l2_requestbuffers* request) {
    if (request->type != V4L2_BUF_TYPE_VIDEO_CAPTURE ||
        (request->memory != V4L2_MEMORY_MMAP && request->memory != V4L2_MEMORY_USERPTR)) {
        return -EINVAL;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    if (streaming_) {
        return -EBUSY;
    }
    const unsigned count = std::min(request->count, kMaxBuffers);
    const size_t length = static_cast<size_t>(width_) * height_;
    memory_ = static_cast<v4l2_memory>(request->memory);
    ++generation_;
    buffers_.assign(count, Buffer{});
    for (Buffer& buffer : buffers_) {
        buffer.length = length;
        if (memory_ == V4L2_MEMORY_MMAP) {
            buffer.storage.assign(length, 0);
        }
    }
    queued_.clear();
    done_.clear();
    request->count = count;
    return 0;
}

int SimV4l2Device::QueryBuffer(v4l2_buffer* buffer) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (buffer->index >= buffers_.size()) {
        return -EINVAL;
    }
    buffer->length = static_cast<uint32_t>(buffers_[buffer->index].length);
    buffer->memory = memory_;
    if (memory_ == V4L2_MEMORY_MMAP) {
        // The offset is only a token for Mmap, 16 MiB apart for each index: buffer 2 gets
        // 33554432, which Mmap divides back to 2.
        buffer->m.offset = static_cast<uint32_t>(buffer->index * kOffsetStride);
    }
    return 0;
}

int SimV4l2Device::Queue(v4l2_buffer* descriptor) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (descriptor->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || descriptor->memory != memory_ ||
        descriptor->index >= buffers_.size()) {
        return -EINVAL;
    }
    Buffer& buffer = buffers_[descriptor->index];
    // A buffer already queued, being filled or waiting in done_ is refused, so an index is never
    // in the two queues twice.
    if (buffer.state != State::kDequeued) {
        return -EINVAL;
    }
    if (memory_ == V4L2_MEMORY_USERPTR) {
        // The caller's memory has to hold a whole frame, because the fill callbacks get
        // buffer.length, not the length given here.
        if (descriptor->m.userptr == 0 || descriptor->length < buffer.length) {
            return -EINVAL;
        }
        buffer.user = reinterpret_cast<uint8_t*>(descriptor->m.userptr);
    }
    buffer.state = State::kQueued;
    queued_.push_back(descriptor->index);
    return 0;
}

int SimV4l2Device::Dequeue(v4l2_buffer* descriptor) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (descriptor->memory != memory_) {
        return -EINVAL;
    }
    // With streaming off even a nonblocking call goes on: the wait below ends at once and EINVAL
    // results, where EAGAIN would have the caller try again.
    if (nonblocking_ && done_.empty() && streaming_) {
        return -EAGAIN;
    }
    changed_.wait(lock, [this] { return !done_.empty() || !streaming_; });
    if (done_.empty()) {
        return -EINVAL;  // streaming stopped
    }
    const unsigned index = done_.front();
    done_.pop_front();
    // The index is in range because done_ is cleared wherever buffers_ is replaced or cleared.
    Buffer& buffer = buffers_[index];
    buffer.state = State::kDequeued;
    descriptor->index = index;
    descriptor->bytesused = static_cast<uint32_t>(buffer.length);
    descriptor->length = static_cast<uint32_t>(buffer.length);
    descriptor->sequence = buffer.sequence;
    if (memory_ == V4L2_MEMORY_USERPTR) {
        descriptor->m.userptr = reinterpret_cast<unsigned long>(buffer.user);
    }
    return 0;
}

int SimV4l2Device::SetStreaming(bool on) {
    std::lock_guard<std::mutex> guard(mutex_);
    streaming_ = on;
    // Stopping takes every buffer back from both queues and from the writer, so the client has to
    // queue them anew. Starting keeps what was queued before, and sequence_ runs on across
    // restarts.
    if (!on) {
        ++generation_;
        for (Buffer& buffer : buffers_) {
            buffer.state = State::kDequeued;
        }
        queued_.clear();
        done_.clear();
    }
    journal_.Record(std::string(on ? "streamon " : "streamoff ") + path_);
    changed_.notify_all();
    return 0;
}

int SimV4l2Device::PollReadable(int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!streaming_) {
        return -EINVAL;
    }
    const bool ready = changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                         [this] { return !done_.empty() || !streaming_; });
    // The wait also ends when streaming stops, which must be reported as an error and not as a
    // ready frame.
    if (!streaming_) {
        return -EINVAL;
    }
    return ready ? 1 : 0;
}

void* SimV4l2Device::Mmap(size_t length, off_t offset, int& errno_out) {
    std::lock_guard<std::mutex> guard(mutex_);
    const size_t index = static_cast<size_t>(offset / kOffsetStride);
    if (memory_ != V4L2_MEMORY_MMAP || offset % kOffsetStride != 0 || index >= buffers_.size() ||
        length > buffers_[index].length) {
        errno_out = EINVAL;
        return nullptr;
    }
    // Points straight into the buffer's vector: it holds until RequestBuffers or the last Close
    // drops the buffers.
    return buffers_[index].storage.data();
}

// fill runs with mutex_ held, so it must not call back into this device, and a DQBUF waits until
// it returns.
bool SimV4l2Device::FillNext(const std::function<void(uint8_t*, size_t)>& fill) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!streaming_ || queued_.empty()) {
        return false;
    }
    const unsigned index = queued_.front();
    queued_.pop_front();
    Buffer& buffer = buffers_[index];
    fill(BufferMemory(buffer), buffer.length);
    buffer.state = State::kDone;
    buffer.sequence = sequence_++;
    done_.push_back(index);
    changed_.notify_all();
    return true;
}

std::optional<SimV4l2Device::FillTicket> SimV4l2Device::BeginFill() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!streaming_ || queued_.empty()) {
        return std::nullopt;
    }
    const unsigned index = queued_.front();
    queued_.pop_front();
    buffers_[index].state = State::kFilling;
    return FillTicket{index, generation_, buffers_[index].length};
}

bool SimV4l2Device::WriteFill(const FillTicket& ticket, const std::function<void(uint8_t*, size_t)>& fill) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The generation is needed because after a new REQBUFS the same index names another buffer;
    // the state check also refuses a second hand-over right after CompleteFill.
    if (ticket.generation != generation_ || ticket.index >= buffers_.size() ||
        buffers_[ticket.index].state != State::kFilling) {
        return false;
    }
    Buffer& buffer = buffers_[ticket.index];
    fill(BufferMemory(buffer), buffer.length);
    return true;
}

bool SimV4l2Device::CompleteFill(const FillTicket& ticket) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (ticket.generation != generation_ || ticket.index >= buffers_.size() ||
        buffers_[ticket.index].state != State::kFilling) {
        return false;
    }
    Buffer& buffer = buffers_[ticket.index];
    buffer.state = State::kDone;
    // Numbered at completion, so frames from BeginFill and FillNext share one count in the order
    // the reader gets them.
    buffer.sequence = sequence_++;
    done_.push_back(ticket.index);
    changed_.notify_all();
    return true;
}

bool SimV4l2Device::IsStreaming() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return streaming_;
}

bool SimV4l2Device::IsOpen() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return open_count_ > 0;
}

unsigned SimV4l2Device::Width() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return width_;
}

unsigned SimV4l2Device::Height() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return height_;
}

size_t SimV4l2Device::BufferCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return buffers_.size();
}

size_t SimV4l2Device::QueuedCount() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return queued_.size();
}

void SimV4l2Device::SetCaptureCapable(bool capable) {
    std::lock_guard<std::mutex> guard(mutex_);
    capture_capable_ = capable;
}

}  // namespace QuorvaneSDK::Simulation
