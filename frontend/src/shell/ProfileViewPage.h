#pragma once

// What the main window needs of its 2-D page, which is built outside the
// shell's libraries: the widget and its display mode (1 profile plot,
// 2 camera image, 0 nothing).

#include <cstdint>

class QWidget;

namespace Quorvane::ui {

class ProfileViewPage {
public:
    virtual ~ProfileViewPage() = default;
    virtual QWidget* GetWidget() = 0;
    virtual void SetDisplayMode(std::uint8_t mode) = 0;
    virtual std::uint8_t GetDisplayMode() const = 0;
};

}  // namespace Quorvane::ui
