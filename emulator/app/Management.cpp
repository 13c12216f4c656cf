#include "emulator/app/Management.h"

#include "common/desktop/LocalizedDock.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/ScreenPixels.h"
#include "common/desktop/scene/SceneArchive.h"
#include "emulator/app/SceneManager.h"
#include "emulator/run/SceneRunner.h"
#include "emulator/scene/SceneImport.h"

#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace Quorvane::ui {

namespace {

int Scaled(float value) {
    return static_cast<int>(utility::ToScreenPixels(value));
}

ManagementDialogs DefaultDialogs() {
    ManagementDialogs dialogs;
    dialogs.choose_folder = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, Management::tr("Select the scene import path"), "/",
                                                 QFileDialog::ShowDirsOnly);
    };
    dialogs.ask_overwrite = [] {
        QMessageBox box(QMessageBox::Warning, Management::tr("Warning"),
                        Management::tr("The file already exists, do you want to overwrite it?"),
                        QMessageBox::Ok | QMessageBox::No);
        box.button(QMessageBox::Ok)->setText(Management::tr("Yes"));
        box.button(QMessageBox::No)->setText(Management::tr("No"));
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Ok;
    };
    dialogs.warn = [](const QString& text) {
        QMessageBox box(QMessageBox::Warning, Management::tr("Warning"), text, QMessageBox::Cancel);
        box.button(QMessageBox::Cancel)->setText(Management::tr("Cancel"));
        box.exec();
    };
    return dialogs;
}

}  // namespace

ManagementDialogs& Management::Dialogs() {
    static ManagementDialogs dialogs = DefaultDialogs();
    return dialogs;
}

Management::Management(QWidget* parent) : QWidget(parent) {
    setStyleSheet("background-color:#61656A;");
    auto* inner = new QWidget(this);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    import_button_ = new QPushButton(tr("Import Scene"), inner);
    remove_button_ = new QPushButton(tr("Remove Scene"), inner);
    import_button_->setFixedWidth(150);
    remove_button_->setFixedWidth(150);
    buttons->addWidget(import_button_);
    buttons->addWidget(remove_button_);
    innerLayout->addLayout(buttons);

    tree_ = new RibbonTreeWidget(inner);
    tree_->setColumnCount(3);
    tree_->setHeaderLabels({tr("Name"), tr("Model"), tr("Type")});
    tree_->setColumnWidth(0, 350);
    tree_->header()->setStretchLastSection(true);
    tree_->header()->setMinimumHeight(Scaled(25));
    innerLayout->addWidget(tree_, 1);

    description_ = new QTextBrowser(inner);
    description_->setFixedHeight(100);
    description_->setFrameShadow(QFrame::Sunken);
    description_->setStyleSheet("background:#707478;");
    innerLayout->addWidget(description_, 0);

    dock_ = new LocalizedDock("SCENE", tr("Scene"), "");
    dock_->setParent(this);
    dock_->setFloating(false);
    dock_->setWidget(inner);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dock_);

    RefreshSceneList();
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, &Management::OnTreeViewClick);
    connect(tree_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { ShowSceneDescription(item); });
    connect(import_button_, &QPushButton::clicked, this, &Management::on_btnImport_clicked);
    connect(remove_button_, &QPushButton::clicked, this, &Management::on_btnRemove_clicked);
    // Queued: the warning waits while the runner goes on with the others.
    connect(
        &SceneManager::Instance().Runner(), &emulator::SceneRunner::ProgramFailed, this,
        [](const QString& name, const QString& reason) {
            Dialogs().warn(tr("%1 could not be started: %2").arg(name, reason));
        },
        Qt::QueuedConnection);
}

Management::~Management() {
    if (cancel_) {
        cancel_->store(true);
    }
}

void Management::SetBusy(bool busy) {
    busy_ = busy;
    import_button_->setEnabled(!busy);
    remove_button_->setEnabled(!busy);
}

