#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/SettingModelsReply.h"

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::route {

// A setting's work visitor that walks its modules in order: by default the
// core, reconstruction and point-cloud generation modules up to lastModule.
// The first failure (or a throw, or being dropped) stops the walk; the report
// goes out exactly once, with the failure or after the last step calls Finish.
class SettingWalkVisitor : public IModuleVisitor {
public:
    explicit SettingWalkVisitor(std::string controlId, EModuleTyp lastModule = EModuleTyp_PointCloudGen);
    // Walks the modules named, each once, in that order.
    SettingWalkVisitor(std::string controlId, std::vector<EModuleTyp> walk);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    void OnDropped() override;

protected:
    virtual void ApplyInLogic() {}
    virtual void ApplyInCore() = 0;
    virtual void ApplyInReconstruction() {}
    virtual void ApplyInSynchronisation() {}
    virtual void ApplyInPointCloudGen() {}
    virtual void ApplyInBatch() {}
    // The step report with the visitor's results; the base adds the failure.
    virtual std::shared_ptr<SettingStepNotify> MakeReport() const = 0;
    // What the report says when the walk was cut off; empty when what was
    // done so far is all the setting needed.
    virtual std::string DroppedText() const = 0;

    void StopWith(std::string failure);
    // The walk's work is done: report and go no further.
    void Finish();
    bool Stopped() const { return stop_; }
    const std::string& ControlId() const { return control_id_; }

private:
    void ReportOnce();

    std::string control_id_;
    std::vector<EModuleTyp> walk_;
    bool stop_ = false;
    bool reported_ = false;
    std::string failure_;
};

}  // namespace Quorvane::route
