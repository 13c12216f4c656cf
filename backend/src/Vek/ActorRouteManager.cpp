#include "Vek/ActorRouteManager.h"

#include "Quorvane/core/ActorSystemConfig.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/core/WatchdogTimer.h"
#include "Quorvane/route/control/SensorMatrixChangeNotify.h"
#include "Quorvane/route/states/IActorState.h"
#include "common/runtime/DevicePlatform.h"
#include "common/utility/SanitizerHandOff.h"

#include <caf/actor_cast.hpp>
#include <caf/mailbox_element.hpp>
#include <caf/message_handler.hpp>
#include <caf/send.hpp>
#include <caf/skip.hpp>
#include <caf/system_messages.hpp>
#include <spdlog/spdlog.h>

#include <array>

namespace Quorvane {
namespace {

bool IsMainSensor(const SensorLayoutInfoType& layout) { return std::get<0>(layout); }

// Workers told of a phase change, in these orders; the core, point-cloud and
// synchronisation workers only on a main sensor.
constexpr std::array<EModuleTyp, 3> kJobSyncTold{EModuleTyp_Logic, EModuleTyp_BatchCmd,
                                                 EModuleTyp_ReConstruction};
constexpr std::array<EModuleTyp, 3> kRunTimeTold{EModuleTyp_Logic, EModuleTyp_ReConstruction,
                                                 EModuleTyp_BatchCmd};
constexpr std::array<EModuleTyp, 3> kMainSensorTold{EModuleTyp_Core, EModuleTyp_PointCloudGen,
                                                    EModuleTyp_MultiSensorSync};
// Workers stopped in this order: those that consume frames first, the logic
// worker, which closes the camera and then the transport, last.
constexpr std::array<EModuleTyp, 6> kStopOrder{EModuleTyp_Core,          EModuleTyp_BatchCmd,
                                               EModuleTyp_PointCloudGen, EModuleTyp_MultiSensorSync,
                                               EModuleTyp_ReConstruction, EModuleTyp_Logic};

const char* WorkerName(std::uint32_t type) {
    switch (type) {
        case EModuleTyp_Core: return "core";
        case EModuleTyp_Logic: return "logic";
        case EModuleTyp_ReConstruction: return "reconstruction";
        case EModuleTyp_MultiSensorSync: return "synchronisation";
        case EModuleTyp_PointCloudGen: return "point-cloud";
        case EModuleTyp_BatchCmd: return "batch";
        default: return "unknown";
    }
}

}  // namespace

ActorRouteManager::ActorRouteManager(caf::actor_config& actorConfig, ActorSystemConfig& config,
                                     caf::actor_system& system, HubWiring wiring)
    : HandOffEventBasedActor(actorConfig), system_(system), config_(config), wiring_(std::move(wiring)) {
    utility::Module<WatchdogTimer>::StartUp(platform::DevicePlatform::DevicePath("/data/AbnormalExitRecord.dat"));
    InitActors();
    InitBehaviros();
}

ActorRouteManager::~ActorRouteManager() {
    UnInitActors();
    utility::Module<WatchdogTimer>::ShutDown();
}

void ActorRouteManager::InitActors() {
    if (registry_.count(EModuleTyp_Logic) != 0) {
        return;
    }
    Register(EModuleTyp_Logic, wiring_.spawn_worker(system_, config_, EModuleTyp_Logic, sensor_layout_));
}

void ActorRouteManager::Register(EModuleTyp type, const caf::actor& worker) {
    if (!worker) {
        return;
    }
    registry_[type] = caf::actor_cast<caf::weak_actor_ptr>(worker);
    monitor(worker);
}

void ActorRouteManager::UnInitActors() { registry_.erase(EModuleTyp_Logic); }

bool ActorRouteManager::UnRegisterActor(EModuleTyp type) {
    registry_.erase(type);
    return true;
}

caf::behavior ActorRouteManager::make_behavior() {
    send(this, try_init_state_v);
    return initial_behavior_;
}

void ActorRouteManager::InstallState(HubPhase phase) {
    // The previous state is destroyed before the new one starts its work.
    current_state_ = wiring_.make_state(phase, sensor_layout_);
    if (current_state_) {
        current_state_->InitState();
        current_state_->VekState();
    }
}

void ActorRouteManager::SendToWorker(EModuleTyp type, caf::message message) {
    const auto entry = registry_.find(type);
    if (entry == registry_.end()) {
        return;
    }
    auto worker = caf::actor_cast<caf::actor>(entry->second);
    if (!worker) {
        return;  // gone in the ordered stop: dropped like one never registered
    }
    // A prepared message goes into the mailbox as it is (send() would wrap it).
    worker->enqueue(caf::make_mailbox_element(ctrl(), caf::make_message_id(), {}, std::move(message)), context());
}

void ActorRouteManager::SendToWorkersInMask(std::uint32_t mask, const caf::message& message) {
    for (const auto& [type, handle] : registry_) {
        if ((type & ~mask) == 0) {
            SendToWorker(static_cast<EModuleTyp>(type), message);
        }
    }
}

void ActorRouteManager::TellWorkers(const std::array<EModuleTyp, 3>& order, const caf::message& message) {
    for (EModuleTyp type : order) {
        SendToWorker(type, message);
    }
    if (IsMainSensor(sensor_layout_)) {
        for (EModuleTyp type : kMainSensorTold) {
            SendToWorker(type, message);
        }
    }
}

void ActorRouteManager::SpawnMissingWorkers() {
    static constexpr EModuleTyp kMainSensorSet[] = {EModuleTyp_Core, EModuleTyp_BatchCmd,
                                                    EModuleTyp_ReConstruction, EModuleTyp_PointCloudGen,
                                                    EModuleTyp_MultiSensorSync};
    static constexpr EModuleTyp kOtherSet[] = {EModuleTyp_BatchCmd, EModuleTyp_ReConstruction};
    const bool main = IsMainSensor(sensor_layout_);
    const EModuleTyp* begin = main ? std::begin(kMainSensorSet) : std::begin(kOtherSet);
    const EModuleTyp* end = main ? std::end(kMainSensorSet) : std::end(kOtherSet);
    for (const EModuleTyp* type = begin; type != end; ++type) {
        if (registry_.count(*type) != 0) {
            continue;
        }
        Register(*type, wiring_.spawn_worker(system_, config_, *type, sensor_layout_));
    }
}

void ActorRouteManager::OnWorkerDown(const caf::down_msg& down) {
    std::uint32_t type = EModuleTyp_None;
    for (auto entry = registry_.begin(); entry != registry_.end(); ++entry) {
        if (caf::actor_cast<caf::actor_addr>(entry->second) == down.source) {
            type = entry->first;
            registry_.erase(entry);
            break;
        }
    }
    if (stopping_) {
        if (down.source == stopping_worker_) {
            spdlog::info("hub: {} worker stopped", WorkerName(type));
            StopNextWorker();
        }
        return;
    }
    // Without any one of its workers the backend serves nobody; a supervisor
    // restarts a process that ends, never one that runs on crippled.
    const std::string reason = down.reason ? to_string(down.reason) : std::string("without an error");
    spdlog::critical("hub: the {} worker ended ({}); stopping the backend", WorkerName(type), reason);
    BeginStop(down.reason ? down.reason : caf::make_error(caf::exit_reason::unknown));
}

void ActorRouteManager::BeginStop(caf::error reason) {
    if (stopping_) {
        return;
    }
    stopping_ = true;
    stop_reason_ = std::move(reason);
    // No phase work and no new worker from here on. Messages still on their
    // way are left in the mailbox: a dropped one ends the hub with an error
    // before its workers have stopped.
    current_state_.reset();
    set_default_handler(caf::skip);
    become(caf::behavior{[](try_init_state) {}});
    stop_order_.assign(kStopOrder.rbegin(), kStopOrder.rend());
    if (wiring_.on_stop_begun) {
        wiring_.on_stop_begun(to_string(stop_reason_));
    }
    StopNextWorker();
}

void ActorRouteManager::StopNextWorker() {
    while (!stop_order_.empty()) {
        const EModuleTyp type = stop_order_.back();
        stop_order_.pop_back();
        const auto entry = registry_.find(type);
        if (entry == registry_.end()) {
            continue;
        }
        auto worker = caf::actor_cast<caf::actor>(entry->second);
        if (!worker) {
            registry_.erase(entry);
            continue;
        }
        spdlog::info("hub: stopping the {} worker", WorkerName(type));
        stopping_worker_ = worker.address();
        send_exit(worker, caf::exit_reason::user_shutdown);
        return;
    }
    stopping_worker_ = caf::actor_addr();
    quit(stop_reason_);
}

void ActorRouteManager::on_exit() {
    // Ended by an error of its own or dropped by its owner: the workers left
    // are told at once. Anonymously: a hub that is being destroyed must not
    // hand out references to itself.
    for (const auto& [type, handle] : registry_) {
        if (auto worker = caf::actor_cast<caf::actor>(handle)) {
            caf::anon_send_exit(worker, caf::exit_reason::user_shutdown);
        }
    }
    registry_.clear();
    HandOffEventBasedActor::on_exit();
}

void ActorRouteManager::EnterPhase(HubPhase phase) {
    phase_ = phase;
    switch (phase) {
        case HubPhase::LayoutInit: become(initial_behavior_); break;
        case HubPhase::HandShake: become(hand_shake_behavior_); break;
        case HubPhase::JobSync: become(job_sync_behavior_); break;
        case HubPhase::RunTime: become(run_time_behavior_); break;
    }
    send(this, try_init_state_v);
}

void ActorRouteManager::InitBehaviros() {
    set_default_handler(caf::skip);
    set_down_handler([this](caf::down_msg& down) { OnWorkerDown(down); });
    set_exit_handler([this](caf::exit_msg& exit) {
        if (exit.reason) {
            BeginStop(std::move(exit.reason));
        }
    });
    // A state that raises ends the hub; say why before it goes.
    set_exception_handler([](caf::scheduled_actor*, std::exception_ptr& error) -> caf::error {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            spdlog::critical("hub stopped by an error: {}", e.what());
        } catch (...) {
            spdlog::critical("hub stopped by an unknown error");
        }
        return caf::make_error(caf::sec::runtime_error);
    });

