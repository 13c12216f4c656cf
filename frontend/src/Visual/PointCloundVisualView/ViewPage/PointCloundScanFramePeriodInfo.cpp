#include "Visual/PointCloundVisualView/ViewPage/PointCloundScanFramePeriodInfo.h"

#include "command/FramePeriodInfo.h"
#include "common/desktop/RibbonInputs.h"
#include "shell/UISignalsAndSlots.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace Quorvane::ui {

namespace {

QLabel* ValueLabel() {
    auto* label = new RibbonLabel(QString());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The boxes' wide top margin would squeeze a label to nothing.
    label->setMinimumHeight(label->fontMetrics().height() + 2);
    return label;
}

QGroupBox* Group(const QString& title, QVBoxLayout*& layout) {
    auto* box = new QGroupBox(title);
    layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 6, 0, 3);
    return box;
}

}  // namespace

PointCloundScanFramePeriodInfo::PointCloundScanFramePeriodInfo(QWidget* parent) : QWidget(parent) {
    setStyleSheet(
        "QGroupBox{border-color: #76a24f;background:#3B4045;border-width: 1px;margin-top: 15px;border-style: "
        "solid;margin-top: 5ex;}QGroupBox::title{subcontrol-origin: margin;subcontrol-position: top "
        "left;left: "
        "5px;margin-left: 2px;padding: 3px;}");
    setFont(QFont("Microsoft YaHei", 9));
    auto* outer = new QHBoxLayout(this);
    outer->setMargin(2);
    auto* inner = new QWidget();
    inner->setStyleSheet(".QWidget{background:#3B4045;border-right:1px solid;border-color: #76a24f;}");
    outer->addWidget(inner);
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setMargin(2);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 2, 0);
    innerLayout->addLayout(column);

    row_label_ = ValueLabel();
    length_label_ = ValueLabel();
    dropped_profile_label_ = ValueLabel();
    dropped_trigger_label_ = ValueLabel();
    sample_label_ = ValueLabel();
    frame_time_label_ = ValueLabel();
    row_label_->setObjectName("frame_period_rows");
    sample_label_->setObjectName("frame_period_samples");
    row_bar_ = new QProgressBar();
    row_bar_->setObjectName("frame_period_row_bar");
    row_bar_->setOrientation(Qt::Vertical);
    row_bar_->setFixedSize(35, 100);
    row_bar_->setContentsMargins(0, 0, 0, 0);
    row_bar_->setAlignment(Qt::AlignCenter);
    row_bar_->setTextVisible(true);
    row_bar_->setStyleSheet(
        "QProgressBar:vertical{border:1px solid "
        "#61656A;background:#3B4045;text-align:center;color:#76a24f;border-radius:5px;}QProgressBar::chunk:"
        "vertical{background-color:#2A82DA;margin:0px;height:2px;}");

    QVBoxLayout* layout = nullptr;
    QGroupBox* rows = Group(tr("insert row info:"), layout);
    layout->addWidget(row_label_);
    auto* barRow = new QHBoxLayout();
    barRow->setMargin(0);
    barRow->addStretch();
    barRow->addWidget(row_bar_);
    barRow->addStretch();
    layout->addLayout(barRow);
    QGroupBox* length = Group(tr("insert len info:"), layout);
    layout->addWidget(length_label_);
    QGroupBox* droppedProfiles = Group(tr("drop profile count:"), layout);
    layout->addWidget(dropped_profile_label_);
    QGroupBox* droppedTriggers = Group(tr("drop trigger count:"), layout);
    layout->addWidget(dropped_trigger_label_);
    QGroupBox* samples = Group(tr("sample count:"), layout);
    layout->addWidget(sample_label_);
    frame_time_group_ = Group(tr("frame time:"), layout);
    layout->addWidget(frame_time_label_);
    frame_time_group_->hide();

    QGroupBox* groups[] = {rows, length, droppedProfiles, droppedTriggers, samples, frame_time_group_};
    for (int i = 0; i < 6; ++i) {
        column->addWidget(groups[i]);
        if (i < 5) {
            column->addSpacing(10);
        }
    }
    column->addStretch(1);

    connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpdatePointScanFramePeriodInfo, this,
            &PointCloundScanFramePeriodInfo::SlotUpdatePointScanFramePeriodInfo);
}

void PointCloundScanFramePeriodInfo::SlotUpdatePointScanFramePeriodInfo(
    std::shared_ptr<command::FramePeriodInfo> info) {
    if (!info) {
        return;
    }
    row_label_->setText(QString::number(info->max_row));
    // The bar's own range is int; rows beyond it show as full.
    const int maximum = static_cast<int>(std::min<std::uint32_t>(info->max_row, INT_MAX));
    row_bar_->setRange(0, maximum);
    row_bar_->setValue(
        static_cast<int>(std::min<std::uint32_t>(info->cur_row, static_cast<std::uint32_t>(maximum))));
    row_bar_->setFormat(QString::number(info->cur_row));
    length_label_->setText(QString::number(info->cur_len, 'f', 1) + "/" +
                           QString::number(info->max_len, 'f', 1));
    dropped_profile_label_->setText(QString::number(info->droped_profile));
    SetLabelWarningStyle(dropped_profile_label_, info->droped_profile != 0);
    dropped_trigger_label_->setText(QString::number(info->trigger_drop));
    sample_label_->setText(QString::number(info->sample_count));
    frame_time_label_->setText(QString::number(info->frame_time, 'f', 1));
}

}  // namespace Quorvane::ui
