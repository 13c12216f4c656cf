#include "dialogs/system/MatrixEditor.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "dialogs/system/SensorLayoutCtrl.h"
#include "dialogs/system/SensorLayoutGrid.h"
#include "dialogs/system/SystemPageAccess.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "panels/scanmodels/MatrixEditParameterModel.h"
#include "panels/scansettings/ClearLayout.h"
#include "shell/UISignalsAndSlots.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Quorvane::ui {

namespace {

using Model = scan::MatrixEditParameterModel;

std::shared_ptr<Model> Matrix() {
    return syspage::ModelOf<Model>(MatrixEditor::kMatrixEditGuid);
}

RibbonButton* SmallButton(const QString& text, QWidget* parent) {
    auto* button = new RibbonButton(QString(), text, text, false, Qt::ToolButtonTextUnderIcon, parent);
    button->SetButtonGeometry(QSize(16, 16), QSize(16, 16), true);
    return button;
}

QVBoxLayout* HeaderColumn(QWidget* parent) {
    auto* header = new QVBoxLayout();
    header->addWidget(new QLabel(QString(), parent));
    header->addWidget(new QLabel(MatrixEditor::tr("Top"), parent), 1);
    header->addWidget(new QLabel(MatrixEditor::tr("Bottom"), parent), 1);
    return header;
}

MatrixCellValue ToValue(const Model::MatrixCell& cell) {
    return {cell.placed, cell.row, cell.column, cell.reversed, cell.bank};
}

Model::MatrixCell ToCell(const MatrixCellValue& value) {
    Model::MatrixCell cell;
    cell.placed = value.placed;
    cell.row = value.row;
    cell.column = value.column;
    cell.reversed = value.reversed;
    cell.bank = value.bank;
    return cell;
}

bool IsMultiSensor() {
    if (!syspage::Alive<FrontendProject>()) {
        return false;
    }
    const auto devices = FrontendProject::Instance().GetDeviceList();
    return devices && devices->is_multi_sensor;
}

}  // namespace

QString MatrixEditor::EmptyText() {
    return QCoreApplication::translate("QObject", "Empty");
}

