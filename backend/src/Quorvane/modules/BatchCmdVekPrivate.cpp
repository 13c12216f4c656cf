/*
 * Carries the commands of one batch through the modules and sends what they produced to the
 * desktop program. The base class starts it in the logic module; the pre and post updates run each
 * command's hooks for the current module, and GetNexVekModule picks the next stop from the
 * sensor's role and the scan model. A command whose hook throws drops out while the rest go on.
 * The visitor also holds its cycle's in-flight mark and must give it back however the route ends,
 * or the next batch waits for the time-out.
 */
#include "Quorvane/modules/BatchCmdVekPrivate.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/modules/BatchInFlight.h"
#include "Quorvane/modules/CoreModule.h"
#include "common/runtime/UUID.h"
#include "common/utility/JsonText.h"
#include "common/utility/MsgPackBody.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <exception>

namespace Quorvane {
namespace {

// The route check takes every value up to kCloudScan as known, so these must stay contiguous from
// 0 with the cloud scan last.
constexpr std::uint32_t kImageScan = 0;
constexpr std::uint32_t kProfileScan = 1;
constexpr std::uint32_t kCloudScan = 2;

template <class M>
bool Running() {
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

// When the actor manager is not running, the message is dropped silently; callers get no sign of
// it.
template <class Tag>
void PublishToFrontend(Tag tag, CommonNetMsgPtr text) {
    if (Running<ActorManagerModule>()) {
        ActorManagerModule::Instance().RouteMsg(tag, std::move(text));
    }
}

// A broken command fails every cycle: say so the first time and then
// seldom, so the log keeps its other lines.
void LogHookFailure(const command::VekCommand& command, const char* stage, const char* what) {
    // One counter serves all commands and stages, so the log names the command behind the 1st,
    // 1000th, 2000th failure and so on. It is atomic because hooks run in several modules.
    static std::atomic<std::uint64_t> failures{0};
    const std::uint64_t count = ++failures;
    if (count == 1 || count % 1000 == 0) {
        spdlog::error("batch command {} left out of its batch: {} failed ({}); {} such failures so far",
                      command.name, stage, what, count);
    }
}

// What a command sends, when it is due: its JSON object when that converts,
// or its packed buffer when that is not empty.
template <class OnJson, class OnBuffer>
void TakeSending(const command::VekCommand& command, OnJson onJson, OnBuffer onBuffer) {
    if (!command.IsNeedToSend()) {
        return;
    }
    // The two forms exclude each other: a command marked for buffers is never converted to JSON,
    // even when its buffer turns out null or empty.
    if (!command.send_as_buffer) {
        Json::Value value;
        if (command.ConvertToJsonValue(value)) {
            onJson(std::move(value));
        }
        return;
    }
    const auto buffer = command.ConvertToBuffer();
    if (buffer && !buffer->empty()) {
        onBuffer(buffer);
    }
}

}  // namespace

const std::string BatchCmdVekPrivate::kJsonBatchGuid = "87D80DA7-170C-4C45-A385-2DF1608430A1";
const std::string BatchCmdVekPrivate::kPackBatchGuid = "3FA1A283-430F-49F3-BB97-49D50010C451";

// failed_ is sized from commands_, and members are initialised in the order of their declaration,
// so commands_ must stay declared ahead of failed_.
BatchCmdVekPrivate::BatchCmdVekPrivate(std::vector<std::shared_ptr<command::VekCommand>> commands,
                                       bool mainSensor, std::uint32_t scanModel,
                                       std::unordered_set<std::string> gatedGuids,
                                       std::uint64_t realtimeCmdGuard, Cycle cycle)
    : IModuleVisitor(EModuleTyp_Logic),
      commands_(std::move(commands)),
      failed_(commands_.size(), false),
      main_sensor_(mainSensor),
      scan_model_(scanModel),
      gated_guids_(std::move(gatedGuids)),
      realtime_cmd_guard_(realtimeCmdGuard),
      cycle_(std::move(cycle)) {
    // A null command counts as failed from the start. Later code tests failed_ before it touches a
    // command, which is what keeps the null from being dereferenced.
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        failed_[i] = !commands_[i];
    }
}

BatchCmdVekPrivate::~BatchCmdVekPrivate() {
    ReleaseCycle();
}

// May be called any number of times: the pointer is cleared after the first release, so the
// destructor has nothing left to do when the route ended normally. The number ties the release to
// this visitor's own cycle.
void BatchCmdVekPrivate::ReleaseCycle() {
    if (cycle_.in_flight) {
        cycle_.in_flight->Release(cycle_.number);
        cycle_.in_flight.reset();
    }
}

// Frees the cycle at once, without waiting for the last reference to the visitor to go.
void BatchCmdVekPrivate::OnDropped() {
    ReleaseCycle();
}

// Once a command has failed, its later hooks are skipped for the rest of the visit, its sending
// included, so no half-made result goes out.
template <class Hook>
void BatchCmdVekPrivate::RunHook(std::size_t i, const char* stage, Hook hook) {
    if (failed_[i]) {
        return;
    }
    try {
        hook(*commands_[i]);
    } catch (const std::exception& e) {
        failed_[i] = true;
        LogHookFailure(*commands_[i], stage, e.what());
    }
}

bool BatchCmdVekPrivate::Gated(const command::VekCommand& command) const {
    return gated_guids_.count(command.guid) != 0;
}

void BatchCmdVekPrivate::PreUpdate() {
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        switch (cur_module_) {
            case EModuleTyp_Logic:
                // The failed check must come first, because commands_[i] may be null. In the logic
                // and core modules a command without pending work is passed over.
                if (!failed_[i] && commands_[i]->logic_work_pending) {
                    RunHook(i, "its logic step", [](command::VekCommand& c) { c.VekInLogicMoule(); });
                }
                break;
            case EModuleTyp_ReConstruction:
                RunHook(i, "its reconstruction step",
                        [](command::VekCommand& c) { c.VekInReconstructionModulePre(); });
                break;
            case EModuleTyp_Core:
                if (!failed_[i] && commands_[i]->core_work_pending) {
                    RunHook(i, "its core step", [](command::VekCommand& c) { c.VekInCoreModulePre(); });
                }
                break;
            default:
                break;
        }
    }
}

