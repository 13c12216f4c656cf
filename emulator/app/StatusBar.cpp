#include "emulator/app/StatusBar.h"

#include "common/desktop/ScreenPixels.h"

namespace Quorvane::ui {

StatusBar::StatusBar(QWidget* owner) : QWidget(owner) {
    setFixedHeight(static_cast<int>(utility::ToScreenPixels(28)));
}

}  // namespace Quorvane::ui
