#include "dialogs/system/ExportEmulatorData.h"

#include "Quorvane/parameter/GlobalParameterModel.h"
#include "command/ProjectCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "dialogs/scene/EmulatorSceneWriter.h"
#include "model/global/GlobalParameterManager.h"
#include "model/global/PlayStateParameterModel.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProjectLists.h"
#include "shell/LogicModule.h"
#include "shell/UISignalsAndSlots.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace {

template <class M>
bool Alive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

}  // namespace

ExportEmulatorData::SystemFacts ExportEmulatorData::DefaultFacts() {
    SystemFacts facts;
    facts.job_saved_and_stopped = [] {
        if (!Alive<FrontendProject>() || !FrontendProject::Instance().is_save_job) {
            return false;
        }
        if (!Alive<GlobalParameterManager>()) {
            return true;
        }
        const auto play = std::dynamic_pointer_cast<PlayStateParameterModel>(
            GlobalParameterManager::Instance().GetParameterModelByGuid(
                project::GlobalParameterModelCommonGuid::PlayStateModelGuid_));
        return !play || play->play_state == 0;
    };
    facts.device_count = [] {
        if (!Alive<FrontendProject>() || !FrontendProject::Instance().GetDeviceList()) {
            return 0;
        }
        return static_cast<int>(FrontendProject::Instance().GetDeviceList()->devices.size());
    };
    facts.serial = [] {
        return Alive<logic::LogicModule>()
                   ? QString::fromStdString(logic::LogicModule::Instance().GetSensorModel())
                   : QString();
    };
    return facts;
}

ExportEmulatorData::ExportEmulatorData(QWidget* parent, StartUpCommandPort commands, PagePrompts prompts,
                                       SystemFacts facts)
    : QWidget(parent),
      commands_(std::move(commands)),
      prompts_(std::move(prompts)),
      facts_(std::move(facts)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 5, 0);
    layout->addWidget(new QLabel(tr("Save Path:"), this));
    save_path_ = new QLineEdit(this);
    save_path_->setReadOnly(true);
    layout->addWidget(save_path_);
    layout->addWidget(new QLabel(tr("Description:"), this));
    description_ = new QTextEdit(this);
    description_->setFixedHeight(100);
    layout->addWidget(description_);
    export_button_ = new QPushButton(tr("Export"), this);
    export_button_->setObjectName("btnUploading");
    layout->addWidget(export_button_);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->hide();
    layout->addWidget(progress_);
    cancel_button_ = new QPushButton(tr("Cancel"), this);
    cancel_button_->hide();
    layout->addWidget(cancel_button_);
    result_ = new QLabel(this);
    result_->setObjectName("export_result");
    result_->setWordWrap(true);
    layout->addWidget(result_);
    layout->addStretch(1);

    connect(export_button_, &QPushButton::clicked, this, &ExportEmulatorData::on_btnUploading_clicked);
    connect(cancel_button_, &QPushButton::clicked, this, [this] { cancel_ = true; });
    if (Alive<UISignalsAndSlots>()) {
        UISignalsAndSlots& hub = UISignalsAndSlots::Instance();
        connect(&hub, &UISignalsAndSlots::ExportBackendFile, this,
                &ExportEmulatorData::SlotExportBackendFile);
        connect(&hub, &UISignalsAndSlots::ExportScanDataInfo, this, &ExportEmulatorData::SlotScanDataExport);
        connect(&hub, &UISignalsAndSlots::CompressExportedFile, this,
                &ExportEmulatorData::SlotCompressExportedFile);
        connect(&hub, &UISignalsAndSlots::ExportUploadFailed, this, &ExportEmulatorData::SlotUploadFailed);
    }
}

