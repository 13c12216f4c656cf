#pragma once

#include "shell/ConnectState.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

namespace Quorvane::command {

// Follows the connection notifications of the hub in order: a late one
// (order not above the last accepted) is ignored; a lost connection clears
// what the views showed of the sensor.
class TimerCommandManager : public QObject {
    Q_OBJECT

public:
    explicit TimerCommandManager(QObject* parent = nullptr);
    ~TimerCommandManager() override;

    std::uint32_t GetLastOrder() const { return last_order_; }
    bool IsTimerActive() const { return timer_.isActive(); }

public slots:
    void OnConnectionStatusChanged(uint order, Quorvane::port::CommuStatusObject::ConnectState connect_state,
                                   QString log_msg);
    void TimeOut();

private:
    QTimer timer_;
    std::uint32_t last_order_ = 0;
    bool timer_connected_ = false;
};

}  // namespace Quorvane::command