    auto onTryInit = [this](try_init_state) { InstallState(phase_); };
    auto onNotify = [this](StateNotifySharePtr notify) {
        if (!notify) {
            return;
        }
        utility::MarkTakenOver(notify);
        if (notify->GetNotifyName() == CommonNotifyName::sensor_matrix_change_notify_) {
            if (auto change = std::dynamic_pointer_cast<SensorMatrixChangeNotify>(notify)) {
                sensor_layout_ = change->sensor_layout;
            }
        }
        if (current_state_) {
            current_state_->ProcessStateNotify(notify);
        }
    };
    auto onMaskedNotify = [this](std::uint32_t mask, StateNotifySharePtr notify) {
        utility::MarkTakenOver(notify);
        utility::MarkHandedOver(notify);
        SendToWorkersInMask(mask, caf::make_message(std::move(notify)));
    };
    auto onInitVisitor = [this](init_module_visitor, IModuleVisitorSharedPtr visitor) {
        if (!visitor) {
            return;
        }
        utility::MarkTakenOver(visitor);
        const EModuleTyp target = visitor->GetInitVekModule();
        if (target == EModuleTyp_None || registry_.count(target) == 0) {
            visitor->OnDropped();
            return;
        }
        utility::MarkHandedOver(visitor);
        SendToWorker(target, caf::make_message(std::move(visitor)));
    };
    auto onContinueVisitor = [this](continue_module_visitor, IModuleVisitorSharedPtr visitor) {
        if (!visitor) {
            return;
        }
        utility::MarkTakenOver(visitor);
        const EModuleTyp next = visitor->GetNexVekModule();
        if (next == EModuleTyp_None) {
            return;  // the route has ended
        }
        if (registry_.count(next) == 0) {
            visitor->OnDropped();
            return;
        }
        utility::MarkHandedOver(visitor);
        SendToWorker(next, caf::make_message(std::move(visitor)));
    };
    auto toLogic = [this](auto tag) {
        return [this](decltype(tag), CommonNetMsgPtr text) {
            SendToWorker(EModuleTyp_Logic, caf::make_message(decltype(tag){}, std::move(text)));
        };
    };

