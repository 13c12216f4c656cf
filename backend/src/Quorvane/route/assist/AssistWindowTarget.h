#pragma once

#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/assist/AssistCaptureGuard.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Quorvane {

// What a forwarded step that moves the camera window (a region, the
// sub-sampling state) changes and reads on an assist sensor: the point
// spacing, the image mode over a window and what the answer carries. Each
// call throws when its module does not run.
class AssistWindowTarget : public AssistCameraTarget {
public:
    using Rectangle = ReConstructionLightLineModule::Rectangle;
    using ImageMode = ReConstructionLightLineModule::CameraImageMode;

    virtual void SetScanSolution(double step) = 0;
    // The camera window over the sensor's whole base measuring range.
    virtual Rectangle FullRangeWindow() = 0;
    virtual bool SetCameraImageMode(ImageMode mode, const Rectangle& window) = 0;
    virtual void SetFpgaParam() = 0;
    virtual std::array<double, 8> CurrentMeasure() = 0;
    virtual double SensorsYOffset() = 0;
    virtual std::pair<std::int32_t, std::int32_t> CameraImageSize() = 0;
};

// What the answer to the main sensor carries once the camera took its window.
struct AssistWindowReading {
    std::array<double, 8> measure{};
    double y_offset = 0.0;
    std::pair<std::int32_t, std::int32_t> image_size{};
};

// Runs setWindow with capture off inside one camera batch, hands the settings
// to the FPGA and reads range, y offset and image size before the batch
// closes, then flushes the frames parsed for the old window. Throws when the
// camera of deviceId reports no image size.
AssistWindowReading TakeCameraWindow(AssistWindowTarget& target, const std::string& deviceId,
                                     const std::function<void()>& setWindow);

// Throws when the camera of deviceId refuses the mode over the window.
void RequireCameraImageMode(AssistWindowTarget& target, const std::string& deviceId,
                            AssistWindowTarget::ImageMode mode, const AssistWindowTarget::Rectangle& window);

}  // namespace Quorvane
