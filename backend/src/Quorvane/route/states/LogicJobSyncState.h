#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/route/assist/ForwardedSenderCheck.h"
#include "Quorvane/route/control/SyncWait.h"
#include "Quorvane/route/states/IActorState.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Quorvane {

// An assist sensor's initial information (JSON text) on its way from the
// reconstruction module to the logic actor.
class CollectAssistInfoVekNotify : public IStateNotify {
public:
    static const std::string collect_assist_vek_notify_name_;

    explicit CollectAssistInfoVekNotify(std::shared_ptr<std::string> text)
        : IStateNotify(collect_assist_vek_notify_name_), info_text(std::move(text)) {}
    std::shared_ptr<std::string> info_text;
};

// Gathers an assist sensor's initial data in the reconstruction module: its
// factory measuring area and initial image size.
class AllAssistInfoCollectModuleVekVisitor : public IModuleVisitor {
public:
    explicit AllAssistInfoCollectModuleVekVisitor(std::string ownId)
        : IModuleVisitor(EModuleTyp_ReConstruction), own_id(std::move(ownId)) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    // The initial-information text of this sensor.
    static std::string InitialInfoText(const std::string& ownId);

    std::string own_id;
};

namespace logic {

// The logic actor's state during job synchronisation. An assist sensor
// answers the main sensor's requests (initial data, scan settings, frame
// rate) and switches its hub to run time when the main sensor says so; a main
// sensor with assist sensors asks them for their initial data once the
// project is loaded, and after the hub's synchronisation switches every
// sensor to run time, waiting for the assists' and the master's answers no
// longer than a wait lasts.
class JobSyncState : public IActorState {
public:
    void InitState() override;
    void VekState() override {}
    void ProcessStateNotify(std::shared_ptr<IStateNotify> notify) override;

    int Phase() const { return phase_; }
    // Forwarded settings dropped because another backend sent them.
    std::uint64_t DroppedForwardedCommands() const { return forwarded_sender_.Dropped(); }

private:
    void OnSynchronised();
    void OnAssistInfoCollected(const CollectAssistInfoVekNotify& notify);
    void OnRunTimeAnswer(const std::string& text);
    void OnPublished(const std::string& text);
    void CheckRunTimeAnswers();
    void SwitchToRunTime();
    bool Complete() const;

    bool main_sensor_ = false;
    bool has_assist_sensors_ = false;
    std::set<std::string> assist_ids_;
    std::set<std::string> replied_assists_;
    bool master_replied_ = false;
    bool master_awaited_ = false;
    int phase_ = 0;
    std::string own_id_;
    route::ForwardedSenderCheck forwarded_sender_{true, {}, {}};
    route::SyncWait wait_{"logic job synchronisation"};
};

}  // namespace logic
}  // namespace Quorvane
