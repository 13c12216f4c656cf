#include "Quorvane/route/control/FrontendReplyVisitor.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/route/control/FrontendReply.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane::route {

FrontendReplyVisitor::FrontendReplyVisitor(std::shared_ptr<command::Command> request,
                                           std::string requestRunTimeGuid, EModuleTyp firstModule)
    : IModuleVisitor(firstModule),
      request_(std::move(request)),
      request_run_time_guid_(std::move(requestRunTimeGuid)) {}

void FrontendReplyVisitor::PreUpdate() {
    if (answered_) {
        return;
    }
    try {
        if (cur_module_ == EModuleTyp_Logic) {
            Prepare();
            return;
        }
        if (cur_module_ != EModuleTyp_Core) {
            return;
        }
        const std::string failure = Answer();
        if (!failure.empty()) {
            Fail(failure);
            return;
        }
        answered_ = true;
    } catch (const std::exception& error) {
        Fail(error.what());
        return;
    }
    AfterAnswer();
}

EModuleTyp FrontendReplyVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Logic ? EModuleTyp_Core : EModuleTyp_None;
}

void FrontendReplyVisitor::OnDropped() {
    Fail("the answer could not be written in the modules");
}

void FrontendReplyVisitor::Fail(const std::string& reason) {
    if (answered_) {
        return;
    }
    answered_ = true;
    spdlog::error("reply to {}: {}", request_ ? request_->name : std::string(), reason);
    if (request_) {
        SendFrontendError(*request_, request_run_time_guid_, reason);
    }
}

}  // namespace Quorvane::route