void BatchCmdVekPrivate::PostUpdate() {
    switch (cur_module_) {
        case EModuleTyp_ReConstruction:
            for (std::size_t i = 0; i < commands_.size(); ++i) {
                RunHook(i, "its reconstruction step",
                        [](command::VekCommand& c) { c.VekInReconstructionModulePost(); });
            }
            break;
        case EModuleTyp_PointCloudGen:
            for (std::size_t i = 0; i < commands_.size(); ++i) {
                RunHook(i, "its point-cloud step",
                        [](command::VekCommand& c) { c.VekInPointGenModulePost(); });
            }
            break;
        case EModuleTyp_Core:
            CorePostUpdate();
            break;
        case EModuleTyp_BatchCmd:
            // Sending comes before the release, so the next cycle can't start until the updated
            // guard is back in the module.
            SendBatch();
            ReleaseCycle();
            break;
        default:
            break;
    }
}

// Gives 0 when the core module is not running. Against a guard of 0 that reads as no new cloud, so
// gated commands stay quiet.
std::uint64_t BatchCmdVekPrivate::ProcessedCloudCount() const {
    return Running<CoreModule>() ? CoreModule::Instance().GetRunTimeMat().processed_cloud_count : 0;
}

// Decides whether a new cloud was processed since the last batch. With a guard of 7 and a count of
// 8 the cloud is new and the guard becomes 8; a next visitor starting from 8 and still reading 8
// skips the gated commands. The test is for a difference and not for growth, so a count that
// starts again from 0 also counts as new.
void BatchCmdVekPrivate::CorePostUpdate() {
    if (scan_model_ == kCloudScan) {
        const std::uint64_t count = ProcessedCloudCount();
        new_point_cloud_ = count != realtime_cmd_guard_;
        realtime_cmd_guard_ = count;
    }
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (failed_[i] || (scan_model_ == kCloudScan && Gated(*commands_[i]) && !new_point_cloud_)) {
            continue;
        }
        RunHook(i, "its core step", [](command::VekCommand& c) { c.VekInCoreModulePost(); });
    }
}

