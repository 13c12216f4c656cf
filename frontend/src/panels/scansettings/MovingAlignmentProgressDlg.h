#pragma once

// The small modal dialog that follows a moving alignment row by row and can
// cancel it. One at a time; it closes itself on the last row. GUI thread only.

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace Quorvane::ui {

class RibbonButton;

class MovingAlignmentProgressDlg : public QDialog {
    Q_OBJECT

public:
    explicit MovingAlignmentProgressDlg(QWidget* parent = nullptr);
    ~MovingAlignmentProgressDlg() override;

    QProgressBar* GetProgressBar() const { return progress_; }
    RibbonButton* GetCloseButton() const { return close_; }
    QPushButton* GetCancelButton() const { return cancel_; }

private slots:
    void on_btnMenu_Close_clicked();
    void on_btnMenu_Cancel_clicked();

private:
    void OnProgress(int totalRow, int curRow);

    QProgressBar* progress_ = nullptr;
    RibbonButton* close_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Opens the dialog, or shows the one already open.
void ShowMovingAlignmentProgress();
// The open dialog; null when there is none (or it is on its way out).
MovingAlignmentProgressDlg* CurrentMovingAlignmentProgress();

}  // namespace Quorvane::ui
