#include "dialogs/system/JobManage.h"

#include "command/JobCommands.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonListItem.h"
#include "common/runtime/FileSystem.h"
#include "dialogs/system/SystemPageAccess.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "shell/UISignalsAndSlots.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

constexpr int kGuidRole = Qt::UserRole;
constexpr int kShortMessageMs = 2000;
constexpr int kLongMessageMs = 5000;
const char* const kJobFilter = "Job File(*.json);;All file(*.*)";

}  // namespace

JobManage::FileDialogs JobManage::FileDialogs::Default() {
    FileDialogs dialogs;
    dialogs.open = [](QWidget* parent, const QString& caption, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    };
    dialogs.save = [](QWidget* parent, const QString& caption, const QString& proposed,
                      const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    };
    return dialogs;
}

QString JobManage::JobFolder() {
    const QString folder = QDir::homePath() + "/Dravel/job";
    QDir().mkpath(folder);
    return folder;
}

JobManage::JobManage(QWidget* parent, FileDialogs dialogs) : QWidget(parent), dialogs_(std::move(dialogs)) {
    auto_run_ = new QCheckBox(tr("Auto Run"), this);
    list_ = new QListWidget(this);
    list_->setViewMode(QListView::ListMode);
    list_->setSpacing(0);
    list_->setContentsMargins(0, 0, 0, 0);
    name_edit_ = new QLineEdit(this);
    name_edit_->setMaxLength(kMaxNameLength + 1);
    new_button_ = new QPushButton(tr("New"), this);
    upload_button_ = new QPushButton(tr("Upload..."), this);
    download_button_ = new QPushButton(tr("Dowload..."), this);
    reset_button_ = new QPushButton(tr("Reset Job"), this);
    delete_button_ = new QPushButton(tr("Delete"), this);
    save_button_ = new QPushButton(tr("Save"), this);
    records_ = new DisableScrollComboBox(this);
    message_ = new RibbonLabel(QString(), this);
    SetLabelWarningStyle(message_, true);
    message_->setFixedHeight(21);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 5, 5, 5);
    outer->addWidget(auto_run_);
    outer->addSpacing(5);
    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(0, 0, 0, 3);
    outer->addLayout(columns);

    auto* left = new QVBoxLayout();
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(list_, 5);
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(new QLabel(tr("Name"), this));
    nameRow->addWidget(name_edit_);
    nameRow->addWidget(new_button_);
    left->addLayout(nameRow);
    left->addWidget(message_);
    left->addStretch();
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 5, 5, 0);
    right->addWidget(upload_button_);
    right->addWidget(download_button_);
    right->addStretch();
    auto* recordRow = new QHBoxLayout();
    recordRow->setSpacing(0);
    recordRow->addWidget(records_, 1);
    recordRow->addWidget(reset_button_);
    right->addLayout(recordRow);
    right->addStretch();
    right->addWidget(delete_button_);
    right->addWidget(save_button_);
    right->addStretch();
    columns->addLayout(right, 1);

    connect(new_button_, &QPushButton::clicked, this, &JobManage::on_btnNew_clicked);
    connect(name_edit_, &QLineEdit::returnPressed, this, &JobManage::on_btnNew_clicked);
    connect(name_edit_, &QLineEdit::textChanged, this, &JobManage::OnNameTyped);
    connect(save_button_, &QPushButton::clicked, this, &JobManage::on_btnSave_clicked);
    connect(reset_button_, &QPushButton::clicked, this, &JobManage::on_btnResetPrejob_clicked);
    connect(upload_button_, &QPushButton::clicked, this, &JobManage::on_btnUploading_clicked);
    connect(download_button_, &QPushButton::clicked, this, &JobManage::on_btnDownloading_clicked);
    connect(delete_button_, &QPushButton::clicked, this, &JobManage::on_btnDelete_clicked);
    connect(list_, &QListWidget::currentRowChanged, this, &JobManage::ListWidgetCurrentIndexChanged);
    connect(auto_run_, &QCheckBox::clicked, this, [](bool checked) {
        if (!syspage::ChannelIdle()) {
            return;
        }
        if (auto command = syspage::MakeCommand<command::StartupRuningCmd>()) {
            command->SetRuningStartUp(checked);
            syspage::Send(command);
        }
    });

    if (syspage::Alive<UISignalsAndSlots>()) {
        auto* hub = &UISignalsAndSlots::Instance();
        connect(hub, &UISignalsAndSlots::UpdateJobInfoToUI, this, &JobManage::RefreshJobList);
        connect(hub, &UISignalsAndSlots::ExportJob, this, &JobManage::SlotJobExport);
        connect(hub, &UISignalsAndSlots::UpdateProjectListAndCurrentProject, this,
                &JobManage::SlotUpdateProjectListAndCurrentProject);
        connect(hub, &UISignalsAndSlots::UpdataStartupRuningState, this, [this](bool state) {
            const QSignalBlocker block(auto_run_);
            auto_run_->setChecked(state);
        });
    }
    if (syspage::Alive<FrontendProject>()) {
        auto_run_->setChecked(FrontendProject::Instance().runing_start_up);
    }
    RefreshJobList();
}

