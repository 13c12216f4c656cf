/*
 * Drives the life of an SDK request visitor: PreUpdate runs the derived class's Step for the
 * current module, GetNexVekModule asks NextModule where to go, and the endings that owe an answer
 * meet in Finish, which latches finished_ and hands the result to Post. Once finished_ is set,
 * further calls do nothing and the route ends. The sdk_visitor functions below serve steps that
 * change a setting and need the job's models, the callbacks and the project brought into line.
 */
#include "Quorvane/sdk_server/SdkVisitor.h"

#include "Quorvane/camera/FrameRateNotify.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <limits>

namespace Quorvane {
namespace {

constexpr std::uint32_t kAllRunModules = EModuleTyp_Core | EModuleTyp_Logic | EModuleTyp_ReConstruction |
                                         EModuleTyp_MultiSensorSync | EModuleTyp_PointCloudGen;

template <class M>
bool Running() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

}  // namespace

void SdkVisitor::PreUpdate() {
    if (finished_) {
        return;
    }
    try {
        Step(cur_module_);
    } catch (const std::exception& e) {
        spdlog::error("SDK request {} failed in module {}: {}", notify_name_,
                      static_cast<std::uint32_t>(cur_module_), e.what());
        // Has no effect when the step had already finished before it threw: the first code stands.
        Finish(kRefused);
    }
}

EModuleTyp SdkVisitor::GetNexVekModule() {
    if (finished_) {
        return EModuleTyp_None;
    }
    const EModuleTyp next = NextModule(cur_module_);
    if (next == EModuleTyp_None) {
        Finish(kRefused);  // a route that ended without an answer: the request was not carried out
    }
    return next;
}

void SdkVisitor::OnDropped() {
    if (!finished_) {
        Finish(kRefused);
    }
}

void SdkVisitor::Finish(std::uint16_t code) {
    if (finished_) {
        return;
    }
    // Latched before posting, so a throw or a repeated call cannot post a second answer.
    finished_ = true;
    result_code_ = code;
    Post(notify_module_mask_, FinishNotify(code));
}

std::shared_ptr<IStateNotify> SdkVisitor::FinishNotify(std::uint16_t code) const {
    return std::make_shared<SdkVisitorFinishNotify>(notify_name_, code);
}

void SdkVisitor::Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify) {
    if (!Running<ActorManagerModule>()) {
        return;
    }
    auto& hub = ActorManagerModule::Instance();
    if (mask == 0) {
        hub.RouteMsg(StateNotifySharePtr(notify));
    } else {
        hub.RouteMsg(mask, StateNotifySharePtr(notify));
    }
}

bool SdkVisitor::NotifyModulesFrameRate(double frameRateInUse) {
    // A NaN fails both comparisons below, so the negated range refuses it along with the rest.
    const double ceiling = std::ceil(frameRateInUse);
    // Converting a NaN, a negative or too large a rate would be undefined.
    if (!(ceiling >= 0.0 && ceiling <= std::numeric_limits<std::uint32_t>::max())) {
        return false;
    }
    // For example 123.4 gives 124 + 2 = 126, while 5 gives 7 and is raised to 30 in the next line.
    const std::uint32_t limit = static_cast<std::uint32_t>(ceiling) + 2u;
    Post(kAllRunModules, std::make_shared<FrameRateNotify>(std::max(limit, 30u)));
    return true;
}

namespace sdk_visitor {

void RefreshSettings(const std::string& modelGuid) {
    RefreshSettings(modelGuid, {});
}

void RefreshSettings(const std::string& modelGuid, const std::function<void()>& afterCallbacks) {
    // The model stays null without a current job or a model under the GUID; job is kept for the
    // lookups at the end.
    std::shared_ptr<scan::ScanParameterModel> model;
    std::string job;
    if (Running<job::JobManager>() && Running<scan::ScanParameterManager>()) {
        if (const auto current = job::JobManager::Instance().GetDefaultJob()) {
            job = current->GetGuid();
            model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(job, modelGuid, "");
        }
    }
    if (model) {
        // The changed setting's own model reads back before UpdateSettings, so the callbacks find
        // it up to date.
        model->UpdateSettingToParameter();
    }
    utility::Module<setting::CoreSettingManager>::Instance().UpdateSettings(modelGuid);
    if (afterCallbacks) {
        afterCallbacks();
    }
    // The project reads that flag on the core module's thread, where this runs.
    if (Running<project::AppProject>()) {
        project::AppProject::Instance().is_save_job = false;
    }
    if (!model) {
        return;
    }
    for (const auto& guid : model->GetUpdateGuidList()) {
        // A listed GUID without a model is passed over.
        if (auto listed = scan::ScanParameterManager::Instance().GetParameterModelByGuid(job, guid, "")) {
            listed->UpdateSettingToParameter();
        }
    }
}

}  // namespace sdk_visitor
}  // namespace Quorvane
