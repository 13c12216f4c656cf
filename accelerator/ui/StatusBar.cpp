#include "accelerator/ui/StatusBar.h"

#include "accelerator/ui/LocalServiceControl.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/ScreenPixels.h"

#include <QDockWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace Quorvane::ui {

namespace {

int Pixels(float value) {
    return static_cast<int>(utility::ToScreenPixels(value));
}

StatusBar::ServiceState ReadState(const std::shared_ptr<LocalServiceControl>& service) {
    try {
        if (!service->IsRegistered()) {
            return StatusBar::ServiceState::NotRegistered;
        }
        return service->IsRunning() ? StatusBar::ServiceState::Running : StatusBar::ServiceState::Registered;
    } catch (const ServiceError&) {
        return StatusBar::ServiceState::Unknown;
    }
}

}  // namespace

StatusBar::StatusBar(const std::map<QString, QDockWidget*>& docks,
                     std::shared_ptr<LocalServiceControl> service, std::chrono::milliseconds pollInterval,
                     QWidget* parent)
    : QWidget(parent), docks_(docks), service_(std::move(service)) {
    setFixedHeight(Pixels(28));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    log_icon_path_ = ":/app/app/medium/logclose.png";
    log_button_ = new RibbonPushButton(log_icon_path_, QString(), this);
    log_button_->setObjectName("LOG_BUTTON");
    log_button_->setCheckable(true);
    log_button_->setChecked(false);
    log_button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    log_button_->setFixedSize(Pixels(32), Pixels(32));
    log_button_->setStyleSheet("QToolTip{background-color:red;color:white;}");
    layout->addWidget(log_button_);
    layout->addStretch(1);

    progress_ = new QProgressBar(this);
    progress_->setContentsMargins(0, 0, 10, 0);
    progress_->setRange(0, 100);
    progress_->hide();
    layout->addWidget(progress_);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(separator);

    auto* caption = new QLabel(tr("The Local Service State: "), this);
    caption->setContentsMargins(10, 0, 0, 0);
    layout->addWidget(caption);

    state_icon_ = new QLabel(this);
    state_icon_->setObjectName("LOCAL_SERVICE_STATE");
    state_icon_->setContentsMargins(0, 0, 10, 0);
    layout->addWidget(state_icon_);
    ShowState(ServiceState::Unknown);

    connect(log_button_, &QToolButton::toggled, this, &StatusBar::OnLogButtonToggled);

    progress_timer_ = new QTimer(this);
    connect(progress_timer_, &QTimer::timeout, this,
            [this] { progress_->setValue(std::min(100, progress_->value() + 1)); });

    poll_ = new QFutureWatcher<int>(this);
    connect(poll_, &QFutureWatcher<int>::finished, this, [this] {
        ShowState(static_cast<ServiceState>(poll_->result()));
        emit ServiceStateRead();
    });
    poll_timer_ = new QTimer(this);
    connect(poll_timer_, &QTimer::timeout, this, &StatusBar::UpdateLocalServiceState);
    poll_timer_->start(static_cast<int>(pollInterval.count()));
    UpdateLocalServiceState();
}

StatusBar::~StatusBar() {
    poll_timer_->stop();
    // The query holds its own reference to the service; only the watcher must
    // not outlive the wait.
    poll_->waitForFinished();
}

void StatusBar::StartCommandProgress() {
    progress_->show();
    progress_->setValue(0);
    progress_timer_->start(100);
}

void StatusBar::StopCommandProgress() {
    progress_->setValue(100);
    progress_timer_->stop();
    progress_->hide();
}

void StatusBar::UpdateLocalServiceState() {
    // A slow query is not stacked up behind itself.
    if (poll_->isRunning() || service_ == nullptr) {
        return;
    }
    const std::shared_ptr<LocalServiceControl> service = service_;
    poll_->setFuture(QtConcurrent::run([service] { return static_cast<int>(ReadState(service)); }));
}

void StatusBar::OnLogButtonToggled(bool on) {
    const auto dock = docks_.find("LOG_PANEL");
    if (dock != docks_.end() && dock->second != nullptr) {
        dock->second->setVisible(on);
    }
    log_icon_path_ = on ? ":/app/app/medium/logopen.png" : ":/app/app/medium/logclose.png";
    log_button_->setIcon(QIcon(log_icon_path_));
}

void StatusBar::ShowState(ServiceState state) {
    state_ = state;
    switch (state) {
        case ServiceState::Running:
            state_icon_path_ = ":/app/app/medium/point_start.png";
            state_icon_->setToolTip(tr("Local service registered and running."));
            break;
        case ServiceState::Registered:
            state_icon_path_ = ":/app/app/medium/point_mid.png";
            state_icon_->setToolTip(tr("Local service registered but not running."));
            break;
        case ServiceState::NotRegistered:
            state_icon_path_ = ":/app/app/medium/point_stop.png";
            state_icon_->setToolTip(tr("Local service not registered."));
            break;
        case ServiceState::Unknown:
            state_icon_path_ = ":/app/app/medium/point_unknown.png";
            state_icon_->setToolTip(tr("The state of the local service is unknown."));
            break;
    }
    state_icon_->setPixmap(QPixmap(state_icon_path_));
}

}  // namespace Quorvane::ui
