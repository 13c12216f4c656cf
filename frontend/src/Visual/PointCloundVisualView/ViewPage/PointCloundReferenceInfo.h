#pragma once

// The strip under the 3-D view: the shown frame's point-cloud group, type
// (as an icon) and frame id, and while the job state shows it, the active
// 3-D tool's anchoring in x, y, z and the angle about z.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;

namespace Quorvane::ui {

class PointCloundReferenceInfo : public QWidget {
    Q_OBJECT

public:
    // Connects itself to the hub, which must be running.
    explicit PointCloundReferenceInfo(QWidget* parent = nullptr);

    // The job-state model's value (none without a model); by default read
    // from the scan parameter models.
    static void SetJobStateSource(std::function<std::optional<std::int32_t>()> source);

    QLabel* GroupValue() const { return group_value_; }
    QLabel* TypeValue() const { return type_value_; }
    QLabel* FrameIdValue() const { return frame_id_value_; }
    QLabel* AnchorValue(int axis) const { return anchor_values_[axis]; }
    QLabel* DataSourceIcon() const { return data_source_icon_; }
    QGroupBox* AnchoringGroup() const { return anchoring_group_; }
    QGroupBox* DataSourceGroup() const { return data_source_group_; }
    QGroupBox* PointCloudGroup() const { return point_cloud_group_; }

public slots:
    void SlotNotifyPointGroupInfo(bool clera, uint64_t frame_id, int point_cloud_type, uint64_t group_index);
    void SlotPointCloudAnchoringState(int x_state, float x_value, int y_state, float y_value, int z_state,
                                      float z_value, int angle_state, float angle_value);
    void SlotPointCloudDataSourceState(int state);
    void SlotShowReferenceInfo();

private:
    QString no_anchoring_;
    QLabel* anchor_icons_[4] = {};
    QLabel* anchor_values_[4] = {};
    QLabel* data_source_icon_ = nullptr;
    QLabel* group_value_ = nullptr;
    QLabel* type_value_ = nullptr;
    QLabel* frame_id_value_ = nullptr;
    QGroupBox* anchoring_group_ = nullptr;
    QGroupBox* data_source_group_ = nullptr;
    QGroupBox* point_cloud_group_ = nullptr;
};

}  // namespace Quorvane::ui
