#pragma once

namespace Quorvane {

// The part of an assist sensor's camera that every forwarded step uses:
// whether the sensor is on, capture and the camera's settings batch, which a
// step switches off and on, and the frames parsed so far. Each call throws
// when its module does not run.
class AssistCameraTarget {
public:
    virtual ~AssistCameraTarget() = default;

    virtual bool SensorEnabled() = 0;
    virtual void ClearCacheBuffer() = 0;
    virtual void DisableDataCapture() = 0;
    virtual void EnableDataCapture() = 0;
    virtual void BeginCameraBatchSetting() = 0;
    virtual void EndCameraBatchSetting(bool resetSession) = 0;
};

// A forwarded step's hold on the camera: a camera batch opened through it is
// closed and capture restarts on every way out, unless Keep says the step
// went through and leaves capture as it decided.
class AssistCaptureGuard {
public:
    // Whether capture goes off as the guard is made.
    enum class Start { CaptureOff, CaptureAsItIs };

    AssistCaptureGuard(AssistCameraTarget& target, Start start);
    ~AssistCaptureGuard();
    AssistCaptureGuard(const AssistCaptureGuard&) = delete;
    AssistCaptureGuard& operator=(const AssistCaptureGuard&) = delete;

    void BeginBatch();
    void EndBatch();
    void Keep() { kept_ = true; }

private:
    AssistCameraTarget& target_;
    bool batch_open_ = false;
    bool kept_ = false;
};

}  // namespace Quorvane
