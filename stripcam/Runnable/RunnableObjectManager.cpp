#include "stripcam/Runnable/RunnableObjectManager.h"

#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/CaptureVideoStream.h"
#include "stripcam/Runnable/DAArrivedNotifier.h"
#include "stripcam/Runnable/ExternalTriggerGuard.h"
#include "stripcam/Runnable/WatchDogThread.h"

namespace QuorvaneSDK {

RunnableObjectManager::RunnableObjectManager()
    : video_stream_(std::make_shared<CaptureVideoStream>()),
      strip_stream_(std::make_shared<CaptureStripStream>()),
      watchdog_thread_(std::make_shared<WatchDogThread>()) {}

RunnableObjectManager::~RunnableObjectManager() = default;

std::shared_ptr<DAArrivedNotifier> RunnableObjectManager::GetDAArrivedNotifier() const {
    std::lock_guard<std::mutex> guard(slot_mutex_);
    return da_notifier_;
}

void RunnableObjectManager::SetDAArrivedNotifier(std::shared_ptr<DAArrivedNotifier> notifier) {
    std::lock_guard<std::mutex> guard(slot_mutex_);
    da_notifier_ = std::move(notifier);
}

std::shared_ptr<ExternalTriggerGuard> RunnableObjectManager::GetExternalTriggerGuard() const {
    std::lock_guard<std::mutex> guard(slot_mutex_);
    return trigger_guard_;
}

void RunnableObjectManager::SetExternalTriggerGuard(std::shared_ptr<ExternalTriggerGuard> guard) {
    std::lock_guard<std::mutex> lock(slot_mutex_);
    trigger_guard_ = std::move(guard);
}

}  // namespace QuorvaneSDK
