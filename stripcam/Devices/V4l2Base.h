#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QuorvaneSDK {

class UdmaBuf;

namespace DevFOps {

// A V4L2 capture device streaming 8-bit grey frames.
class V4l2Base {
public:
    virtual ~V4l2Base() = default;
    virtual bool Open(const std::string& path);
    virtual bool SetFmt(unsigned width, unsigned height);
    virtual bool ReqBufs(unsigned count) = 0;
    virtual void* DqBuf() = 0;
    virtual void* DqBuf(unsigned& index) = 0;
    virtual bool QBuf() = 0;
    virtual bool QBuf(unsigned index) = 0;
    virtual bool StreamOn();
    virtual bool StreamOff();
    virtual bool Close() = 0;
    // Zeroes every buffer. A streaming device is stopped first, so the driver
    // writes none of them meanwhile, then given them all back and restarted;
    // frames filled but not yet dequeued are dropped with it.
    void ClearBuf();
    virtual unsigned Index() const { return current_.index; }

    // Waits up to timeout_ms for a filled buffer, so a capture loop can stop.
    // 1 ready, 0 time-out, -1 error or device closed.
    int WaitReadable(int timeout_ms);
    // The next filled buffer, waiting at most timeout_ms; null on time-out,
    // and after a short back-off when the device is not ready or failed, so
    // a capture loop neither spins nor blocks its stop.
    void* AwaitFilledBuffer(bool device_ready, int timeout_ms);
    // The same, locking `hold` right before the dequeue, so whoever takes the
    // same mutex (clearing the buffers) waits until the caller has queued the
    // buffer again and unlocked. `hold` is unlocked again when null is returned.
    void* AwaitFilledBuffer(bool device_ready, int timeout_ms, std::unique_lock<std::mutex>& hold);
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes of buffer `index` as mapped, 0 for an unknown index.
    virtual size_t BufferLength(unsigned index) const = 0;

protected:
    bool QueueBuffer(v4l2_buffer& buffer);
    bool DequeueBuffer(v4l2_memory memory);
    void CloseDevice();
    virtual void ZeroBuffers() = 0;

    int fd_ = -1;
    bool streaming_ = false;  // between a successful StreamOn and StreamOff or close
    std::vector<void*> addresses_;
    std::vector<v4l2_buffer> descriptors_;
    v4l2_buffer current_{};
};

// Buffers allocated by the driver and mapped into the process.
class V4l2Fd : public V4l2Base {
public:
    ~V4l2Fd() override;
    bool ReqBufs(unsigned count) override;
    void* DqBuf() override;
    void* DqBuf(unsigned& index) override;
    bool QBuf() override;
    bool QBuf(unsigned index) override;
    bool Close() override;
    size_t BufferLength(unsigned index) const override;

protected:
    void ZeroBuffers() override;

private:
    void Unmap();

    std::vector<size_t> lengths_;
    size_t buffer_length_ = 0;
};

// User-pointer buffers carved out of one u-dma-buf buffer.
class V4l2FdUserPtr : public V4l2Base {
public:
    ~V4l2FdUserPtr() override;
    bool SetFmt(unsigned width, unsigned height) override;
    bool ReqBufs(unsigned count) override;
    void* DqBuf() override;
    void* DqBuf(unsigned& index) override;
    bool QBuf() override;
    bool QBuf(unsigned index) override;
    bool Close() override;
    size_t BufferLength(unsigned index) const override;

    uint32_t GetFrameSize() const { return frame_size_; }
    const std::shared_ptr<UdmaBuf>& GetUdmaBuf() const { return udma_buf_; }

protected:
    void ZeroBuffers() override;

    std::shared_ptr<UdmaBuf> udma_buf_;
    uint32_t frame_size_ = 0;
};

// The same with explicit cache synchronisation around dequeue and queue.
class V4l2FdUserPtrSync : public V4l2FdUserPtr {
public:
    void* DqBuf() override;
    bool QBuf() override;
};

}  // namespace DevFOps
}  // namespace QuorvaneSDK
