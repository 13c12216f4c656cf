/*
 * Commands the factory makes for the registered GUIDs are kept in one shared list, so a test can
 * drive the binding and then read there what it asked to send. StartBindingModules comes first,
 * LoadContractTool then supplies the tool to bind, and MadeOf, Body and SentParameters look into
 * the recorded commands. StopBindingModules empties the shared state for the next test.
 */
#pragma once

// Test support: the binding's commands made by a recording factory, the
// contract's job loaded into the project image, and the channel made busy
// or free.

#include "Quorvane/parameter/SettingsFile.h"
#include "Visual/PrimitiveManipulator.h"
#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/JobCommands.h"
#include "command/ProjectCommands.h"
#include "command/ToolEditCommands.h"
#include "common/desktop/TextUtility.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectModulesTesting.h"
#include "model/tools/Tool.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::parameter2ui::testing {

// Has to match the run-time GUID of a tool in position_tool_job_update.json, because
// LoadContractTool looks the tool up by it.
constexpr const char* kContractTool = "72d37be4-c1f9-4ada-a7a6-d7e8cbe0ef7b";

// The static local of an inline function is one list for the whole test program, however many
// sources include this header. It shares ownership, so a command stays readable after its sender
// has dropped it.
inline std::vector<std::shared_ptr<command::VekCommand>>& Made() {
    static std::vector<std::shared_ptr<command::VekCommand>> made;
    return made;
}

template <class T>
command::CommandFactory::Creator Recording(const char* guid) {
    // Captures the pointer and not the text, so guid must stay valid for as long as the factory
    // may call the creator.
    return [guid]() -> std::shared_ptr<command::VekCommand> {
        auto made = std::make_shared<T>(guid);
        Made().push_back(made);
        return made;
    };
}

inline void InstallRecordingFactory() {
    Made().clear();
    command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
        factory.RegisterCmd(command::UpdateToolParameter::kGuid,
                            Recording<command::UpdateToolParameter>(command::UpdateToolParameter::kGuid));
        factory.RegisterCmd(
            command::UpdateToolOutputFeature::kGuid,
            Recording<command::UpdateToolOutputFeature>(command::UpdateToolOutputFeature::kGuid));
        factory.RegisterCmd(
            command::UpdateToolOutputBlockData::kGuid,
            Recording<command::UpdateToolOutputBlockData>(command::UpdateToolOutputBlockData::kGuid));
        factory.RegisterCmd(command::NotifyJobActiveToolRunTimeGuidCmd::kGuid,
                            Recording<command::NotifyJobActiveToolRunTimeGuidCmd>(
                                command::NotifyJobActiveToolRunTimeGuidCmd::kGuid));
    });
}

inline Json::Value Body(const std::shared_ptr<command::VekCommand>& made) {
    Json::Value value;
    made->ConvertToJsonValue(value);
    return value;
}

// The recorded commands of one class, in order.
template <class T>
std::vector<std::shared_ptr<T>> MadeOf() {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& made : Made()) {
        // The cast also accepts classes derived from T; commands of other classes are skipped.
        if (auto typed = std::dynamic_pointer_cast<T>(made)) {
            found.push_back(typed);
        }
    }
    return found;
}

// The parameters an UpdateToolParameter carries.
inline Json::Value SentParameters(const std::shared_ptr<command::VekCommand>& made) {
    // The parameters travel as JSON text inside the command's own JSON, hence the second parse.
    // Text that does not parse gives a null value.
    const auto [ok, parsed] = utility::StdStringToJson(Body(made)["parameter_serialize_string"].asString());
    return ok ? *parsed : Json::Value();
}

// A job update the sensor sent with one position tool whose pages the
// binding tests know by their GUIDs.
inline Json::Value ReadJobContract() {
    Json::Value document;
    std::string error;
    setting::ReadSettingsFile(
        std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/position_tool_job_update.json", document, error);
    return document;
}

inline std::shared_ptr<tools::Tool> LoadContractTool() {
    // A refused job update ends here with null, before the current job is used.
    if (!FrontendProject::Instance().UpdateJobFromJson(ReadJobContract())) {
        return nullptr;
    }
    return FrontendProject::Instance().GetCurrentJob()->GetToolByRunTimeGuid(kContractTool);
}

// Another exclusive command in flight.
inline void MakeChannelBusy() {
    // Made directly and not by the factory, so this command does not appear in Made().
    command::CommandManager::Instance().SendCommand(std::make_shared<command::JobManageCmd>(),
                                                    command::CommandManager::kLogicRoute);
}

inline void FreeChannel() {
    command::CommandManager::Instance().OnShutDown();
}

// The modules a binding test runs on, started and shut down in order.
inline void StartBindingModules() {
    ui::RegisterHubMetaTypes();
    InstallRecordingFactory();
    Quorvane::testing::StartProjectModules();
    visual::PrimitiveManipulator::StartUp();
    MappingManipulator::StartUp();
}

inline void StopBindingModules() {
    // Stops in the reverse of the start order, so the manipulator started last goes first and the
    // project modules outlast both.
    MappingManipulator::ShutDown();
    visual::PrimitiveManipulator::ShutDown();
    Quorvane::testing::StopProjectModules();
    Made().clear();
    ActiveToolRuntimeGuid().clear();
}

}  // namespace Quorvane::parameter2ui::testing
