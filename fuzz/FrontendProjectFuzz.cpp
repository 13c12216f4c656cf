// A project image or a job update from the sensor into the desktop program's
// project image. Whatever the input, nothing throws; a refused job update
// leaves the current job, the handles and the execution order as they were;
// every reader of the image finds what it reads.

#include "common/utility/JsonText.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "model/project/ToolsInteractivePrimitives.h"
#include "model/tools/Tool.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using Quorvane::FrontendProject;

struct Modules {
    Modules() { FrontendProject::StartUp(); }
};

// Touches every part a panel would read.
void ReadEverything(const FrontendProject& image) {
    (void)image.GetActiveDeviceId();
    for (const auto& [guid, entry] : image.CurrentJob().GetTools()) {
        if (!entry.second || image.CurrentJob().GetToolByRunTimeGuid(guid) != entry.second) {
            __builtin_trap();
        }
    }
    if (const auto tools = image.GetToolList()) {
        for (const auto& [guid, info] : tools->tools) {
            if (!info || info->guid != guid) {
                __builtin_trap();
            }
        }
    }
    if (!image.GetInteractivePrimitives() || !image.GetProfileShowControlInfo()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    Json::Value value;
    if (!Quorvane::utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data), size), value)) {
        return 0;
    }
    FrontendProject& image = FrontendProject::Instance();
    (void)image.ConvertFromJsonValue(value);
    ReadEverything(image);
    // A failed job update leaves no current job and the execution order as it was.
    const auto order = image.tools_vek_order;
    if (!image.UpdateJobFromJson(value) && (image.GetCurrentJob() != nullptr || image.tools_vek_order != order)) {
        __builtin_trap();
    }
    ReadEverything(image);
    return 0;
}
