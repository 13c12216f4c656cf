#include "Visual/PointCloundVisualView/ViewPage/PointCloundReferenceInfo.h"

#include "common/scan/ScanCommonGuid.h"
#include "panels/scanmodels/JobStateParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "shell/UISignalsAndSlots.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

#include <utility>

namespace Quorvane::ui {

namespace {

std::optional<std::int32_t> JobStateFromModels() {
    using Manager = scan::ScanParameterManager;
    if (!Manager::IsStartedUp() || Manager::IsDestroyed()) {
        return std::nullopt;
    }
    const auto model = std::dynamic_pointer_cast<scan::JobStateParameterModel>(
        Manager::Instance().GetParameterModelByGuid(scan::ScanCommonGuid::JobStateModeGuid_, ""));
    if (!model) {
        return std::nullopt;
    }
    return model->job_state;
}

std::function<std::optional<std::int32_t>()>& JobStateSource() {
    static std::function<std::optional<std::int32_t>()> source = &JobStateFromModels;
    return source;
}

QGroupBox* Group(QHBoxLayout*& layout) {
    auto* box = new QGroupBox();
    layout = new QHBoxLayout(box);
    layout->setContentsMargins(3, 1, 3, 1);
    return box;
}

// The group keeps its width unless its labels need more: a longer text
// (a translation, a larger font) must not be cut off.
void KeepWidthAtLeastContents(QGroupBox* box, int width) {
    box->ensurePolished();
    box->setFixedWidth(std::max(width, box->sizeHint().width()));
}

QLabel* Icon(const QString& path) {
    auto* label = new QLabel();
    label->setPixmap(QPixmap(path));
    return label;
}

}  // namespace

void PointCloundReferenceInfo::SetJobStateSource(std::function<std::optional<std::int32_t>()> source) {
    JobStateSource() = source ? std::move(source) : &JobStateFromModels;
}

PointCloundReferenceInfo::PointCloundReferenceInfo(QWidget* parent) : QWidget(parent) {
    no_anchoring_ = tr("No anchoring");
    setStyleSheet(
        "QGroupBox{border-color: #76a24f;background:#3B4045;border-width: 1px;margin-top: 0px;border-style: "
        "solid;margin-top: 0ex;}QGroupBox::title{subcontrol-origin: margin;subcontrol-position: top "
        "left;left: "
        "5px;margin-left: 0px;padding: 0px;}");
    auto* outer = new QHBoxLayout(this);
    outer->setMargin(0);
    auto* inner = new QWidget();
    inner->setStyleSheet("QWidget{background-color:#61656A;}");
    outer->addWidget(inner);

    for (auto& value : anchor_values_) {
        value = new QLabel();
        value->setFixedWidth(60);
    }
    data_source_icon_ = new QLabel();
    group_value_ = new QLabel();
    group_value_->setFixedWidth(50);
    type_value_ = new QLabel();
    type_value_->setMinimumWidth(20);  // room for the 16-pixel type icons
    frame_id_value_ = new QLabel();
    frame_id_value_->setFixedWidth(50);

    QHBoxLayout* layout = nullptr;
    anchoring_group_ = Group(layout);
    layout->addStretch(1);
    layout->addWidget(new QLabel(tr("Refrence:")));
    const char* icons[] = {":/app/app/medium/x.png", ":/app/app/medium/y.png", ":/app/app/medium/z.png",
                           ":/app/app/medium/z_angle.png"};
    for (int i = 0; i < 4; ++i) {
        anchor_icons_[i] = Icon(icons[i]);
        layout->addWidget(anchor_icons_[i]);
        layout->addWidget(anchor_values_[i]);
        layout->addSpacing(10);
    }
    data_source_group_ = Group(layout);
    data_source_group_->setMinimumWidth(80);
    layout->addStretch(1);
    layout->addWidget(new QLabel(tr("Data Source:")));
    layout->addWidget(data_source_icon_);
    layout->addStretch(1);
    point_cloud_group_ = Group(layout);
    layout->addWidget(new QLabel(tr("Point Cloud Group:")));
    layout->addWidget(group_value_);
    layout->addSpacing(10);
    layout->addSpacing(10);
    layout->addWidget(new QLabel(tr("Point Cloud Type:")));
    layout->addWidget(type_value_);
    layout->addStretch(0);

    auto* row = new QHBoxLayout(inner);
    row->setMargin(1);
    row->addStretch(1);
    row->addWidget(anchoring_group_);
    row->addWidget(data_source_group_);
    row->addWidget(point_cloud_group_);
    row->addStretch(1);
    row->addWidget(new QLabel(tr("Frame ID:")));
    row->addWidget(frame_id_value_);
    // Measured once they carry the strip's style.
    KeepWidthAtLeastContents(anchoring_group_, 400);
    KeepWidthAtLeastContents(point_cloud_group_, 250);
    anchoring_group_->hide();
    data_source_group_->hide();

    for (QLabel* value : anchor_values_) {
        value->setText("--");
        value->setToolTip(no_anchoring_);
    }
    data_source_icon_->setPixmap(QPixmap(":/app/app/medium/ref_invalid.png"));
    data_source_icon_->setToolTip(tr("Invalid"));

    auto& hub = UISignalsAndSlots::Instance();
    connect(&hub, &UISignalsAndSlots::NotifyPointCloudAnchoringState, this,
            &PointCloundReferenceInfo::SlotPointCloudAnchoringState);
    connect(&hub, &UISignalsAndSlots::NotifyPointCloudDataSourceState, this,
            &PointCloundReferenceInfo::SlotPointCloudDataSourceState);
    connect(&hub, &UISignalsAndSlots::NotifyPointGroupInfo, this,
            &PointCloundReferenceInfo::SlotNotifyPointGroupInfo);
    connect(&hub, &UISignalsAndSlots::ShowToolPrimitives, this,
            &PointCloundReferenceInfo::SlotShowReferenceInfo);
    SlotShowReferenceInfo();
}

void PointCloundReferenceInfo::SlotNotifyPointGroupInfo(bool clera, uint64_t frame_id, int point_cloud_type,
                                                        uint64_t group_index) {
    // A live view clears and fills the labels every frame: a style sheet
    // given again is parsed and the label polished anew, so only a change is given.
    const auto colour = [](QLabel* label, const QString& sheet) {
        if (label->styleSheet() != sheet) {
            label->setStyleSheet(sheet);
        }
    };
    if (clera) {
        for (QLabel* value : {group_value_, frame_id_value_, type_value_}) {
            colour(value, QStringLiteral("color:#FFFFFF;"));
            value->setText("--");
        }
        return;
    }
    colour(group_value_, QStringLiteral("color:#00FF00;"));
    colour(frame_id_value_, QStringLiteral("color:#00FF00;"));
    group_value_->setText(QString::number(group_index));
    frame_id_value_->setText(QString::number(frame_id));
    type_value_->setText(QString::number(point_cloud_type));
    static const char* const kTypeIcons[] = {
        ":/app/app/medium/point_start.png", ":/app/app/medium/point_mid.png",
        ":/app/app/medium/point_stop1.png", ":/app/app/medium/point_stop2.png",
        ":/app/app/medium/point_stop2+.png"};
    if (point_cloud_type >= 1 && point_cloud_type <= 5) {
        type_value_->setPixmap(QPixmap(kTypeIcons[point_cloud_type - 1]));
    }
}

void PointCloundReferenceInfo::SlotPointCloudAnchoringState(int x_state, float x_value, int y_state,
                                                            float y_value, int z_state, float z_value,
                                                            int angle_state, float angle_value) {
    const std::pair<int, float> pairs[] = {
        {x_state, x_value}, {y_state, y_value}, {z_state, z_value}, {angle_state, angle_value}};
    for (int i = 0; i < 4; ++i) {
        QLabel* label = anchor_values_[i];
        switch (pairs[i].first) {
            case 0:
                label->setText("--");
                label->setToolTip(no_anchoring_);
                label->setStyleSheet(".QLabel{color:#ffffff;}");
                break;
            case 1:
                label->setText(QString::number(static_cast<double>(pairs[i].second), 'f', 3));
                break;
            case 2:
                label->setText("--");
                label->setToolTip(tr("Invalid"));
                label->setStyleSheet("color:#ff0000;");
                break;
            default:
                break;
        }
    }
}

void PointCloundReferenceInfo::SlotPointCloudDataSourceState(int state) {
    // Icon and tooltip go together: the reference icon names the reference source.
    if (state != 0) {
        data_source_icon_->setPixmap(QPixmap(":/app/app/medium/ref_src.png"));
        data_source_icon_->setToolTip(tr("Reference Source"));
    } else {
        data_source_icon_->setPixmap(QPixmap(":/app/app/medium/scan_src.png"));
        data_source_icon_->setToolTip(tr("Scan Source"));
    }
}

void PointCloundReferenceInfo::SlotShowReferenceInfo() {
    const auto& source = JobStateSource();
    const std::optional<std::int32_t> state = source ? source() : std::nullopt;
    anchoring_group_->setVisible(state && *state == 1);
}

}  // namespace Quorvane::ui