QProgressDialog* Management::BeginWork(const QString& text, int maximum) {
    SetBusy(true);
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto* progress = new QProgressDialog(text, tr("Cancel"), 0, maximum, this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(300);
    auto cancel = cancel_;
    connect(progress, &QProgressDialog::canceled, this, [cancel] { cancel->store(true); });
    return progress;
}

void Management::RefreshSceneList() {
    tree_->clear();
    SceneManager& manager = SceneManager::Instance();
    manager.ScanScenes();
    QFont bold("Microsoft YaHei", 10);
    bold.setBold(true);
    for (const auto& [name, info] : manager.Table()) {
        auto* item = new QTreeWidgetItem(tree_);
        item->setText(0, QString::fromStdString(name));
        item->setText(1, QString::fromStdString(info.model));
        item->setText(2, info.multi ? tr("Multi") : tr("Standalone"));
        item->setFont(0, bold);
        item->setSizeHint(0, QSize(Scaled(200), Scaled(25)));
    }
    tree_->sortItems(0, Qt::AscendingOrder);
}

void Management::ShowSceneDescription(QTreeWidgetItem* item) {
    description_->clear();
    if (item == nullptr) {
        return;
    }
    const auto table = SceneManager::Instance().Table();
    const auto found = table.find(item->text(0).toStdString());
    description_->setText(found == table.end() ? QString()
                                               : QString::fromStdString(found->second.description));
}

void Management::OnTreeViewClick(QTreeWidgetItem* item, int) {
    if (item == nullptr || busy_) {
        return;
    }
    const std::string name = item->text(0).toStdString();
    const std::string model = item->text(1).toStdString();
    if (name.empty() || model.empty()) {
        return;
    }
    emulator::SceneRunner& runner = SceneManager::Instance().Runner();
    if (!runner.IsRunning()) {
        UnpackAndRun(name, model);
        return;
    }
    // The earlier run's programs still use the data folder: they end before it is replaced.
    SetBusy(true);
    auto ended = std::make_shared<QMetaObject::Connection>();
    *ended = connect(&runner, &emulator::SceneRunner::RunEnded, this, [this, ended, name, model] {
        disconnect(*ended);
        SetBusy(false);
        UnpackAndRun(name, model);
    });
    runner.Stop();
}

void Management::UnpackAndRun(const std::string& name, const std::string& model) {
    QProgressDialog* progress = BeginWork(tr("Unpacking the scene..."), 1000);
    auto cancel = cancel_;
    QPointer<QProgressDialog> guard(progress);
    auto report = [guard](int perMille) {
        QMetaObject::invokeMethod(
            guard,
            [guard, perMille] {
                if (guard) {
                    guard->setValue(std::min(perMille, 999));
                }
            },
            Qt::QueuedConnection);
    };
    auto* watcher = new QFutureWatcher<emulator::UnpackResult>(this);
    connect(watcher, &QFutureWatcher<emulator::UnpackResult>::finished, this, [this, watcher, progress] {
        const emulator::UnpackResult result = watcher->result();
        watcher->deleteLater();
        progress->deleteLater();
        SetBusy(false);
        if (!result.ok) {
            if (!result.cancelled) {
                Dialogs().warn(QString::fromStdString(result.message));
            }
            emit RunRequested(false);
            return;
        }
        SceneManager& manager = SceneManager::Instance();
        const emulator::AssistSensorIds assists = manager.ReadAssistSensorIds();
        if (assists.refused) {
            Dialogs().warn(tr("The scene names an assist sensor that cannot be run: %1")
                               .arg(QString::fromStdString(*assists.refused)));
            emit RunRequested(false);
            return;
        }
        manager.StartPrograms(assists.ids);
        emit RunRequested(true);
    });
    // The worker gets copies: the manager may be gone before it ends.
    const std::string archive = SceneManager::Instance().ArchivePath(name, model);
    const std::string base = SceneManager::Instance().BaseFolder();
    watcher->setFuture(QtConcurrent::run([archive, base, cancel, report] {
        return emulator::UnpackSceneArchive(archive, base, cancel.get(), report);
    }));
}

void Management::on_btnImport_clicked() {
    if (busy_) {
        return;
    }
    const QString chosen = Dialogs().choose_folder(this);
    if (chosen.isEmpty()) {
        return;
    }
    const std::string name = emulator::SceneNameOfFolder(chosen.toStdString());
    if (name.empty()) {
        Dialogs().warn(tr("The chosen folder has no usable scene name."));
        return;
    }
    SceneManager& manager = SceneManager::Instance();
    if (QDir(QString::fromStdString(manager.SceneRoot() + "/" + name)).exists() &&
        !Dialogs().ask_overwrite()) {
        return;
    }
    if (!emulator::FolderHasVisibleEntries(chosen.toStdString())) {
        Dialogs().warn(tr("The imported folder is empty."));
        return;
    }
    QProgressDialog* progress = BeginWork(tr("Importing the scene..."), 0);
    auto cancel = cancel_;
    auto* watcher = new QFutureWatcher<emulator::SceneImportResult>(this);
    connect(watcher, &QFutureWatcher<emulator::SceneImportResult>::finished, this, [this, watcher, progress] {
        const emulator::SceneImportResult result = watcher->result();
        watcher->deleteLater();
        progress->deleteLater();
        SetBusy(false);
        if (!result.ok && !result.cancelled) {
            Dialogs().warn(QString::fromStdString(result.message));
        }
        RefreshSceneList();
        emit ImportFinished(result.ok);
    });
    const std::string source = chosen.toStdString();
    const std::string root = manager.SceneRoot();
    watcher->setFuture(QtConcurrent::run(
        [source, root, cancel] { return emulator::ImportSceneFolder(source, root, cancel.get(), {}); }));
}

void Management::on_btnRemove_clicked() {
    QTreeWidgetItem* current = tree_->currentItem();
    if (current == nullptr || busy_) {
        return;
    }
    const std::string name = current->text(0).toStdString();
    SceneManager& manager = SceneManager::Instance();
    if (manager.RemoveScene(name)) {
        manager.EraseScene(name);
    }
    RefreshSceneList();
}

}  // namespace Quorvane::ui
