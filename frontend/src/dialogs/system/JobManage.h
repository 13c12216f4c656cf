#pragma once

// The "Job" page of the system management dialog: the sensor's jobs by
// index with the current one marked; create, switch, rename, re-index,
// delete, save, go back to a saved state, export and import a job file and
// the run-at-start-up option. Every change is a command; the list is drawn
// from the project image. Rows and saved states carry their job GUID and
// time stamp as item data, so gaps in the indices and saved states of the
// same second name the right entry.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Quorvane::ui {

class DisableScrollComboBox;
class RibbonLabel;
class RibbonListItem;

class JobManage : public QWidget {
    Q_OBJECT

public:
    // Job files larger than this are refused before they are read.
    static constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;
    static constexpr int kMaxNameLength = 20;

    // The file questions of export and import; the defaults are the
    // toolkit's dialogs. Empty answers mean cancelled.
    struct FileDialogs {
        std::function<QString(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter)>
            open;
        std::function<QString(QWidget* parent, const QString& caption, const QString& proposed,
                              const QString& filter)>
            save;
        static FileDialogs Default();
    };

    explicit JobManage(QWidget* parent = nullptr, FileDialogs dialogs = FileDialogs::Default());

    void SetFileDialogs(FileDialogs dialogs) { dialogs_ = std::move(dialogs); }

    // "<home>/Dravel/job", made with its parents when missing.
    static QString JobFolder();

    QCheckBox* AutoRunBox() const { return auto_run_; }
    QListWidget* JobList() const { return list_; }
    QLineEdit* NameEdit() const { return name_edit_; }
    QPushButton* NewButton() const { return new_button_; }
    QPushButton* UploadButton() const { return upload_button_; }
    QPushButton* DownloadButton() const { return download_button_; }
    QPushButton* ResetButton() const { return reset_button_; }
    QPushButton* DeleteButton() const { return delete_button_; }
    QPushButton* SaveButton() const { return save_button_; }
    DisableScrollComboBox* RecordBox() const { return records_; }
    RibbonLabel* MessageLabel() const { return message_; }
    // The row widget of row, or null.
    RibbonListItem* RowWidget(int row) const;
    QString GuidOfRow(int row) const;

public slots:
    void RefreshJobList();
    void SlotJobExport(QString job_string);
    void SlotUpdateProjectListAndCurrentProject(std::vector<uint64_t> records, uint64_t current);
    void SlotNameChanged(Quorvane::ui::RibbonListItem* row, QString name, QString old_name);
    void SlotIndexChanged(Quorvane::ui::RibbonListItem* row, std::size_t index, std::size_t old_index);

private:
    void on_btnNew_clicked();
    void on_btnSave_clicked();
    void on_btnResetPrejob_clicked();
    void on_btnUploading_clicked();
    void on_btnDownloading_clicked();
    void on_btnDelete_clicked();
    void ListWidgetCurrentIndexChanged(int row);
    void OnNameTyped(const QString& text);
    void SendJobCommand(std::uint32_t type, const QString& info, const QString& importName = QString(),
                        std::int32_t index = 0);
    QString GuidOfWidget(const RibbonListItem* row) const;
    void ShowMessage(const QString& text, int ms);

    FileDialogs dialogs_;
    QCheckBox* auto_run_ = nullptr;
    QListWidget* list_ = nullptr;
    QLineEdit* name_edit_ = nullptr;
    QPushButton* new_button_ = nullptr;
    QPushButton* upload_button_ = nullptr;
    QPushButton* download_button_ = nullptr;
    QPushButton* reset_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    DisableScrollComboBox* records_ = nullptr;
    RibbonLabel* message_ = nullptr;
    // Refilled by every refresh.
    std::map<std::int64_t, QString> index_to_guid_;
    std::map<QString, QString> name_to_guid_;
    // Saved state by its shown text; a later state of the same second wins.
    std::map<QString, std::uint64_t> record_by_text_;
};

}  // namespace Quorvane::ui
