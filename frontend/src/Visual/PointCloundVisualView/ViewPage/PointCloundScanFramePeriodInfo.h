#pragma once

// The narrow column left of the 3-D view: how far the current point-cloud
// frame's scan has come (rows as a vertical bar, length), and the dropped
// profiles, dropped triggers and samples, from the hub's frame-period record.

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace Quorvane::command {
class FramePeriodInfo;
}

namespace Quorvane::ui {

class PointCloundScanFramePeriodInfo : public QWidget {
    Q_OBJECT

public:
    // Connects itself to the hub, which must be running.
    explicit PointCloundScanFramePeriodInfo(QWidget* parent = nullptr);

    QLabel* RowLabel() const { return row_label_; }
    QLabel* LengthLabel() const { return length_label_; }
    QLabel* DroppedProfileLabel() const { return dropped_profile_label_; }
    QLabel* DroppedTriggerLabel() const { return dropped_trigger_label_; }
    QLabel* SampleLabel() const { return sample_label_; }
    QLabel* FrameTimeLabel() const { return frame_time_label_; }
    QGroupBox* FrameTimeGroup() const { return frame_time_group_; }
    QProgressBar* RowBar() const { return row_bar_; }

public slots:
    void SlotUpdatePointScanFramePeriodInfo(std::shared_ptr<Quorvane::command::FramePeriodInfo> info);

private:
    QLabel* row_label_ = nullptr;
    QLabel* length_label_ = nullptr;
    QLabel* dropped_profile_label_ = nullptr;
    QLabel* dropped_trigger_label_ = nullptr;
    QLabel* sample_label_ = nullptr;
    QLabel* frame_time_label_ = nullptr;
    QGroupBox* frame_time_group_ = nullptr;
    QProgressBar* row_bar_ = nullptr;
};

}  // namespace Quorvane::ui
