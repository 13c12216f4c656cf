#include "Quorvane/route/assist/AssistCaptureGuard.h"

#include <exception>

namespace Quorvane {

AssistCaptureGuard::AssistCaptureGuard(AssistCameraTarget& target, Start start) : target_(target) {
    if (start == Start::CaptureOff) {
        target_.DisableDataCapture();
    }
}

AssistCaptureGuard::~AssistCaptureGuard() {
    if (kept_) {
        return;
    }
    try {
        if (batch_open_) {
            target_.EndCameraBatchSetting(true);
        }
    } catch (const std::exception&) {
        // Capture must come back even when the batch could not be closed.
    }
    try {
        target_.EnableDataCapture();
    } catch (const std::exception&) {
        // The module is gone; nothing left to restart.
    }
}

void AssistCaptureGuard::BeginBatch() {
    target_.BeginCameraBatchSetting();
    batch_open_ = true;
}

void AssistCaptureGuard::EndBatch() {
    batch_open_ = false;
    target_.EndCameraBatchSetting(true);
}

}  // namespace Quorvane
