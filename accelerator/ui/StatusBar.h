#pragma once

// The accelerator manager's status strip: the log dock's button, the
// progress of a switch command, and the local service's state, polled every
// 500 ms off the GUI thread.

#include <QFutureWatcher>
#include <QString>
#include <QWidget>

#include <chrono>
#include <map>
#include <memory>

class QDockWidget;
class QLabel;
class QProgressBar;
class QTimer;

namespace Quorvane::ui {

class LocalServiceControl;
class RibbonPushButton;

class StatusBar : public QWidget {
    Q_OBJECT

public:
    enum class ServiceState { Running, Registered, NotRegistered, Unknown };

    StatusBar(const std::map<QString, QDockWidget*>& docks, std::shared_ptr<LocalServiceControl> service,
              std::chrono::milliseconds pollInterval = std::chrono::milliseconds(500),
              QWidget* parent = nullptr);
    ~StatusBar() override;

    void StartCommandProgress();
    void StopCommandProgress();
    void UpdateLocalServiceState();

    ServiceState GetServiceState() const { return state_; }
    QString GetStateIconPath() const { return state_icon_path_; }
    QLabel* GetStateIcon() const { return state_icon_; }
    QProgressBar* GetProgressBar() const { return progress_; }
    RibbonPushButton* GetLogButton() const { return log_button_; }
    QString GetLogIconPath() const { return log_icon_path_; }

signals:
    // After every poll, for those who wait on it.
    void ServiceStateRead();

private:
    void OnLogButtonToggled(bool on);
    void ShowState(ServiceState state);

    std::map<QString, QDockWidget*> docks_;
    std::shared_ptr<LocalServiceControl> service_;
    RibbonPushButton* log_button_ = nullptr;
    QString log_icon_path_;
    QProgressBar* progress_ = nullptr;
    QLabel* state_icon_ = nullptr;
    QString state_icon_path_;
    ServiceState state_ = ServiceState::Unknown;
    QTimer* progress_timer_ = nullptr;
    QTimer* poll_timer_ = nullptr;
    QFutureWatcher<int>* poll_ = nullptr;
};

}  // namespace Quorvane::ui
