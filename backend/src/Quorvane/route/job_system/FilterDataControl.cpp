/*
 * Takes one profile-filter model as text, applies it in the core module and answers with the
 * result. VekControlLogic posts FilterDataVekVisitor, which sends at most one FilterDataVekNotify
 * to the hub; UpdateControlLogic matches it to this control and either fails or keeps the model
 * GUID and finishes. SendResultMsgToFrontend then posts a second visitor that builds the reply
 * from that GUID. The control's run-time GUID ties the notify to the control, while the request's
 * own goes back in the reply.
 */
#include "Quorvane/route/job_system/FilterDataControl.h"

#include "Quorvane/command/PlayStateCmds.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

#include <algorithm>
#include <exception>
#include <iterator>

namespace Quorvane {
namespace {

constexpr const char* kFilterDataCmdGuid = "F0E0FE73-E1D1-43BE-91EE-97F6B470E32D";

}  // namespace

FilterDataVekNotify::FilterDataVekNotify(std::string controlId, std::string modelGuid, std::string why)
    : SettingStepNotify(route::FilterDataControl::filter_data_notify_name_, std::move(controlId)),
      model_guid(std::move(modelGuid)) {
    failure = std::move(why);
}

FilterDataVekVisitor::FilterDataVekVisitor(std::string modelText, std::string controlId)
    : IModuleVisitor(EModuleTyp_Core), model_text_(std::move(modelText)), control_id_(std::move(controlId)) {}

bool FilterDataVekVisitor::IsFilterModel(const std::string& modelGuid) {
    using G = scan::ScanCommonGuid;
    // Each filter has one model for X and one for Y, so a filter missing from this list for an
    // axis is refused for that axis alone.
    const std::string* const filters[] = {
        &G::FilterGapFillingXGuid_, &G::FilterGapFillingYGuid_, &G::FilterMedianXGuid_,
        &G::FilterMedianYGuid_,     &G::FilterSmoothingXGuid_,  &G::FilterSmoothingYGuid_,
        &G::FilterDecimationXGuid_, &G::FilterDecimationYGuid_,
    };
    return std::any_of(std::begin(filters), std::end(filters),
                       [&](const std::string* guid) { return *guid == modelGuid; });
}

void FilterDataVekVisitor::PreUpdate() {
    // A visitor that was dropped has already reported a failure, so it must not apply the filter
    // afterwards.
    if (cur_module_ != EModuleTyp_Core || reported_) {
        return;
    }
    try {
        Apply();
    } catch (const std::exception& error) {
        // Report ignores this text when Apply had already sent its outcome before the throw.
        Report(std::string("the filter could not be applied: ") + error.what());
    }
}

void FilterDataVekVisitor::Apply() {
    Json::Value json;
    if (!utility::ParseJsonText(model_text_, json) || !json.isObject()) {
        Report("the filter cannot be read; nothing changed");
        return;
    }
    const auto [found, guid] = scan::ScanParameterManager::GetGuidByJson(json);
    // Other models have their own requests, which check their values.
    if (!found || !IsFilterModel(guid)) {
        Report("the request names no profile filter; nothing changed");
        return;
    }
    std::string failure;
    if (!route::ApplyModelText(guid, model_text_, failure)) {
        Report(failure);
        return;
    }
    // Skipped when no settings module is running; the request still counts as applied.
    if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
        settings->UpdateSettings(guid);
    }
    route::MarkProjectUnsaved();
    // Set only on success, so a failure notify carries an empty model GUID.
    model_guid_ = guid;
    Report({});
}

void FilterDataVekVisitor::Report(const std::string& failure) {
    if (reported_) {
        return;
    }
    // Set before the notify goes out, so a later call from the catch block or OnDropped sends
    // nothing. That single pass is also why model_guid_ can be moved away below.
    reported_ = true;
    route::NotifyHub(std::make_shared<FilterDataVekNotify>(control_id_, std::move(model_guid_), failure));
}

SendFilterDataResultToFrontend::SendFilterDataResultToFrontend(std::shared_ptr<command::Command> request,
                                                               std::string requestRunTimeGuid,
                                                               std::string modelGuid)
    : SettingModelsReplyVisitor(std::move(request), std::move(requestRunTimeGuid)),
      model_guid_(std::move(modelGuid)) {}

std::optional<std::string> SendFilterDataResultToFrontend::ComposeResult(std::string& failure) {
    return route::ModelsReplyText(model_guid_, true, failure);
}

std::string SendFilterDataResultToFrontend::ReplyText(const std::string& result) {
    command::FilterDataCmd reply(kFilterDataCmdGuid);
    reply.run_time_guid = RequestRunTimeGuid();
    reply.parameter_serialize_string = result;
    return route::CommandToText(reply);
}

namespace route {

const std::string FilterDataControl::filter_data_notify_name_ = "894AE521-DEAD-49E5-BE48-B236A56C4985";

void FilterDataControl::VekControlLogic() {
    const auto request = std::dynamic_pointer_cast<command::FilterDataCmd>(command);
    if (!request) {
        FailControl("not a filter request; nothing changed");
        return;
    }
    // The visitor reports on every branch, a caught throw and a drop.
    AwaitOwnReport();
    PostVisitor(
        std::make_shared<FilterDataVekVisitor>(request->parameter_serialize_string, control_run_time_guid));
}

void FilterDataControl::UpdateControlLogic(std::shared_ptr<IStateNotify> notify) {
    const auto* applied = dynamic_cast<const FilterDataVekNotify*>(notify.get());
    // A report with another control id belongs to a different request; it is ignored and this
    // control's wait goes on.
    if (applied == nullptr || applied->GetNotifyName() != filter_data_notify_name_ ||
        applied->control_id != control_run_time_guid) {
        return;
    }
    StopOwnWait();
    // An empty failure text is what marks success, so each refusal has to carry a text.
    if (!applied->failure.empty()) {
        FailControl(applied->failure);
        return;
    }
    // Stored before finishing, because SendResultMsgToFrontend hands it to the visitor that
    // composes the reply.
    applied_model_guid_ = applied->model_guid;
    ToFinishControlLogic();
}

void FilterDataControl::SendResultMsgToFrontend() {
    PostVisitor(std::make_shared<SendFilterDataResultToFrontend>(command, request_run_time_guid,
                                                                 applied_model_guid_));
}

}  // namespace route
}  // namespace Quorvane