// A main sensor goes from logic to reconstruction, core and batch, with point-cloud generation
// before core for scan model 2; an unknown scan model ends its route right after logic. An assist
// sensor goes from reconstruction straight to the batch module, so its commands get no core hooks.
EModuleTyp BatchCmdVekPrivate::GetNexVekModule() {
    EModuleTyp next = EModuleTyp_None;
    const bool knownScan = scan_model_ <= kCloudScan;
    switch (cur_module_) {
        case EModuleTyp_Logic:
            if (!main_sensor_ || knownScan) {
                next = EModuleTyp_ReConstruction;
            }
            break;
        case EModuleTyp_ReConstruction:
            if (!main_sensor_) {
                next = EModuleTyp_BatchCmd;
            } else if (scan_model_ == kCloudScan) {
                next = EModuleTyp_PointCloudGen;
            } else if (knownScan) {
                next = EModuleTyp_Core;
            }
            break;
        case EModuleTyp_PointCloudGen:
            if (main_sensor_ && scan_model_ == kCloudScan) {
                next = EModuleTyp_Core;
            }
            break;
        case EModuleTyp_Core:
            if (main_sensor_ && knownScan) {
                next = EModuleTyp_BatchCmd;
            }
            break;
        default:
            break;
    }
    if (next == EModuleTyp_None) {
        // The route ends here; whatever did not reach the batch module is
        // not sent, and the next cycle may start.
        ReleaseCycle();
    }
    return next;
}

void BatchCmdVekPrivate::SendBatch() {
    // An assist sensor can arrive here with an unknown scan model; neither branch then matches and
    // nothing is sent.
    if (scan_model_ == kImageScan || scan_model_ == kProfileScan) {
        SendJsonBatch();
    } else if (scan_model_ == kCloudScan) {
        SendPackBatch();
        // The module learns the new count only after the batch was sent. If a visitor is lost with
        // the module's guard at 7 and the count at 8, the next one starts from 7 again and still
        // treats that cloud as new.
        if (new_point_cloud_ && Running<BatchCmdModule>()) {
            BatchCmdModule::Instance().UpdateRealtimeCmdGuard(realtime_cmd_guard_);
        }
    }
}

void BatchCmdVekPrivate::SendJsonBatch() {
    Json::Value cmds(Json::arrayValue);
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        // JSON objects are collected into one batch, while a packed buffer is published at once as
        // a message of its own, ahead of that batch.
        RunHook(i, "its sending", [&](command::VekCommand& c) {
            TakeSending(
                c, [&](Json::Value value) { cmds.append(std::move(value)); },
                [](const CommonNetMsgPtr& buffer) {
                    PublishToFrontend(backend_pub_to_frontend_pack_v, buffer);
                });
        });
    }
    if (cmds.empty()) {
        return;
    }
    auto text = std::make_shared<std::string>(MakeJsonBatch(utility::UUID::GenerateUUID(), cmds));
    if (!text->empty()) {
        PublishToFrontend(backend_pub_to_frontend_json_v, std::move(text));
    }
}

void BatchCmdVekPrivate::SendPackBatch() {
    std::vector<std::string> jsonTexts;
    std::vector<std::string> buffers;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        // The same condition skips these commands in CorePostUpdate. The two must agree, or a
        // command whose core hook was skipped would be sent all the same.
        if (!failed_[i] && Gated(*commands_[i]) && !new_point_cloud_) {
            continue;
        }
        RunHook(i, "its sending", [&](command::VekCommand& c) {
            TakeSending(
                c, [&](const Json::Value& value) { jsonTexts.push_back(utility::JsonToStdString(value)); },
                [&](const CommonNetMsgPtr& buffer) { buffers.push_back(*buffer); });
        });
    }
    if (jsonTexts.empty() && buffers.empty()) {
        return;
    }
    PublishToFrontend(
        backend_pub_to_frontend_pack_v,
        std::make_shared<std::string>(MakePackBatch(utility::UUID::GenerateUUID(), jsonTexts, buffers)));
}

std::string BatchCmdVekPrivate::MakeJsonBatch(const std::string& runTimeGuid, const Json::Value& commands) {
    Json::Value batch(Json::objectValue);
    batch["guid"] = kJsonBatchGuid;
    batch["run_time_guid"] = runTimeGuid;
    batch["cmds"] = commands;
    return utility::JsonToStdString(batch);
}

std::string BatchCmdVekPrivate::MakePackBatch(const std::string& runTimeGuid,
                                              const std::vector<std::string>& jsonTexts,
                                              const std::vector<std::string>& buffers) {
    utility::MsgPackBody body;
    body.PackString(kPackBatchGuid);
    body.PackString(runTimeGuid);
    // Both arrays are written even when empty, so the reader finds a fixed order: two strings, the
    // JSON texts, the buffers. Two texts and no buffer give an array of 2 followed by an array of
    // 0.
    for (const auto* texts : {&jsonTexts, &buffers}) {
        body.Packer().pack_array(static_cast<std::uint32_t>(texts->size()));
        for (const auto& text : *texts) {
            body.PackString(text);
        }
    }
    return std::move(body.Text());
}

}  // namespace Quorvane
