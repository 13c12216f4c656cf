#pragma once

// The modal questions the system pages ask, replaceable so a test answers
// them; the defaults are the toolkit's dialogs.

#include <QString>

#include <functional>

class QWidget;

namespace Quorvane::ui {

struct PagePrompts {
    // A folder, or empty when cancelled; the dialog opens at start.
    std::function<QString(QWidget* parent, const QString& caption, const QString& start)> choose_folder;
    // A file to save, or empty when cancelled; the dialog opens at start.
    std::function<QString(QWidget* parent, const QString& caption, const QString& start,
                          const QString& filter)>
        choose_save_file;
    // A modal notice with one button, labelled "Yes".
    std::function<void(const QString& title, const QString& text)> notice;
    // A modal warning with the standard OK button.
    std::function<void(const QString& title, const QString& text)> warning;

    static PagePrompts Default();
};

// Copies a file into folder without replacing one there; the copy's path,
// or empty (reason in error) when it failed.
QString CopyArchiveInto(const QString& source, const QString& folder, QString& error);

}  // namespace Quorvane::ui
