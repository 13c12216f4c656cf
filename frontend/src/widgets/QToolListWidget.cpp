/*
 * Passes the parent on to RibbonListWidget and adds no behaviour here.
 */
#include "widgets/QToolListWidget.h"

namespace Quorvane::ui {

QToolListWidget::QToolListWidget(QWidget* parent) : RibbonListWidget(parent) {}

}  // namespace Quorvane::ui
