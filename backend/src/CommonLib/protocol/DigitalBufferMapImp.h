#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace Quorvane {

// The scheduled delay of one digital output line, written by the digital
// visitor's reconstruction pass and the resolution handler while the line's
// thread reads it; it outlives the thread.
struct DigitalOutputDelay {
    std::atomic<bool> delay_on{false};
    std::atomic<std::uint64_t> delay_domain{0};  // 0 time, otherwise encoder
    std::atomic<std::uint64_t> total_delay{0};
    std::atomic<double> encoder_resolution{0.0};

    // The line's delay state, output index 0 or 1 (any other: 1).
    static DigitalOutputDelay& Of(std::uint8_t outputIndex);
};

// Fires one digital output line on measurement decisions: its thread waits
// for the positions the digital protocol hands on and fires the line by
// software trigger once for each, after the scheduled delay when one is on.
// Started by the constructor, stopped and joined by the destructor.
class DigitalBufferMapImp {
public:
    // The next queued position within the wait, or empty.
    using Take = std::function<std::shared_ptr<std::int64_t>(std::chrono::milliseconds)>;

    // How long the thread waits for a position before it looks at the stop flag.
    static constexpr std::chrono::milliseconds kWait{50};

    explicit DigitalBufferMapImp(std::uint8_t outputIndex, Take take = {});
    ~DigitalBufferMapImp();
    DigitalBufferMapImp(const DigitalBufferMapImp&) = delete;
    DigitalBufferMapImp& operator=(const DigitalBufferMapImp&) = delete;

    std::uint8_t OutputIndex() const { return output_index_; }
    // Fires the line once for a frame at position (thread of the line).
    void Fire(std::int64_t position) const;
    // The frame memory's digital cache of the index, waiting up to the wait.
    static Take CacheOf(std::uint8_t outputIndex);

private:
    void Run();

    std::uint8_t output_index_;
    Take take_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The line workers of output index 0 (channel 3) and 1 (channel 4), or
// empty; owned by the digital control visitor on the core module's thread.
extern std::unique_ptr<DigitalBufferMapImp> g_digital1_imp_;
extern std::unique_ptr<DigitalBufferMapImp> g_digital2_imp_;

}  // namespace Quorvane
