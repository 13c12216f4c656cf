#pragma once

#include "Quorvane/command/ScanGeometryCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/JobSyncControlBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Quorvane {

// The matrix edit was carried out in the core module: whether the matrix
// stayed as it was, and whether the sensors' places changed so that the
// current job was rebuilt; failure says why nothing was applied.
class MatrixEditVekNotify : public ControlStepNotify {
public:
    explicit MatrixEditVekNotify(std::string controlId);
    bool unchanged = false;
    bool applied = false;
    bool layout_changed = false;
    std::string failure;
};

// Writes the edited matrix-edit model into the core settings and, when the
// sensors' places changed, rebuilds the current job for the new matrix.
class MatrixEditJobProcessVisitor : public IModuleVisitor {
public:
    using MatrixTable = std::unordered_map<std::string, setting::MatrixEditEntry>;
    struct Change {
        bool unchanged = false;
        bool layout_changed = false;
    };

    MatrixEditJobProcessVisitor(std::shared_ptr<command::MatrixEditCmd> request, bool hasAssistSensors,
                                std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

    // What an edit changed. With assist sensors: nothing when both tables
    // hold the same entries with the same values; the layout when an entry
    // of the old table is gone or its use or place differs. Alone: only the
    // own entry's reversed flag counts, and the layout never changes.
    static Change Compare(const MatrixTable& before, const MatrixTable& after, bool hasAssistSensors,
                          const std::string& ownDeviceId);

private:
    void Apply();
    void Report();

    std::shared_ptr<command::MatrixEditCmd> request_;
    bool has_assist_sensors_;
    std::string control_id_;
    Change change_;
    bool applied_ = false;
    bool reported_ = false;
    std::string failure_;
};

// Answers the desktop program with the project's job data and whether the
// edit was applied and the job rebuilt.
class SendMatrixEditResultToFrontend : public IModuleVisitor {
public:
    SendMatrixEditResultToFrontend(std::string requestRunTimeGuid, bool applied, bool jobRebuilt);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string request_run_time_guid_;
    bool applied_;
    bool job_rebuilt_;
    bool answered_ = false;
};

namespace route {

// An edit of the sensor matrix: scanning stops, the core module writes the
// edit and rebuilds the current job when the sensors' places changed, then
// every module (and, on a main sensor, every assist sensor) takes the job
// over and the master and assists the scan speed that follows.
class MatrixEditControl final : public JobSyncControlBase {
public:
    explicit MatrixEditControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string matrix_edit_vek_finished_notify_;

protected:
    void ChangeJob() override;
    std::string DescribeOwnWait() const override;

private:
    enum class Phase { Idle, Editing, SyncingJob };

    void OnEdited(const MatrixEditVekNotify& edited);
    void Await(Phase phase);

    std::shared_ptr<command::MatrixEditCmd> request_;
    Phase phase_ = Phase::Idle;
    bool applied_ = false;
    bool job_rebuilt_ = false;
};

}  // namespace route
}  // namespace Quorvane
