#pragma once

// The tool panel's lists: no double click, no drag selection, no menu.

#include "common/desktop/RibbonInputs.h"

namespace Quorvane::ui {

class QToolListWidget : public RibbonListWidget {
    Q_OBJECT

public:
    explicit QToolListWidget(QWidget* parent = nullptr);
};

}  // namespace Quorvane::ui