MatrixEditor::MatrixEditor(QWidget* parent) : QWidget(parent), empty_(EmptyText()) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(5, 5, 5, 5);

    columns_row_ = new QHBoxLayout();
    remove_ = SmallButton("-", this);
    add_ = SmallButton("+", this);
    count_ = new QLabel("2", this);
    columns_row_->addStretch();
    columns_row_->addWidget(new QLabel(tr("Columns:"), this));
    columns_row_->addWidget(remove_);
    columns_row_->addWidget(count_);
    columns_row_->addWidget(add_);
    page->addLayout(columns_row_);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(230);
    auto* inner = new QWidget(scroll);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(5, 0, 5, 0);
    exposure_ = new QCheckBox(tr("Device Exposure Multiplexing"), inner);
    exposure_->hide();
    innerLayout->addWidget(exposure_);
    innerLayout->addStretch();
    pages_ = new QStackedWidget(inner);
    auto* single = new QWidget(pages_);
    auto* singleLayout = new QHBoxLayout(single);
    singleLayout->setContentsMargins(0, 0, 0, 0);
    singleLayout->setSpacing(0);
    normal_ = new RibbonButton(":/app/app/large/normal.png", tr("Normal"), tr("Normal"), true,
                               Qt::ToolButtonTextUnderIcon, single);
    reverse_ = new RibbonButton(":/app/app/large/reverse.png", tr("Reverse"), tr("Reverse"), true,
                                Qt::ToolButtonTextUnderIcon, single);
    for (RibbonButton* button : {normal_, reverse_}) {
        button->SetButtonGeometry(QSize(64, 64), QSize(40, 40), true);
        // Wider where the label under the icon needs it (a larger font, a translation).
        button->setFixedWidth(std::max(button->width(), button->sizeHint().width()));
    }
    orientation_ = new QButtonGroup(single);
    orientation_->setExclusive(true);
    orientation_->addButton(normal_, 0);
    orientation_->addButton(reverse_, 1);
    singleLayout->addStretch();
    singleLayout->addWidget(normal_);
    singleLayout->addWidget(reverse_);
    singleLayout->addStretch();
    pages_->addWidget(single);
    auto* multi = new QWidget(pages_);
    grid_ = new QHBoxLayout(multi);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    pages_->addWidget(multi);
    innerLayout->addWidget(pages_);
    innerLayout->addStretch();
    scroll->setWidget(inner);
    page->addWidget(scroll);

    auto* applyRow = new QHBoxLayout();
    apply_ = new QPushButton(tr("Apply"), this);
    applyRow->addStretch();
    applyRow->addWidget(apply_);
    page->addLayout(applyRow);

    notice_ = new QWidget(this);
    notice_->setStyleSheet("background:#3B4045;");
    auto* noticeLayout = new QVBoxLayout(notice_);
    auto* noticeText =
        new QLabel(tr("Once the matrix information is reset, the current job information "
                      "(measurement tools, statistics, scan parameters, etc.) will be removed."),
                   notice_);
    noticeText->setWordWrap(true);
    noticeText->setAlignment(Qt::AlignJustify);
    noticeLayout->addWidget(noticeText);
    page->addWidget(notice_, 1);
    page->addStretch();

    ResetGrid();

    connect(add_, &QToolButton::clicked, this, [this] {
        setUpdatesEnabled(false);
        AddColumn();
        QCoreApplication::processEvents();
        setUpdatesEnabled(true);
        emit SignalComboIndexChanged(combo_index_);
    });
    connect(remove_, &QToolButton::clicked, this, &MatrixEditor::RemoveColumn);
    connect(apply_, &QPushButton::clicked, this, &MatrixEditor::SlotApplyMatrix);
    connect(exposure_, &QCheckBox::clicked, this,
            [this](bool checked) { emit SignalMultipleExposure(checked, ColumnCount()); });
    syspage::RefreshOnScanSetting(this, {{kMatrixEditGuid, [this] { UpdateMatrixEditorUI(); }}});
    if (syspage::Alive<UISignalsAndSlots>()) {
        auto* hub = &UISignalsAndSlots::Instance();
        connect(hub, &UISignalsAndSlots::UpdateJobInfoToUI, this, &MatrixEditor::UpdateMatrixEditorUI);
    }
    UpdateMatrixEditorUI();
}

void MatrixEditor::ResetGrid() {
    ClearLayout(grid_);
    grid_->addLayout(HeaderColumn(grid_->parentWidget()));
    grid_->addStretch();
}

int MatrixEditor::ColumnCount() const {
    return grid_->count() - 2;
}

SensorLayoutGrid* MatrixEditor::ColumnAt(int index) const {
    QLayoutItem* item = grid_->itemAt(index + 1);
    QLayout* column = item ? item->layout() : nullptr;
    if (!column || column->count() < 2) {
        return nullptr;
    }
    return qobject_cast<SensorLayoutGrid*>(column->itemAt(1)->widget());
}

void MatrixEditor::UpdateCountButtons() {
    if (!count_ || !remove_ || !add_) {
        return;
    }
    const int items = grid_->count();
    count_->setText(QString::number(items - 2));
    remove_->setEnabled(items > 3);
    add_->setEnabled(items < kMaxColumns + 2);
}

void MatrixEditor::AddColumn() {
    const int items = grid_->count();
    const int index = items - 2;
    auto* column = new SensorLayoutGrid(this, index);
    auto* layout = new QVBoxLayout();
    auto* label = new QLabel(QString::number(index), grid_->parentWidget());
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    layout->addWidget(column);
    grid_->insertLayout(items - 1, layout);
    combo_index_[static_cast<std::uint64_t>(index)] = {empty_, empty_};
    connect(column, &SensorLayoutGrid::SignalComboChanged, this, [this, column] { OnColumnChanged(column); });
    UpdateCountButtons();
}

void MatrixEditor::RemoveColumn() {
    apply_->setEnabled(false);
    const int items = grid_->count();
    if (items < 3) {
        return;
    }
    QLayoutItem* item = grid_->takeAt(items - 2);
    if (QLayout* column = item->layout()) {
        ClearLayout(column);
    }
    delete item;
    combo_index_.erase(static_cast<std::uint64_t>(items - 3));
    UpdateCountButtons();
    emit SignalComboIndexChanged(combo_index_);
    UpdateApplyEnabled();
}