ExportEmulatorData::~ExportEmulatorData() {
    cancel_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ExportEmulatorData::Refuse(const QString& message) {
    refused_ = true;
    SetLabelWarningStyle(result_, true);
    result_->setText(message);
    emit ExportFinished(false, message);
}

void ExportEmulatorData::on_btnUploading_clicked() {
    if (packing_) {
        return;
    }
    if (!facts_.job_saved_and_stopped || !facts_.job_saved_and_stopped()) {
        if (prompts_.notice) {
            prompts_.notice(tr("Close"),
                            tr("The job is not saved or the sensor is not stopped playing, please stop "
                               "playing and save the job first."));
        }
        return;
    }
    const QString answer = prompts_.choose_save_file
                               ? prompts_.choose_save_file(this, tr("Save scene"), "/", "*.zip")
                               : QString();
    if (answer.isEmpty()) {
        return;
    }
    const std::string scene = scene::EmulatorSceneWriter::ScenePathFromAnswer(answer.toStdString());
    if (scene.empty()) {
        return;
    }
    writer_ = std::make_unique<scene::EmulatorSceneWriter>(
        scene, facts_.serial ? facts_.serial().toStdString() : "", template_folder_.toStdString());
    refused_ = false;
    result_->clear();
    std::string error;
    if (!writer_->CreateSceneFolder(error)) {
        Refuse(QString::fromStdString(error));
        writer_.reset();
        return;
    }
    save_path_->setText(QString::fromStdString(scene));
    if (!commands_.channel_idle || !commands_.channel_idle() || !commands_.create || !commands_.send) {
        return;
    }
    if (auto cmd = commands_.create(command::ProjectDataUploadCmd::kGuid)) {
        commands_.send(cmd);
    }
}

void ExportEmulatorData::SlotExportBackendFile(QString path, QString content) {
    if (!writer_ || refused_ || packing_) {
        return;
    }
    std::string error;
    const QByteArray bytes = content.toUtf8();
    if (!writer_->StoreFile(path.toStdString(),
                            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), error)) {
        Refuse(tr("The export was refused: %1").arg(QString::fromStdString(error)));
    }
}

void ExportEmulatorData::SlotScanDataExport(QString info) {
    if (!writer_ || refused_ || packing_) {
        return;
    }
    std::string error;
    if (!writer_->StoreScanData(info.toStdString(), error)) {
        Refuse(tr("The export was refused: %1").arg(QString::fromStdString(error)));
    }
}

void ExportEmulatorData::SlotUploadFailed(QString reason) {
    if (!writer_ || refused_ || packing_) {
        return;
    }
    Refuse(tr("The export stopped: %1.").arg(reason));
}

void ExportEmulatorData::SlotCompressExportedFile() {
    if (!writer_ || refused_ || packing_) {
        return;
    }
    const bool multi = facts_.device_count && facts_.device_count() > 1;
    std::string error;
    if (!writer_->BuildLayout(description_->toPlainText().toStdString(), multi, error)) {
        Refuse(tr("The export was refused: %1").arg(QString::fromStdString(error)));
        return;
    }
    packing_ = true;
    cancel_ = false;
    export_button_->setEnabled(false);
    progress_->setValue(0);
    progress_->show();
    cancel_button_->show();
    if (worker_.joinable()) {
        worker_.join();
    }
    scene::EmulatorSceneWriter* writer = writer_.get();
    worker_ = std::thread([this, writer] {
        std::string why;
        const bool packed = writer->Pack(
            &cancel_,
            [this](int perMille) {
                QMetaObject::invokeMethod(
                    this, [this, perMille] { progress_->setValue(perMille); }, Qt::QueuedConnection);
            },
            why);
        const QString message = QString::fromStdString(why);
        QMetaObject::invokeMethod(
            this, [this, packed, message] { OnPacked(packed, message); }, Qt::QueuedConnection);
    });
}

void ExportEmulatorData::OnPacked(bool succeeded, const QString& message) {
    packing_ = false;
    export_button_->setEnabled(true);
    cancel_button_->hide();
    QString text;
    if (succeeded) {
        SetLabelWarningStyle(result_, false);
        text = tr("The scene was written to %1").arg(QString::fromStdString(writer_->ArchivePath().string()));
    } else {
        SetLabelWarningStyle(result_, true);
        text = tr("The scene was not packed (%1); its files stay in %2")
                   .arg(message, QString::fromStdString(writer_->StagingFolder().string()));
    }
    result_->setText(text);
    emit ExportFinished(succeeded, text);
}

}  // namespace Quorvane::ui
