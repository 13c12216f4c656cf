#pragma once

#include <linux/videodev2.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stripcam/Simulation/SimDevice.h"
#include "stripcam/Simulation/SimJournal.h"

namespace QuorvaneSDK::Simulation {

// A V4L2 capture queue: 8-bit grey format, driver buffers on the heap (MMAP)
// or the caller's memory (USERPTR). Frames enter through FillNext; DQBUF
// blocks until one is there, and STREAMOFF wakes it.
class SimV4l2Device : public SimDevice {
public:
    SimV4l2Device(std::string path, SimJournal& journal) : path_(std::move(path)), journal_(journal) {}

    int Open(const std::string& path, int flags) override;
    void Close(const std::string& path) override;
    int Ioctl(const std::string& path, unsigned long request, void* argument) override;
    int PollReadable(int timeout_ms) override;
    void* Mmap(size_t length, off_t offset, int& errno_out) override;

    // Fills the oldest queued buffer and hands it to the reader; false when
    // not streaming or no buffer is queued.
    bool FillNext(const std::function<void(uint8_t* data, size_t length)>& fill);

    // A buffer the writer (the simulated FPGA) holds while it fills it over
    // several frames. A ticket goes stale when streaming stops or the
    // buffers are replaced; writes through a stale ticket do nothing.
    struct FillTicket {
        unsigned index = 0;
        uint64_t generation = 0;
        size_t length = 0;
    };
    // Takes the oldest queued buffer; empty when none is queued.
    std::optional<FillTicket> BeginFill();
    // Runs fill(data, length) on the ticket's buffer; false for a stale ticket.
    bool WriteFill(const FillTicket& ticket, const std::function<void(uint8_t* data, size_t length)>& fill);
    // Hands the buffer to the reader; false for a stale ticket.
    bool CompleteFill(const FillTicket& ticket);
    bool IsStreaming() const;
    bool IsOpen() const;
    unsigned Width() const;
    unsigned Height() const;
    size_t BufferCount() const;
    size_t QueuedCount() const;
    // A device without the capture capability.
    void SetCaptureCapable(bool capable);

private:
    enum class State { kDequeued, kQueued, kFilling, kDone };
    struct Buffer {
        std::vector<uint8_t> storage;  // MMAP memory
        uint8_t* user = nullptr;       // USERPTR memory
        size_t length = 0;
        State state = State::kDequeued;
        uint32_t sequence = 0;
    };
    static constexpr off_t kOffsetStride = 1 << 24;

    int QueryCap(v4l2_capability* capability);
    int SetFormat(v4l2_format* format, bool apply);
    int RequestBuffers(v4l2_requestbuffers* request);
    int QueryBuffer(v4l2_buffer* buffer);
    int Queue(v4l2_buffer* buffer);
    int Dequeue(v4l2_buffer* buffer);
    int SetStreaming(bool on);
    uint8_t* BufferMemory(Buffer& buffer) {
        return buffer.user != nullptr ? buffer.user : buffer.storage.data();
    }

    const std::string path_;
    SimJournal& journal_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int open_count_ = 0;                     // guarded by mutex_
    bool nonblocking_ = false;               // guarded by mutex_; as the last opener asked
    bool capture_capable_ = true;            // guarded by mutex_
    unsigned width_ = 0;                     // guarded by mutex_
    unsigned height_ = 0;                    // guarded by mutex_
    v4l2_memory memory_ = V4L2_MEMORY_MMAP;  // guarded by mutex_
    std::vector<Buffer> buffers_;            // guarded by mutex_
    std::deque<unsigned> queued_;            // guarded by mutex_
    std::deque<unsigned> done_;              // guarded by mutex_
    bool streaming_ = false;                 // guarded by mutex_
    uint32_t sequence_ = 0;                  // guarded by mutex_
    uint64_t generation_ = 0;                // guarded by mutex_; changes when buffers are dropped
};

}  // namespace QuorvaneSDK::Simulation