RibbonListItem* JobManage::RowWidget(int row) const {
    QListWidgetItem* item = list_->item(row);
    return item ? qobject_cast<RibbonListItem*>(list_->itemWidget(item)) : nullptr;
}

QString JobManage::GuidOfRow(int row) const {
    QListWidgetItem* item = list_->item(row);
    return item ? item->data(kGuidRole).toString() : QString();
}

QString JobManage::GuidOfWidget(const RibbonListItem* row) const {
    for (int i = 0; i < list_->count(); ++i) {
        if (RowWidget(i) == row) {
            return GuidOfRow(i);
        }
    }
    return {};
}

void JobManage::ShowMessage(const QString& text, int ms) {
    syspage::ShowTransient(message_, text, ms);
}

void JobManage::RefreshJobList() {
    if (!syspage::Alive<FrontendProject>()) {
        return;
    }
    FrontendProject& project = FrontendProject::Instance();
    const auto current = project.GetCurrentJob();
    const auto jobs = project.GetJobList();
    if (!current || !jobs || jobs->jobs.empty()) {
        return;
    }
    const QSignalBlocker block(list_);
    list_->clear();
    index_to_guid_.clear();
    name_to_guid_.clear();
    // Ordered by index; jobs sharing an index keep their own rows, ordered by GUID.
    std::multimap<std::pair<std::int64_t, std::string>, std::shared_ptr<JobInfo>> ordered;
    for (const auto& [guid, job] : jobs->jobs) {
        if (job) {
            ordered.emplace(std::make_pair(static_cast<std::int64_t>(job->index), job->guid), job);
        }
    }
    int currentRow = 0;
    for (const auto& [key, job] : ordered) {
        const QString guid = QString::fromStdString(job->guid);
        const QString name = QString::fromStdString(job->name);
        auto* item = new QListWidgetItem(list_);
        item->setSizeHint(QSize(30, 30));
        item->setData(kGuidRole, guid);
        auto* row = new RibbonListItem(list_, name);
        row->SetIndex(static_cast<std::size_t>(job->index));
        index_to_guid_[job->index] = guid;
        name_to_guid_[name] = guid;
        if (job->guid == current->GetGuid()) {
            row->SetSuffixText(tr("(current job)"));
            currentRow = list_->count() - 1;
        }
        list_->setItemWidget(item, row);
        connect(row, &RibbonListItem::signalNameChanged, this, &JobManage::SlotNameChanged);
        connect(row, &RibbonListItem::signalIndexChanged, this, &JobManage::SlotIndexChanged);
    }
    list_->setCurrentRow(currentRow);
    std::vector<uint64_t> records(project.project_record.begin(), project.project_record.end());
    SlotUpdateProjectListAndCurrentProject(records, static_cast<uint64_t>(project.active_pro_record_index));
}

void JobManage::SendJobCommand(std::uint32_t type, const QString& info, const QString& importName,
                               std::int32_t index) {
    if (!syspage::ChannelIdle()) {
        return;
    }
    auto command = syspage::MakeCommand<command::JobManageCmd>();
    if (!command) {
        return;
    }
    command->SetJobType(type);
    command->SetJobInfo(info.toStdString());
    command->SetImportName(importName.toStdString());
    command->SetJobIndex(index);
    syspage::Send(command);
}

void JobManage::ListWidgetCurrentIndexChanged(int row) {
    const QString guid = GuidOfRow(row);
    if (!guid.isEmpty()) {
        SendJobCommand(command::JobManageCmd::kSwitch, guid);
    }
}

void JobManage::on_btnNew_clicked() {
    const QString name = name_edit_->text().trimmed();
    if (name_to_guid_.count(name) != 0) {
        ShowMessage(tr("Job already exists."), kShortMessageMs);
        return;
    }
    if (name.isEmpty()) {
        return;
    }
    SendJobCommand(command::JobManageCmd::kCreate, name);
}

void JobManage::on_btnDelete_clicked() {
    const QString guid = GuidOfRow(list_->currentRow());
    if (!guid.isEmpty()) {
        SendJobCommand(command::JobManageCmd::kDelete, guid);
    }
}

