#include "accelerator/logic/ATimerAndControler.h"

#include "accelerator/logic/AcceleratorDiscovery.h"

#include <Poco/Exception.h>
#include <Poco/Timer.h>

#include <QByteArray>

#include <cstdio>

namespace Quorvane::ALogic {

ATimerAndControler::ATimerAndControler(ControllerSettings settings)
    : settings_(std::move(settings)),
      discovery_(std::make_unique<AcceleratorDiscovery>(settings_.discovery_port, settings_.expiry)),
      scan_timer_(std::make_unique<Poco::Timer>(settings_.tick.count(), settings_.tick.count())),
      acc_svc_(settings_.service),
      log_sink_(settings_.log_sink) {}

ATimerAndControler::~ATimerAndControler() {
    Stop();
}

void ATimerAndControler::SetLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sink_mutex_);
    log_sink_ = std::move(sink);
}

void ATimerAndControler::OnStartUp() {
    qRegisterMetaType<std::vector<Accelerator::DeviceIdentityInfoModel>>(
        "std::vector<Accelerator::DeviceIdentityInfoModel>");
    qRegisterMetaType<Accelerator::RuntimeInfoModel>("Accelerator::RuntimeInfoModel");
    scan_started_ = std::async(std::launch::async, [this] { return StartScanning(); });
}

void ATimerAndControler::OnShutDown() {
    Stop();
}

void ATimerAndControler::Stop() {
    {
        std::lock_guard<std::mutex> lock(stop_mutex_);
        stopped_ = true;
    }
    stop_wakeup_.notify_all();
    // The task may be about to start the timer: it is stopped only after.
    if (scan_started_.valid()) {
        scan_started_.wait();
    }
    scan_timer_->stop();
    acc_svc_.DisConnect();
    std::list<SwitchWorker> workers;
    {
        std::lock_guard<std::mutex> lock(workers_mutex_);
        workers.swap(workers_);
    }
    for (SwitchWorker& worker : workers) {
        worker.thread.join();
    }
}

bool ATimerAndControler::StartScanning() {
    bool result = false;
    while (!stopped_) {
        try {
            discovery_->Start();
            scan_timer_->start(
                Poco::TimerCallback<ATimerAndControler>(*this, &ATimerAndControler::OnScanTimer));
            result = true;
            break;
        } catch (const Poco::Exception& error) {
            Log("ERROR", QString::fromLocal8Bit(error.message().c_str()), "ERROR");
        }
        std::unique_lock<std::mutex> lock(stop_mutex_);
        stop_wakeup_.wait_for(lock, settings_.retry, [this] { return stopped_.load(); });
    }
    Log(tr("INFO"), tr("Scanning Acceleraotr Service..."), "INFO");
    return result;
}

void ATimerAndControler::OnScanTimer(Poco::Timer&) {
    a_devices_ = discovery_->ReadOut();
    bool fault = false;
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        if (connected_) {
            bool announced = false;
            for (const Accelerator::DeviceIdentityInfoModel& device : a_devices_) {
                for (const Accelerator::ANetworkInterface& networkInterface : device.interface_group) {
                    announced = announced || networkInterface.ip == current_ip_;
                }
            }
            if (!announced) {
                connected_ = false;
                fault = true;
            }
        }
    }
    if (fault) {
        emit NetworkFaultNotify();
    }
    emit AcceleratorListChanged(a_devices_);
}

void ATimerAndControler::OnConnectAccelerator(QString a_ip) {
    const std::string address = a_ip.toLocal8Bit().toStdString();
    acc_svc_.DisConnect();
    const bool ok = acc_svc_.Connect(address, [this](const std::string& topic, const std::string& message) {
        OnRuntimeInfoReceived(topic, message);
    });
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        connected_ = ok;
        if (ok) {
            current_ip_ = address;
        }
    }
    emit ConnectResult(ok);
}

void ATimerAndControler::OnRuntimeInfoReceived(const std::string&, const std::string& message) {
    runtime_info_ = Accelerator::RuntimeInfoModel();
    if (runtime_info_.Json2Model(message)) {
        emit ARuntimeInfoChanged(runtime_info_);
    }
}

void ATimerAndControler::OnDisConnectAccelerator() {
    acc_svc_.DisConnect();
    std::this_thread::sleep_for(settings_.disconnect_pause);
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        connected_ = false;
    }
    emit DisConnectNotify();
}

void ATimerAndControler::OnStateChanged(bool checked, const Accelerator::SIdentification& cur_s_id,
                                        const Accelerator::ANetworkInterface& cur_a_inf) {
    JoinFinishedWorkers();
    if (stopped_) {
        emit CommandResult(false);
        return;
    }
    // The command belongs to the connection it was issued on.
    const Accelerator::ConnectionId issuedOn = acc_svc_.CurrentConnection();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(workers_mutex_);
    workers_.push_back({std::thread([this, checked, s_id = cur_s_id, a_inf = cur_a_inf, issuedOn, finished] {
                            RunSwitchCommand(checked, s_id, a_inf, issuedOn);
                            *finished = true;
                        }),
                        finished});
}

void ATimerAndControler::RunSwitchCommand(bool checked, const Accelerator::SIdentification& s_id,
                                          const Accelerator::ANetworkInterface& a_inf,
                                          Accelerator::ConnectionId issuedOn) {
    bool ok = false;
    try {
        ok = checked ? acc_svc_.AddAccelerator(s_id, a_inf, issuedOn)
                     : acc_svc_.RemoveAccelerator(s_id, issuedOn);
    } catch (const std::exception& error) {
        Log("ERROR", QString::fromLocal8Bit(error.what()), "ERROR");
    }
    emit CommandResult(ok);
}

void ATimerAndControler::JoinFinishedWorkers() {
    std::lock_guard<std::mutex> lock(workers_mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->finished) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void ATimerAndControler::Log(const QString& src, const QString& msg, const QString& level) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sink_mutex_);
        sink = log_sink_;
    }
    if (sink) {
        sink(src, msg, level);
    } else {
        std::printf("%s: %s\n", src.toLocal8Bit().constData(), msg.toLocal8Bit().constData());
        std::fflush(stdout);
    }
}

}  // namespace Quorvane::ALogic