    // Handled in every phase.
    const caf::message_handler common{onTryInit, onNotify, onMaskedNotify, onInitVisitor, onContinueVisitor};
    // Texts for the logic actor: job synchronisation passes only the first
    // three on; the others wait for run time.
    const caf::message_handler syncTexts{
        toLogic(main_backend_to_other_backend_json_v),
        toLogic(assist_request_to_main_backend_v),
        toLogic(main_request_to_frontend_v),
    };
    const caf::message_handler allTexts = syncTexts.or_else(caf::message_handler{
        toLogic(backend_pub_to_frontend_json_v),
        toLogic(backend_pub_to_frontend_pack_v),
        toLogic(assist_send_profile_to_main_backend_v),
    });

    initial_behavior_ = caf::message_handler{
        [this](const SensorLayoutInfoType& layout) { sensor_layout_ = layout; },
        [this](std::uint32_t mask, try_init_state) { SendToWorkersInMask(mask, caf::make_message(try_init_state_v)); },
        [this](switch_to_hand_shake_state) {
            EnterPhase(HubPhase::HandShake);
            SendToWorker(EModuleTyp_Logic, caf::make_message(switch_to_hand_shake_state_v));
        },
        [this](switch_to_job_sync_state) { EnterPhase(HubPhase::JobSync); },
        [this](switch_run_time_state) {
            EnterPhase(HubPhase::RunTime);
            SendToWorker(EModuleTyp_Logic, caf::make_message(switch_run_time_state_v));
        },
    }.or_else(common);

    hand_shake_behavior_ = caf::message_handler{
        [this](switch_to_job_sync_state) {
            EnterPhase(HubPhase::JobSync);
            SendToWorker(EModuleTyp_Logic, caf::make_message(switch_to_job_sync_state_v));
        },
    }.or_else(common).or_else(allTexts);

    job_sync_behavior_ = caf::message_handler{
        [this](switch_to_job_sync_state) {
            SpawnMissingWorkers();
            TellWorkers(kJobSyncTold, caf::make_message(switch_to_job_sync_state_v));
        },
        [this](switch_run_time_state) {
            EnterPhase(HubPhase::RunTime);
            TellWorkers(kRunTimeTold, caf::make_message(switch_run_time_state_v));
        },
    }.or_else(common).or_else(syncTexts);

    run_time_behavior_ = common.or_else(allTexts);
}

}  // namespace Quorvane
