#pragma once

// The system management dialog's "Emulator" page: exports the connected
// sensor, or multi-sensor system, as an emulator scene. The click asks the
// sensor for its data folder; the upload's files land in the scene's
// staging folder as they arrive; the packing writes the marker and the
// template copies and zips the staging folder on a worker, with progress
// and cancel.

#include "dialogs/startup/StartUpCommandPort.h"
#include "dialogs/system/PagePrompts.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace Quorvane::scene {
class EmulatorSceneWriter;
}

namespace Quorvane::ui {

class ExportEmulatorData : public QWidget {
    Q_OBJECT

public:
    // What the export asks of the connected system; the defaults read the
    // project image, the play state and the logic module.
    struct SystemFacts {
        std::function<bool()> job_saved_and_stopped;
        std::function<int()> device_count;
        std::function<QString()> serial;
    };
    static SystemFacts DefaultFacts();

    explicit ExportEmulatorData(QWidget* parent = nullptr,
                                StartUpCommandPort commands = StartUpCommandPort::Default(),
                                PagePrompts prompts = PagePrompts::Default(),
                                SystemFacts facts = DefaultFacts());
    ~ExportEmulatorData() override;

    // The folder holding the "master" and "assist" templates (the working folder unless set).
    void SetTemplateFolder(const QString& folder) { template_folder_ = folder; }

    QPushButton* ExportButton() const { return export_button_; }
    QPushButton* CancelButton() const { return cancel_button_; }
    QLineEdit* SavePathEdit() const { return save_path_; }
    QTextEdit* DescriptionEdit() const { return description_; }
    QProgressBar* PackProgress() const { return progress_; }
    QLabel* ResultLabel() const { return result_; }
    bool IsPacking() const { return packing_; }

public slots:
    void on_btnUploading_clicked();
    void SlotExportBackendFile(QString path, QString content);
    void SlotScanDataExport(QString info);
    void SlotCompressExportedFile();
    void SlotUploadFailed(QString reason);

signals:
    // The export ended: true once the archive is written and checked.
    void ExportFinished(bool succeeded, QString message);

private:
    void Refuse(const QString& message);
    void OnPacked(bool succeeded, const QString& message);

    StartUpCommandPort commands_;
    PagePrompts prompts_;
    SystemFacts facts_;
    QString template_folder_ = ".";
    QPushButton* export_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QLineEdit* save_path_ = nullptr;
    QTextEdit* description_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* result_ = nullptr;

    std::unique_ptr<scene::EmulatorSceneWriter> writer_;
    bool refused_ = false;
    bool packing_ = false;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

}  // namespace Quorvane::ui
