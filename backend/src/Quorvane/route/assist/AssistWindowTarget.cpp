/*
 * Changes an assist sensor's camera window with capture off and reads back the resulting range,
 * offset and image size. Failures are thrown with the sensor's id in the text.
 */
#include "Quorvane/route/assist/AssistWindowTarget.h"

#include <stdexcept>

namespace Quorvane {

AssistWindowReading TakeCameraWindow(AssistWindowTarget& target, const std::string& deviceId,
                                     const std::function<void()>& setWindow) {
    AssistWindowReading reading;
    {
        // The guard lives in this inner scope, so it has ended before the size check below can
        // throw.
        AssistCaptureGuard captureOff(target, AssistCaptureGuard::Start::CaptureOff);
        captureOff.BeginBatch();
        setWindow();
        target.SetFpgaParam();
        // Read after the window and the FPGA parameters are set, so the values belong to the new
        // window.
        reading.measure = target.CurrentMeasure();
        reading.y_offset = target.SensorsYOffset();
        reading.image_size = target.CameraImageSize();
        captureOff.EndBatch();
        target.ClearCacheBuffer();
    }
    // A negative width or height counts as no size; zero passes.
    if (reading.image_size.first < 0 || reading.image_size.second < 0) {
        throw std::runtime_error("the camera of sensor " + deviceId + " reports no image size");
    }
    return reading;
}

void RequireCameraImageMode(AssistWindowTarget& target, const std::string& deviceId,
                            AssistWindowTarget::ImageMode mode, const AssistWindowTarget::Rectangle& window) {
    if (!target.SetCameraImageMode(mode, window)) {
        throw std::runtime_error("the camera of sensor " + deviceId + " refused the image mode");
    }
}

}  // namespace Quorvane
