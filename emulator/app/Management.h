#pragma once

// The launcher's scene panel: the imported scenes as a tree (name, model,
// type), a scene's description on a click, import and removal by button and
// the run of a scene on a double click. File work runs off the GUI thread
// behind a progress dialog that can cancel it.

#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QProgressDialog;
class QPushButton;
class QTextBrowser;
class QTreeWidgetItem;

namespace Quorvane::ui {

class LocalizedDock;
class RibbonTreeWidget;

// The questions the panel asks; tests answer them instead of a user.
struct ManagementDialogs {
    std::function<QString(QWidget*)> choose_folder;
    // True for "Yes".
    std::function<bool()> ask_overwrite;
    std::function<void(const QString&)> warn;
};

class Management : public QWidget {
    Q_OBJECT

public:
    explicit Management(QWidget* parent = nullptr);
    ~Management() override;

    static ManagementDialogs& Dialogs();

    RibbonTreeWidget* Tree() const { return tree_; }
    QTextBrowser* Description() const { return description_; }
    QPushButton* ImportButton() const { return import_button_; }
    QPushButton* RemoveButton() const { return remove_button_; }
    bool IsBusy() const { return busy_; }

public slots:
    void OnTreeViewClick(QTreeWidgetItem* item, int column);
    void on_btnImport_clicked();
    void on_btnRemove_clicked();
    void ShowSceneDescription(QTreeWidgetItem* item);
    void RefreshSceneList();

signals:
    void ImportFinished(bool ok);
    // The unpacking ended; on success the programs are being started.
    void RunRequested(bool started);

private:
    void SetBusy(bool busy);
    // Unpacks the scene off the GUI thread and starts its programs.
    void UnpackAndRun(const std::string& name, const std::string& model);
    // Busy, with a fresh cancel flag that the returned dialog's button sets.
    QProgressDialog* BeginWork(const QString& text, int maximum);

    RibbonTreeWidget* tree_ = nullptr;
    QPushButton* import_button_ = nullptr;
    QPushButton* remove_button_ = nullptr;
    QTextBrowser* description_ = nullptr;
    LocalizedDock* dock_ = nullptr;
    bool busy_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace Quorvane::ui
