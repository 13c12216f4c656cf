#include "Quorvane/route/control/JobSyncControlBase.h"

#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/ControlStopScanVisitor.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/RouteMessages.h"

namespace Quorvane::route {

template <class Base>
void JobSyncControl<Base>::StopScanThenChangeJob() {
    this->LeaveMasterStopped();
    PostVisitor(std::make_shared<ControlStopScanVisitor>(this->control_run_time_guid));
    Await(Step::StoppingScan);
}

template <class Base>
void JobSyncControl<Base>::SyncJob() {
    if (this->has_assist_sensors) {
        PostVisitor(std::make_shared<GenAssistAndMasterInfoVisitor>());
        Await(Step::AssistProject);
    } else {
        SyncModules(false);
    }
}

template <class Base>
bool JobSyncControl<Base>::TakeJobSyncNotify(const IStateNotify& notify) {
    const std::string& name = notify.GetNotifyName();
    if (name == CommonNotifyName::play_trigger_vistor_vek_finish_notify_) {
        if (step_ == Step::StoppingScan) {
            OnScanStopped(notify);
        }
    } else if (name == CommonNotifyName::gen_assist_and_master_info_finished_notify_) {
        if (step_ == Step::AssistProject) {
            StartAssistExchange(notify);
        }
    } else if (name == CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_) {
        if (step_ == Step::StoringAssistData) {
            SyncModules(true);
        }
    } else if (name == CommonNotifyName::need_master_and_assist_adjust_fps_notify_) {
        if (step_ == Step::SyncingModules) {
            StartFrameRateExchange(notify);
        }
    } else if (name == CommonNotifyName::sync_job_info_to_all_modules_finished_notify_) {
        if (step_ == Step::SyncingModules) {
            FinishJobSync();
        }
    } else if (name == CommonNotifyName::backend_request_notify_) {
        if (exchange_.Take(notify)) {
            OnExchangeComplete();
        }
    } else {
        return false;
    }
    return true;
}

template <class Base>
std::string JobSyncControl<Base>::DescribeJobSyncWait() const {
    switch (step_) {
        case Step::Idle:
            return "";
        case Step::StoppingScan:
            return "the modules stopping the scan";
        case Step::AssistExchange:
        case Step::FrameRateExchange:
            return exchange_.Silent();
        default:
            return "the modules taking the new job";
    }
}

template <class Base>
void JobSyncControl<Base>::FinishJobSync() {
    step_ = Step::Idle;
    this->StopOwnWait();
    this->ToFinishControlLogic();
}

template <class Base>
void JobSyncControl<Base>::Await(Step step) {
    step_ = step;
    if (step == Step::AssistExchange) {
        // The assists answer the job's settings only once their cameras took
        // them and restarted: a wait for modules, theirs.
        this->StartOwnWait(Base::ModuleWaitTimeout());
    } else if (step == Step::FrameRateExchange) {
        this->StartOwnWait(Base::WaitTimeout());
    } else {
        // This sensor's visitors report on every branch and when dropped.
        this->AwaitOwnReport();
    }
}

template <class Base>
void JobSyncControl<Base>::OnScanStopped(const IStateNotify& notify) {
    const auto* step = dynamic_cast<const ControlStepNotify*>(&notify);
    if (step == nullptr || step->control_id != this->control_run_time_guid) {
        return;
    }
    step_ = Step::Idle;
    ChangeJob();
}

template <class Base>
void JobSyncControl<Base>::SyncModules(bool withAssists) {
    auto visitor = std::make_shared<SyncJobInfoToAllModulesVekVisitor>(EModuleTyp_Logic);
    visitor->has_assist_sensors = withAssists;
    visitor->SetSensorLayout(this->layout);
    PostVisitor(std::move(visitor));
    Await(Step::SyncingModules);
}

template <class Base>
void JobSyncControl<Base>::StartAssistExchange(const IStateNotify& notify) {
    if (const std::string failure = exchange_.SendJob(notify, this->control_run_time_guid, this->layout);
        !failure.empty()) {
        this->FailControl(failure);
        return;
    }
    Await(Step::AssistExchange);
    if (exchange_.EndIfComplete()) {
        OnExchangeComplete();
    }
}

template <class Base>
void JobSyncControl<Base>::StartFrameRateExchange(const IStateNotify& notify) {
    if (const std::string failure =
            exchange_.SendScanSpeed(notify, this->control_run_time_guid, this->layout);
        !failure.empty()) {
        this->FailControl(failure);
        return;
    }
    Await(Step::FrameRateExchange);
    if (exchange_.EndIfComplete()) {
        OnExchangeComplete();
    }
}

template <class Base>
void JobSyncControl<Base>::OnExchangeComplete() {
    if (step_ == Step::AssistExchange) {
        PostVisitor(exchange_.StoreAssistData());
        Await(Step::StoringAssistData);
    } else if (step_ == Step::FrameRateExchange) {
        FinishJobSync();
    }
}

template class JobSyncControl<RunTimeControlBase>;
template class JobSyncControl<IStateControlForProtocol>;

}  // namespace Quorvane::route