void MatrixEditor::OnColumnChanged(SensorLayoutGrid* column) {
    combo_index_[static_cast<std::uint64_t>(column->Column())] = column->Devices();
    emit SignalComboIndexChanged(combo_index_);
    UpdateApplyEnabled();
}

void MatrixEditor::UpdateApplyEnabled() {
    bool any = false;
    for (const auto& [index, pair] : combo_index_) {
        any = any || pair.first != empty_ || pair.second != empty_;
    }
    apply_->setEnabled(any);
}

void MatrixEditor::UpdateMatrixEditorUI() {
    exposure_->setChecked(false);
    const auto model = Matrix();
    if (!model) {
        return;
    }
    const bool multi = IsMultiSensor();
    pages_->setCurrentIndex(multi ? 1 : 0);
    matrix_info_.clear();
    for (const auto& [device, cell] : model->matrix_table) {
        matrix_info_[device] = ToValue(cell);
    }
    if (multi) {
        apply_->setEnabled(false);
        const int columns = std::clamp(model->column_count, 0, kMaxColumns);
        ResetGrid();
        combo_index_.clear();
        for (int i = 0; i < columns; ++i) {
            AddColumn();
        }
        UpdateCountButtons();
        emit SignalShowMatrixInfo(matrix_info_);
        emit SignalComboIndexChanged(combo_index_);
        return;
    }
    notice_->hide();
    apply_->setEnabled(true);
    ClearLayout(columns_row_);
    // The map's own order: the device sorted last decides.
    std::map<std::string, MatrixCellValue> ordered(matrix_info_.begin(), matrix_info_.end());
    for (const auto& [device, cell] : ordered) {
        (cell.reversed ? reverse_ : normal_)->setChecked(true);
    }
}

void MatrixEditor::SlotApplyMatrix() {
    if (!syspage::Alive<FrontendProject>()) {
        return;
    }
    const auto job = FrontendProject::Instance().GetCurrentJob();
    if (!job || job->GetGuid().empty() || !syspage::ChannelIdle()) {
        return;
    }
    const auto model = Matrix();
    if (!model) {
        return;
    }
    // Built on a copy: the model changes only when the command goes out.
    std::unordered_map<std::string, Model::MatrixCell> working = model->matrix_table;
    std::int32_t rows = model->row_count;
    std::int32_t columns = model->column_count;
    bool changed = false;
    if (IsMultiSensor()) {
        rows = 2;
        columns = ColumnCount();
        working.clear();
        if (columns == 0) {
            return;
        }
        for (int i = 0; i < columns; ++i) {
            SensorLayoutGrid* column = ColumnAt(i);
            if (!column) {
                continue;
            }
            for (const MatrixCellRecord& record : column->Collect()) {
                if (record.device == empty_) {
                    continue;
                }
                MatrixCellValue value{true, record.row, record.column, record.reversed, record.bank};
                working[record.device.toUtf8().toStdString()] = ToCell(value);
                changed = true;
            }
        }
        if (const auto devices = FrontendProject::Instance().GetDeviceList()) {
            for (const auto& [key, device] : devices->devices) {
                if (device && working.count(device->device_id) == 0) {
                    working[device->device_id] = Model::MatrixCell{};
                }
            }
        }
    } else {
        changed = !working.empty();
        for (auto& [device, cell] : working) {
            cell.reversed = reverse_->isChecked();
        }
    }
    if (!changed) {
        return;
    }
    bool same = working.size() == model->matrix_table.size() && rows == model->row_count &&
                columns == model->column_count;
    for (const auto& [device, cell] : working) {
        const auto found = model->matrix_table.find(device);
        same = same && found != model->matrix_table.end() && ToValue(found->second) == ToValue(cell);
    }
    if (same) {
        return;
    }
    const auto oldTable = model->matrix_table;
    const std::int32_t oldRows = model->row_count;
    const std::int32_t oldColumns = model->column_count;
    model->matrix_table = std::move(working);
    model->row_count = rows;
    model->column_count = columns;
    if (!model->SendModelToBackend(nullptr)) {
        model->matrix_table = oldTable;
        model->row_count = oldRows;
        model->column_count = oldColumns;
    }
}

}  // namespace Quorvane::ui
