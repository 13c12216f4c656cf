#pragma once

#include "Quorvane/core/IModuleVisitor.h"

#include <string>

namespace Quorvane {

// One step of a forwarded geometry edit (a region, an alignment), carried out
// in this sensor's reconstruction module. Reports once, to the control that
// posted it: the answer's "ext_str" text when the step went through, else
// why it failed or that it never reached the module.
class AssistStepVisitor : public IModuleVisitor {
public:
    void PreUpdate() final;
    void FixedUpdate() final {}
    void PostUpdate() final {}
    EModuleTyp GetNexVekModule() final { return EModuleTyp_None; }
    void OnDropped() final;

protected:
    // notifyName names the finish notice of the posting control and lives as
    // long as the program.
    AssistStepVisitor(const std::string& notifyName, std::string controlId, std::string droppedFailure);

    // The step on this sensor; the "ext_str" text of the answer, or an
    // exception with the failure's reason.
    virtual std::string Answer() = 0;

private:
    void Report(std::string failure, std::string extension);

    const std::string& notify_name_;
    std::string control_id_;
    std::string dropped_failure_;
    bool reported_ = false;
};

}  // namespace Quorvane
