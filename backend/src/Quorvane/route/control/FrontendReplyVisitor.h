#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class Command;
}

namespace route {

// Answers a desktop request from the core module, once: the member builds
// and sends its reply in Answer; a reply that cannot be built, or a visitor
// dropped on its way, answers the request with an error instead. A member
// that reads something in the logic module first starts there (Prepare).
class FrontendReplyVisitor : public IModuleVisitor {
public:
    FrontendReplyVisitor(std::shared_ptr<command::Command> request, std::string requestRunTimeGuid,
                         EModuleTyp firstModule = EModuleTyp_Core);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

protected:
    // In the logic module, before the core module.
    virtual void Prepare() {}
    // Sends the reply; the failure text when none was sent.
    virtual std::string Answer() = 0;
    // After the reply has left.
    virtual void AfterAnswer() {}

    const std::string& RequestRunTimeGuid() const { return request_run_time_guid_; }
    const std::shared_ptr<command::Command>& Request() const { return request_; }

private:
    void Fail(const std::string& reason);

    std::shared_ptr<command::Command> request_;
    std::string request_run_time_guid_;
    bool answered_ = false;
};

}  // namespace route
}  // namespace Quorvane
