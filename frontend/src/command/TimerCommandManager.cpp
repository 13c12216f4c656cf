#include "command/TimerCommandManager.h"

#include "shell/UISignalsAndSlots.h"

namespace Quorvane::command {

TimerCommandManager::TimerCommandManager(QObject* parent) : QObject(parent) {
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        connect(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::ConnectionStatusChanged, this,
                &TimerCommandManager::OnConnectionStatusChanged);
    }
}

TimerCommandManager::~TimerCommandManager() {
    if (timer_.isActive()) {
        timer_.stop();
    }
}

void TimerCommandManager::OnConnectionStatusChanged(
    uint order, Quorvane::port::CommuStatusObject::ConnectState connect_state, QString /*log_msg*/) {
    if (order <= last_order_) {
        return;
    }
    last_order_ = order;
    if (connect_state == port::CommuStatusObject::Connected) {
        if (!timer_connected_) {
            connect(&timer_, &QTimer::timeout, this, &TimerCommandManager::TimeOut);
            timer_connected_ = true;
        }
        timer_.start(1000);
        return;
    }
    if (timer_.isActive()) {
        timer_.stop();
    }
    if (ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed()) {
        emit ui::UISignalsAndSlots::Instance().ClearProfileData();
        emit ui::UISignalsAndSlots::Instance().ClearToolPrimitives();
    }
}

void TimerCommandManager::TimeOut() {}

}  // namespace Quorvane::command
