#pragma once

#include <memory>
#include <mutex>

namespace QuorvaneSDK {

class CaptureVideoStream;
class CaptureStripStream;
class WatchDogThread;
class DAArrivedNotifier;
class ExternalTriggerGuard;

// Owner of every library thread object. The two notifier slots are filled
// and emptied by the C API's interrupt switches, under slot_mutex_.
class RunnableObjectManager {
public:
    RunnableObjectManager();
    ~RunnableObjectManager();

    std::shared_ptr<CaptureVideoStream> GetVideoStream() const { return video_stream_; }
    std::shared_ptr<CaptureStripStream> GetStripStream() const { return strip_stream_; }
    std::shared_ptr<WatchDogThread> GetWatchDogThread() const { return watchdog_thread_; }
    std::shared_ptr<DAArrivedNotifier> GetDAArrivedNotifier() const;
    void SetDAArrivedNotifier(std::shared_ptr<DAArrivedNotifier> notifier);
    std::shared_ptr<ExternalTriggerGuard> GetExternalTriggerGuard() const;
    void SetExternalTriggerGuard(std::shared_ptr<ExternalTriggerGuard> guard);

private:
    const std::shared_ptr<CaptureVideoStream> video_stream_;
    const std::shared_ptr<CaptureStripStream> strip_stream_;
    const std::shared_ptr<WatchDogThread> watchdog_thread_;
    mutable std::mutex slot_mutex_;
    std::shared_ptr<DAArrivedNotifier> da_notifier_;       // guarded by slot_mutex_
    std::shared_ptr<ExternalTriggerGuard> trigger_guard_;  // guarded by slot_mutex_
};

}  // namespace QuorvaneSDK
