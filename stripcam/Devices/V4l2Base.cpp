/*
 * Drives a V4L2 capture device through its ioctls, with buffers either mapped from the driver or
 * carved out of one UdmaBuf. The order of calls is Open, SetFmt, ReqBufs, which also queues the
 * granted buffers, then StreamOn, and after that a cycle of dequeue and requeue. The base class
 * holds the descriptor, the stream state and the tables of addresses and descriptors, both indexed
 * by the driver's buffer number; the derived classes fill these tables and own the memory.
 * current_ remembers the last dequeue, and the QBuf without an index gives back that buffer.
 */
#include "stripcam/Devices/V4l2Base.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "stripcam/Devices/SystemInterface.h"
#include "stripcam/Devices/UdmaBuf.h"
#include "stripcam/Log.h"

namespace QuorvaneSDK::DevFOps {
namespace {

// Size of the tail that the indexed QBuf zeroes in a buffer before the driver gets it again.
constexpr size_t kTrailerBytes = 8;

// The braces zero the whole structure, so reserved and unused fields reach the driver as 0.
v4l2_buffer CaptureBuffer(v4l2_memory memory, unsigned index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = memory;
    buffer.index = index;
    return buffer;
}

bool RequestBuffers(int fd, unsigned count, v4l2_memory memory, unsigned& granted) {
    v4l2_requestbuffers request{};
    request.count = count;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = memory;
    if (System().Ioctl(fd, VIDIOC_REQBUFS, &request) < 0) {
        log_error("v4l2 VIDIOC_REQBUFS failed: %s", strerror(errno));
        return false;
    }
    // The driver writes back how many buffers it really gives, which may be fewer or more than
    // asked. The cap keeps later loops inside tables sized by count: asked 3 and given 5 yields 3,
    // given 2 yields 2.
    granted = std::min(request.count, count);
    return true;
}

bool QueryBuffer(int fd, v4l2_buffer& buffer) {
    if (System().Ioctl(fd, VIDIOC_QUERYBUF, &buffer) < 0) {
        log_error("v4l2 VIDIOC_QUERYBUF failed: %s", strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

bool V4l2Base::Open(const std::string& path) {
    SystemInterface& system = System();
    // Frames are taken only after poll says one is ready, but a stream restart
    // in between takes it back; a blocking dequeue would then wait, holding the
    // frame lock, for a frame that may never come.
    fd_ = system.Open(path, O_RDWR | O_NONBLOCK);
    if (fd_ < 0) {
        log_error("v4l2 open file failed: %s", strerror(errno));
        return false;
    }
    v4l2_capability capability{};
    if (system.Ioctl(fd_, VIDIOC_QUERYCAP, &capability) < 0) {
        log_error("v4l2 VIDIOC_QUERYCAP failed");
        return false;
    }
    if ((capability.capabilities & V4L2_CAP_VIDEO_CAPTURE) == 0) {
        log_error("Device is not a video capture device!");
        return false;
    }
    return true;
}

bool V4l2Base::SetFmt(unsigned width, unsigned height) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_GREY;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    SystemInterface& system = System();
    // VIDIOC_TRY_FMT changes nothing on the device but may adjust the structure to what the driver
    // supports, so VIDIOC_S_FMT then asks for the adjusted format.
    if (system.Ioctl(fd_, VIDIOC_TRY_FMT, &format) < 0) {
        log_error("v4l2 VIDIOC_TRY_FMT failed: %s, width%d, height%d", strerror(errno), width, height);
        return false;
    }
    if (system.Ioctl(fd_, VIDIOC_S_FMT, &format) < 0) {
        log_error("v4l2 VIDIOC_S_FMT failed: %s, width%d, height%d", strerror(errno), width, height);
        return false;
    }
    return true;
}

bool V4l2Base::StreamOn() {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (System().Ioctl(fd_, VIDIOC_STREAMON, &type) < 0) {
        log_error("v4l2 VIDIOC_STREAMON failed: %s", strerror(errno));
        return false;
    }
    // Set only once the driver has accepted, because ClearBuf relies on it to decide whether a
    // stream has to be stopped and restarted.
    streaming_ = true;
    return true;
}

bool V4l2Base::StreamOff() {
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (System().Ioctl(fd_, VIDIOC_STREAMOFF, &type) < 0) {
        log_error("v4l2 VIDIOC_STREAMOFF failed: %s", strerror(errno));
        return false;
    }
    streaming_ = false;
    return true;
}

void V4l2Base::ClearBuf() {
    // True only if the device was streaming and did stop; an idle device has its buffers zeroed
    // and is not started.
    const bool restart = streaming_ && StreamOff();
    ZeroBuffers();
    if (!restart) {
        return;
    }
    // VIDIOC_STREAMOFF takes every buffer off the driver's queues, so each one must be queued
    // again before the restart or there would be nothing to fill. Null addresses mark buffers the
    // driver did not grant.
    for (size_t i = 0; i < descriptors_.size() && i < addresses_.size(); ++i) {
        if (addresses_[i] != nullptr) {
            QueueBuffer(descriptors_[i]);
        }
    }
    StreamOn();
}

int V4l2Base::WaitReadable(int timeout_ms) {
    if (fd_ < 0) {
        return -1;
    }
    return System().PollReadable(fd_, timeout_ms);
}

void* V4l2Base::AwaitFilledBuffer(bool device_ready, int timeout_ms) {
    // A mutex local to this call stands in for a shared one, so the other overload can be reused
    // without excluding anyone. The lock ends when hold goes out of scope, before the mutex
    // declared ahead of it is destroyed.
    std::mutex unshared;
    std::unique_lock<std::mutex> hold(unshared, std::defer_lock);
    return AwaitFilledBuffer(device_ready, timeout_ms, hold);
}

void* V4l2Base::AwaitFilledBuffer(bool device_ready, int timeout_ms, std::unique_lock<std::mutex>& hold) {
    constexpr useconds_t kFailureBackoffUs = 10000;
    // Only a wait that timed out skips the dequeue: after a failed set-up
    // every dequeue is still tried, and fails with its log line.
    const int ready = device_ready ? WaitReadable(timeout_ms) : -1;
    // 0 is a plain time-out and returns with hold still unlocked; 1 and -1 both go on to the
    // dequeue.
    if (ready == 0) {
        return nullptr;
    }
    // The wait above runs without the lock, so another thread may clear the buffers and restart
    // the stream between poll and dequeue. DqBuf then finds no frame and returns null.
    hold.lock();
    void* buffer = DqBuf();
    if (buffer == nullptr) {
        // Unlocking before the 10 ms sleep lets other users of the mutex in during the back-off.
        hold.unlock();
        usleep(kFailureBackoffUs);
    }
    return buffer;
}

bool V4l2Base::QueueBuffer(v4l2_buffer& buffer) {
    if (System().Ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
        log_error("v4l2 VIDIOC_QBUF failed: %s", strerror(errno));
        return false;
    }
    return true;
}

bool V4l2Base::DequeueBuffer(v4l2_memory memory) {
    current_ = CaptureBuffer(memory, 0);
    if (System().Ioctl(fd_, VIDIOC_DQBUF, &current_) < 0) {
        // EAGAIN is the ordinary answer of a non-blocking device with no filled buffer, so it is
        // not logged as a failure.
        if (errno != EAGAIN) {
            log_error("v4l2 VIDIOC_DQBUF failed: %s", strerror(errno));
        }
        return false;
    }
    // The index comes from the driver and is used by the DqBuf methods to address the tables, so
    // it is checked once here for all of them.
    if (current_.index >= addresses_.size()) {
        log_error("v4l2 VIDIOC_DQBUF returned unknown buffer %u", current_.index);
        return false;
    }
    return true;
}

void V4l2Base::CloseDevice() {
    if (fd_ >= 0) {
        System().Close(fd_);
        // With -1 stored, a second close does nothing, which matters because the destructors call
        // Close again after an explicit one.
        fd_ = -1;
    }
    streaming_ = false;
}

// ---- V4l2Fd ----------------------------------------------------------------

V4l2Fd::~V4l2Fd() {
    // The base destructor does not close the device, so each class that owns buffers releases them
    // and the descriptor here.
    Close();
}

bool V4l2Fd::ReqBufs(unsigned count) {
    // Old mappings go first: the assignments below overwrite their addresses and lengths, after
    // which they could not be unmapped.
    Unmap();
    unsigned granted = 0;
    if (!RequestBuffers(fd_, count, V4L2_MEMORY_MMAP, granted)) {
        return false;
    }
    // The tables cover count entries even if fewer are granted; the rest stay null, which the
    // indexed QBuf refuses and the zeroing and unmapping loops skip.
    addresses_.assign(count, nullptr);
    lengths_.assign(count, 0);
    descriptors_.assign(count, v4l2_buffer{});
    SystemInterface& system = System();
    for (unsigned i = 0; i < granted; ++i) {
        v4l2_buffer buffer = CaptureBuffer(V4L2_MEMORY_MMAP, i);
        if (!QueryBuffer(fd_, buffer)) {
            return false;
        }
        void* address = system.Mmap(buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
        if (address == MAP_FAILED) {
            log_error("v4l2 mmap failed!");
            return false;
        }
        addresses_[i] = address;
        lengths_[i] = buffer.length;
        buffer_length_ = buffer.length;
        descriptors_[i] = buffer;
        if (!QueueBuffer(buffer)) {
            return false;
        }
    }
    return true;
}

void* V4l2Fd::DqBuf() {
    if (!DequeueBuffer(V4L2_MEMORY_MMAP)) {
        return nullptr;
    }
    return addresses_[current_.index];
}

void* V4l2Fd::DqBuf(unsigned& index) {
    void* address = DqBuf();
    if (address != nullptr) {
        index = current_.index;
        // Keeps the descriptor as the driver returned it, so that QBuf(index) can requeue this
        // buffer even after later dequeues have replaced current_.
        descriptors_[index] = current_;
    }
    return address;
}

bool V4l2Fd::QBuf() {
    return QueueBuffer(current_);
}

bool V4l2Fd::QBuf(unsigned index) {
    // The length test keeps the subtraction below from wrapping around for a buffer shorter than
    // the trailer.
    if (index >= addresses_.size() || addresses_[index] == nullptr || lengths_[index] < kTrailerBytes) {
        log_error("v4l2 QBuf unknown buffer %u", index);
        return false;
    }
    // Clears the tail so that no bytes of the old frame remain there: in a 256-byte buffer, bytes
    // 248 to 255 become 0 and the rest is left alone.
    std::memset(static_cast<uint8_t*>(addresses_[index]) + lengths_[index] - kTrailerBytes, 0, kTrailerBytes);
    return QueueBuffer(descriptors_[index]);
}

void V4l2Fd::Unmap() {
    for (size_t i = 0; i < addresses_.size(); ++i) {
        if (addresses_[i] != nullptr) {
            System().Munmap(addresses_[i], lengths_[i]);
        }
    }
    addresses_.clear();
    lengths_.clear();
}

bool V4l2Fd::Close() {
    Unmap();
    CloseDevice();
    return true;
}

void V4l2Fd::ZeroBuffers() {
    for (size_t i = 0; i < addresses_.size(); ++i) {
        if (addresses_[i] != nullptr) {
            std::memset(addresses_[i], 0, lengths_[i]);
        }
    }
}

size_t V4l2Fd::BufferLength(unsigned index) const {
    return index < lengths_.size() ? lengths_[index] : 0;
}

// ---- V4l2FdUserPtr ---------------------------------------------------------

V4l2FdUserPtr::~V4l2FdUserPtr() {
    Close();
}

bool V4l2FdUserPtr::SetFmt(unsigned width, unsigned height) {
    // One byte per grey pixel, so 2048 by 64 gives 131072 bytes. ReqBufs sizes and places its
    // buffers by this value, so SetFmt has to come before it.
    frame_size_ = width * height;
    return V4l2Base::SetFmt(width, height);
}

bool V4l2FdUserPtr::ReqBufs(unsigned count) {
    // Room for one frame more than the buffers use: four buffers of 131072 bytes map 5 * 131072 =
    // 655360 bytes. The cast comes before the multiplication, which is thus done in 64 bits.
    const uint64_t length = static_cast<uint64_t>(count + 1) * frame_size_;
    udma_buf_ = std::make_shared<UdmaBuf>(0, length);
    if (udma_buf_->GetMappAddr() == nullptr) {
        return false;
    }
    unsigned granted = 0;
    if (!RequestBuffers(fd_, count, V4L2_MEMORY_USERPTR, granted)) {
        return false;
    }
    addresses_.assign(count, nullptr);
    descriptors_.assign(count, v4l2_buffer{});
    uint8_t* base = static_cast<uint8_t*>(udma_buf_->GetMappAddr());
    for (unsigned i = 0; i < granted; ++i) {
        v4l2_buffer buffer = CaptureBuffer(V4L2_MEMORY_USERPTR, i);
        if (!QueryBuffer(fd_, buffer)) {
            return false;
        }
        // Buffers lie end to end in frame steps, so buffer 3 of 131072-byte frames starts at byte
        // 393216.
        addresses_[i] = base + static_cast<size_t>(i) * frame_size_;
        buffer.m.userptr = reinterpret_cast<unsigned long>(addresses_[i]);
        buffer.length = frame_size_;
        descriptors_[i] = buffer;
        if (!QueueBuffer(buffer)) {
            return false;
        }
    }
    return true;
}

void* V4l2FdUserPtr::DqBuf() {
    if (!DequeueBuffer(V4L2_MEMORY_USERPTR)) {
        return nullptr;
    }
    return addresses_[current_.index];
}

void* V4l2FdUserPtr::DqBuf(unsigned& index) {
    void* address = V4l2FdUserPtr::DqBuf();
    if (address != nullptr) {
        index = current_.index;
        descriptors_[index] = current_;
    }
    return address;
}

bool V4l2FdUserPtr::QBuf() {
    return QueueBuffer(current_);
}

bool V4l2FdUserPtr::QBuf(unsigned index) {
    if (index >= addresses_.size() || addresses_[index] == nullptr || frame_size_ < kTrailerBytes) {
        log_error("v4l2 QBuf unknown buffer %u", index);
        return false;
    }
    std::memset(static_cast<uint8_t*>(addresses_[index]) + frame_size_ - kTrailerBytes, 0, kTrailerBytes);
    return QueueBuffer(descriptors_[index]);
}

bool V4l2FdUserPtr::Close() {
    // Drops this object's share only; the mapping lives on while a caller keeps a copy of the
    // pointer from GetUdmaBuf.
    udma_buf_.reset();
    addresses_.clear();
    CloseDevice();
    return true;
}

void V4l2FdUserPtr::ZeroBuffers() {
    if (udma_buf_) {
        udma_buf_->ClearBuf();
    }
}

size_t V4l2FdUserPtr::BufferLength(unsigned index) const {
    return index < addresses_.size() && addresses_[index] != nullptr ? frame_size_ : 0;
}

void* V4l2FdUserPtrSync::DqBuf() {
    void* address = V4l2FdUserPtr::DqBuf();
    if (address != nullptr) {
        // Syncs the whole frame toward the processor before the caller gets the address, so that
        // it does not read stale cache lines. Index 2 with 131072-byte frames gives offset 262144.
        udma_buf_->Sync(frame_size_, static_cast<uint64_t>(current_.index) * frame_size_, 2);
    }
    return address;
}

bool V4l2FdUserPtrSync::QBuf() {
    if (udma_buf_) {
        // Syncs just the last eight bytes of the frame toward the device, and does so before
        // queueing, since the driver may write the buffer as soon as it has it. For index 2 and
        // 131072-byte frames the offset is 3 * 131072 - 8 = 393208.
        udma_buf_->Sync(kTrailerBytes,
                        (static_cast<uint64_t>(current_.index) + 1) * frame_size_ - kTrailerBytes, 1);
    }
    return V4l2FdUserPtr::QBuf();
}

}  // namespace QuorvaneSDK::DevFOps