void JobManage::SlotNameChanged(RibbonListItem* row, QString name, QString old_name) {
    const auto owner = name_to_guid_.find(name);
    const bool taken = owner != name_to_guid_.end() && owner->second != GuidOfWidget(row);
    if (name.isEmpty() || taken) {
        if (row) {
            row->SetName(old_name);
        }
        if (taken) {
            ShowMessage(tr("Job already exists."), kShortMessageMs);
        }
        return;
    }
    SendJobCommand(command::JobManageCmd::kRename, name);
}

void JobManage::SlotIndexChanged(RibbonListItem* row, std::size_t index, std::size_t old_index) {
    if (index > static_cast<std::size_t>(INT32_MAX) ||
        index_to_guid_.count(static_cast<std::int64_t>(index))) {
        if (row) {
            row->SetIndex(old_index);
        }
        ShowMessage(tr("Job index is already exists"), kShortMessageMs);
        return;
    }
    if (!syspage::ChannelIdle()) {
        return;
    }
    SendJobCommand(command::JobManageCmd::kMove, QString(), QString(), static_cast<std::int32_t>(index));
}

void JobManage::OnNameTyped(const QString& text) {
    if (text.size() > kMaxNameLength) {
        ShowMessage(tr("The word limit has been reached."), kShortMessageMs);
        const QSignalBlocker block(name_edit_);
        name_edit_->setText(text.left(text.size() - 1));
    }
}

void JobManage::on_btnSave_clicked() {
    if (!syspage::ChannelIdle()) {
        return;
    }
    if (auto command = syspage::MakeCommand<command::SaveCurrentJobCmd>()) {
        command->SetSaveFlag(true);
        command->SetTimestamp(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
        syspage::Send(command);
    }
}

void JobManage::on_btnResetPrejob_clicked() {
    const auto stamp = record_by_text_.find(records_->currentText());
    if (stamp == record_by_text_.end() || !syspage::ChannelIdle()) {
        return;
    }
    if (auto command = syspage::MakeCommand<command::SaveCurrentJobCmd>()) {
        command->SetSaveFlag(false);
        command->SetTimestamp(stamp->second);
        syspage::Send(command);
    }
}

void JobManage::SlotUpdateProjectListAndCurrentProject(std::vector<uint64_t> records, uint64_t current) {
    const QSignalBlocker block(records_);
    records_->clear();
    record_by_text_.clear();
    QString currentText;
    bool hasCurrent = false;
    for (const uint64_t stamp : records) {
        const QString text = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(stamp), Qt::LocalTime)
                                 .toString("yyyy-MM-dd HH:mm:ss");
        record_by_text_[text] = stamp;
        records_->addItem(text);
        if (stamp == current) {
            currentText = text;
            hasCurrent = true;
        }
    }
    if (hasCurrent) {
        records_->setCurrentText(currentText);
    }
}

void JobManage::on_btnUploading_clicked() {
    if (!syspage::ChannelIdle()) {
        return;
    }
    syspage::Send(syspage::MakeCommand<command::ExportJobCmd>());
}

void JobManage::SlotJobExport(QString job_string) {
    const RibbonListItem* row = RowWidget(list_->currentRow());
    const QString proposed = JobFolder() + "/" + (row ? row->GetName() : QString());
    const QString path =
        dialogs_.save ? dialogs_.save(this, tr("Save file"), proposed, kJobFilter) : QString();
    if (path.isEmpty()) {
        return;
    }
    std::string error;
    if (!utility::filesystem::WriteFileAtomically(path.toStdString(), job_string.toUtf8().toStdString(),
                                                  &error)) {
        ShowMessage(tr("The job file could not be written."), kLongMessageMs);
    }
}

void JobManage::on_btnDownloading_clicked() {
    const QString path =
        dialogs_.open ? dialogs_.open(this, tr("Open file"), JobFolder(), kJobFilter) : QString();
    const QString fileName = QFileInfo(path).fileName();
    if (fileName.size() > kMaxNameLength) {
        ShowMessage(tr("Job name word limit exceeded."), kLongMessageMs);
        return;
    }
    if (path.isEmpty()) {
        return;
    }
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    if (file.size() > kMaxImportBytes) {
        ShowMessage(tr("The job file is larger than 16 MiB."), kLongMessageMs);
        return;
    }
    const QByteArray content = file.read(kMaxImportBytes + 1);
    file.close();
    if (content.size() > kMaxImportBytes) {
        ShowMessage(tr("The job file is larger than 16 MiB."), kLongMessageMs);
        return;
    }
    if (name_to_guid_.count(fileName) != 0) {
        ShowMessage(tr("Job already exists."), kShortMessageMs);
        return;
    }
    SendJobCommand(command::JobManageCmd::kImport, QString::fromUtf8(content), fileName);
}

}  // namespace Quorvane::ui
