#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"

#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundReferenceInfo.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvane::ui {

PointCloundRenderVisualViewWarp::PointCloundRenderVisualViewWarp(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setMargin(0);
    auto* column = new QVBoxLayout();
    column->setMargin(0);
    column->setSpacing(0);
    visual_widget_ = new visual::PointCloudVisualWidget(nullptr, Qt::WindowFlags());
    frame_period_ = new PointCloundScanFramePeriodInfo();
    frame_period_->setMinimumWidth(100);
    frame_period_->setMaximumWidth(100);
    row->addWidget(frame_period_);
    reference_ = new PointCloundReferenceInfo();
    reference_->setFixedHeight(25);
    column->addWidget(visual_widget_);
    column->addWidget(reference_);
    row->addLayout(column, 1);
}

}  // namespace Quorvane::ui
