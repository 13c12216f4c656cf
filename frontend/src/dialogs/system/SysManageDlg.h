#pragma once

// The "Manager" window: a frameless modal dialog with the system pages
// (jobs, motion, networking, matrix, SDK service, about, laser, emulator
// scene export) listed on the left. One instance is built on the first
// "Manage", hidden on close and destroyed on a language change. GUI thread
// only.

#include <QDialog>
#include <QPoint>

#include <optional>

class QLabel;
class QListWidget;
class QStackedWidget;

namespace Quorvane::ui {

class JobManage;
class MatrixEditor;
class MotionManage;
class IpManage;
class LaserSetup;

class SysManageDlg : public QDialog {
    Q_OBJECT

public:
    enum Row { kJob, kMotion, kNetworking, kMatrix, kSdk, kAbout, kLaser, kEmulator, kRowCount };

    // The connection's kind, read once when the dialog is built.
    struct Flags {
        bool emulator = false;
        bool accelerator = false;
        // The logic module's, both false while it is not running.
        static Flags FromLogicModule();
    };

    explicit SysManageDlg(Flags flags = Flags::FromLogicModule(), QWidget* parent = nullptr);

    QListWidget* PageList() const { return list_; }
    QStackedWidget* PageStack() const { return stack_; }
    QLabel* HeaderLabel() const { return header_; }
    QWidget* Page(Row row) const;
    JobManage* Jobs() const { return jobs_; }
    MotionManage* Motion() const { return motion_; }
    IpManage* Networking() const { return ip_; }
    MatrixEditor* Matrix() const { return matrix_; }
    LaserSetup* Laser() const { return laser_; }

    // The cached dialog, null before the first show and after a destroy.
    static SysManageDlg* Cached();

public slots:
    void on_btnMenu_Close_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* header_ = nullptr;
    JobManage* jobs_ = nullptr;
    MotionManage* motion_ = nullptr;
    IpManage* ip_ = nullptr;
    MatrixEditor* matrix_ = nullptr;
    LaserSetup* laser_ = nullptr;
};

// Builds the dialog once, shows it, tells the hub and refreshes the matrix page.
void ShowSysManageDlg();
// Deletes the cached dialog (the language changed).
void DestroySysManageDlg();

}  // namespace Quorvane::ui
