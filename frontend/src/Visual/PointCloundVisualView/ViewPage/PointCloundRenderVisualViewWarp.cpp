#include "Visual/PointCloundVisualView/ViewPage/PointCloundRenderVisualViewWarp.h"

#include "Visual/PointCloundVisualView/PointCloudExport.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloudVisualWidget.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundReferenceInfo.h"
#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::ui {

namespace {

#if defined(__GLIBC__)
constexpr int kMappedBlockBytes = 32 << 20;
constexpr int kKeptTopBytes = 4 << 20;
#endif

// The width that shows every group title of the panel whole: the title's
// offset (5 + 2 pixels) and padding (3 on each side) of the panel's style,
// the frame and the panel's margins.
int TitlesWidth(QWidget* panel) {
    int widest = 0;
    for (const QGroupBox* box : panel->findChildren<QGroupBox*>()) {
        widest = std::max(widest, QFontMetrics(box->font()).horizontalAdvance(box->title()));
    }
    const QMargins margins = panel->layout() != nullptr ? panel->layout()->contentsMargins() : QMargins();
    constexpr int kTitleRoom = 16;
    return widest + kTitleRoom + margins.left() + margins.right();
}

// The view's saves through the point-cloud export, which leaves none of its
// files behind after a failure or a cancel.
std::vector<std::string> PlanShownFrameExport(const std::string& path,
                                              const std::shared_ptr<std::string>& frame,
                                              const std::string& kind, std::string* error) {
    visual::PointCloudExportPlan plan = visual::PlanPointCloudExport(path, frame, kind);
    if (error != nullptr) {
        *error = plan.problem;
    }
    return std::move(plan.names);
}

bool ExportShownFrame(const std::string& path, const std::shared_ptr<std::string>& frame,
                      const std::string& kind, const visual::PointCloudVisualWidget::ExportControl& control,
                      std::string* error) {
    visual::PointCloudExportOptions options;
    const auto range = visual::PointCloudVisualWidget::GetDepthRange();
    options.depth_range_min = range[0];
    options.depth_range_max = range[1];
    options.progress = control.progress;
    options.cancel = control.cancel;
    const visual::PointCloudExportOutcome outcome = visual::SavePointCloudData(path, frame, kind, options);
    if (outcome.Succeeded()) {
        return true;
    }
    if (error != nullptr) {
        *error = outcome.cancelled ? "cancelled" : outcome.problem;
    }
    return false;
}

}  // namespace

PointCloundRenderVisualViewWarp::PointCloundRenderVisualViewWarp(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
#if defined(__GLIBC__)
    // The frames' clouds are built on the executor's workers, each with its
    // own heap. A heap keeps up to twice the largest block it once mapped
    // free at its top, out of reach of a trim: megabytes of cloud per
    // worker. Blocks of a few megabytes go straight to the system instead,
    // and come back to it when freed.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
        mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
    });
#endif
    setFocusPolicy(Qt::StrongFocus);
    visual::PointCloudVisualWidget::SetExporter({PlanShownFrameExport, ExportShownFrame});
    auto* row = new QHBoxLayout(this);
    row->setMargin(0);
    auto* column = new QVBoxLayout();
    column->setMargin(0);
    column->setSpacing(0);
    visual_widget_ = new visual::PointCloudVisualWidget(nullptr, Qt::WindowFlags());
    frame_period_ = new PointCloundScanFramePeriodInfo();
    // 100 pixels, or what the panel's titles need in the font at hand.
    const int framePeriodWidth =
        std::max({100, TitlesWidth(frame_period_), frame_period_->minimumSizeHint().width()});
    frame_period_->setMinimumWidth(framePeriodWidth);
    frame_period_->setMaximumWidth(framePeriodWidth);
    row->addWidget(frame_period_);
    reference_ = new PointCloundReferenceInfo();
    reference_->setFixedHeight(25);
    column->addWidget(visual_widget_);
    column->addWidget(reference_);
    row->addLayout(column, 1);
}

PointCloundRenderVisualViewWarp::~PointCloundRenderVisualViewWarp() {
#if defined(__GLIBC__)
    // The allocator keeps freed memory for later use; the children go after
    // this body, so the trim waits for the event loop.
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
}

}  // namespace Quorvane::ui
