#pragma once

namespace Quorvane::visual {

// One drawing process of the 2-D page (the profile plot, the camera image).
class ProcessInterface {
public:
    virtual ~ProcessInterface() = default;
    // Draws into the current ImGui window; sizes in device pixels.
    virtual void Draw(int width, int height) = 0;
    // Back to the default view.
    virtual void Reset() = 0;
    // One-time GL set-up.
    virtual void Init() = 0;
};

}  // namespace Quorvane::visual
