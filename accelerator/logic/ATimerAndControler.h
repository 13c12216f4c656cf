#pragma once

#include "accelerator/logic/AcceleratorMetaTypes.h"
#include "accelerator/service/AccSvcInterface.h"
#include "common/utility/Module.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Poco {
class Timer;
}

namespace Quorvane::ALogic {

class AcceleratorDiscovery;

// Where the controller's log lines go (the main window's log panel): source,
// message (HTML, network text escaped) and level. Called from any thread.
using LogSink = std::function<void(const QString& src, const QString& msg, const QString& level)>;

struct ControllerSettings {
    std::uint16_t discovery_port = 6007;
    std::chrono::milliseconds expiry{6000};
    std::chrono::milliseconds tick{1000};
    // Between two attempts to bind the discovery port.
    std::chrono::milliseconds retry{1000};
    std::chrono::milliseconds disconnect_pause{100};
    Accelerator::AccSvcSettings service;
    LogSink log_sink;
};

// The accelerator manager's one object between the panels and the network:
// the list of announcing accelerators once a second, one connection, its
// run-time statistics, and the switch commands on workers.
class ATimerAndControler : public QObject, public utility::Module<ATimerAndControler> {
    Q_OBJECT

public:
    explicit ATimerAndControler(ControllerSettings settings = {});
    ~ATimerAndControler() override;

    // Replaces the sink set at construction.
    void SetLogSink(LogSink sink);

    void OnStartUp() override;
    void OnShutDown() override;

signals:
    void AcceleratorListChanged(std::vector<Accelerator::DeviceIdentityInfoModel> a_devices);
    void ARuntimeInfoChanged(Accelerator::RuntimeInfoModel runtime_info);
    void DisConnectNotify();
    void NetworkFaultNotify();
    void ConnectResult(bool result);
    void CommandResult(bool result);

public slots:
    void OnConnectAccelerator(QString a_ip);
    void OnDisConnectAccelerator();
    void OnStateChanged(bool checked, const Accelerator::SIdentification& cur_s_id,
                        const Accelerator::ANetworkInterface& cur_a_inf);

private:
    struct SwitchWorker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    bool StartScanning();
    void OnScanTimer(Poco::Timer& timer);
    void OnRuntimeInfoReceived(const std::string& topic, const std::string& message);
    void RunSwitchCommand(bool checked, const Accelerator::SIdentification& s_id,
                          const Accelerator::ANetworkInterface& a_inf, Accelerator::ConnectionId issuedOn);
    void Log(const QString& src, const QString& msg, const QString& level);
    // Idempotent: the start task, the timer, the connection and the workers
    // all end here, so nothing of the controller runs after it.
    void Stop();
    void JoinFinishedWorkers();

    const ControllerSettings settings_;
    std::unique_ptr<AcceleratorDiscovery> discovery_;  // started by the start task, then read by the tick
    std::future<bool> scan_started_;
    std::atomic<bool> stopped_{false};
    std::mutex stop_mutex_;
    std::condition_variable stop_wakeup_;  // cuts the retry pause short
    std::unique_ptr<Poco::Timer> scan_timer_;
    std::vector<Accelerator::DeviceIdentityInfoModel> a_devices_;  // the tick's only
    Accelerator::RuntimeInfoModel runtime_info_;                   // the run-time callback's only
    Accelerator::AccSvcInterface acc_svc_;
    std::mutex state_mutex_;
    bool connected_ = false;  // guarded by state_mutex_
    std::string current_ip_;  // guarded by state_mutex_
    std::mutex sink_mutex_;
    LogSink log_sink_;  // guarded by sink_mutex_
    std::mutex workers_mutex_;
    std::list<SwitchWorker> workers_;  // guarded by workers_mutex_
};

}  // namespace Quorvane::ALogic
