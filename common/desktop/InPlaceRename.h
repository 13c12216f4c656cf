#pragma once

// Rename in place, shared by the list rows: a double click on the name
// label swaps in a line editor; Return, Enter, Escape or losing focus
// commits the trimmed text when it is not empty. One edit commits at most
// once: hiding the editor after a key commit takes its focus, and that
// focus-out belongs to the same edit.

#include <QObject>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace Quorvane::ui {

class InPlaceRename : public QObject {
    Q_OBJECT

public:
    // The stack holds the label at page 0 and the editor at page 1.
    InPlaceRename(QLabel* label, QLineEdit* editor, QStackedWidget* stack, QObject* parent);

    // Whether a double click may start an edit now (always when unset).
    std::function<bool()> can_start;
    // The editor's text when an edit starts (the label's text when unset).
    std::function<QString()> start_text;

    bool IsEditing() const { return editing_; }

signals:
    // The trimmed, non-empty text of one finished edit; the stack is back on page 0.
    void Committed(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Start();
    void Commit();
    void Finish();

    QLabel* label_;
    QLineEdit* editor_;
    QStackedWidget* stack_;
    bool editing_ = false;
};

}  // namespace Quorvane::ui
