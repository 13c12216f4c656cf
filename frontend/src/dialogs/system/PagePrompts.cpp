#include "dialogs/system/PagePrompts.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace Quorvane::ui {

PagePrompts PagePrompts::Default() {
    PagePrompts prompts;
    prompts.choose_folder = [](QWidget* parent, const QString& caption, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
    };
    prompts.choose_save_file = [](QWidget* parent, const QString& caption, const QString& start,
                                  const QString& filter) {
        return QFileDialog::getSaveFileName(parent, caption, start, filter);
    };
    prompts.notice = [](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        if (QAbstractButton* ok = box.button(QMessageBox::Ok)) {
            ok->setText(QObject::tr("Yes"));
        }
        box.exec();
    };
    prompts.warning = [](const QString& title, const QString& text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
        box.exec();
    };
    return prompts;
}

QString CopyArchiveInto(const QString& source, const QString& folder, QString& error) {
    const QString target = folder + "/" + QFileInfo(source).fileName();
    if (!QFileInfo(source).isFile()) {
        error = QObject::tr("%1 is missing").arg(source);
        return {};
    }
    if (QFileInfo::exists(target)) {
        error = QObject::tr("%1 is there already").arg(target);
        return {};
    }
    QFile file(source);
    if (!file.copy(target)) {
        error = file.errorString();
        return {};
    }
    return target;
}

}  // namespace Quorvane::ui
