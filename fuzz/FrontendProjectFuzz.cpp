// A project image or a job update from the sensor into the desktop program's
// project image. Whatever the input, nothing throws; a refused job update
// leaves the current job, the handles and the execution order as they were;
// every reader of the image finds what it reads. The quick project reader
// (the job's tools read on several threads) gives the tree and the job of
// the text parsed whole and read tool after tool.

#include "common/utility/JsonText.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/project/ProjectLists.h"
#include "model/project/ProjectTextReader.h"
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

// Same tools under the same run-time GUIDs, indexes, GUIDs and counts.
bool SameJob(const Quorvane::job::Job* left, const Quorvane::job::Job* right) {
    if (left == nullptr || right == nullptr) {
        return left == right;
    }
    if (left->GetGuid() != right->GetGuid() || left->GetType() != right->GetType() ||
        left->GetTools().size() != right->GetTools().size()) {
        return false;
    }
    for (const auto& [guid, entry] : left->GetTools()) {
        const auto other = right->GetTools().find(guid);
        if (other == right->GetTools().end() || other->second.first != entry.first ||
            other->second.second->GetGuid() != entry.second->GetGuid() ||
            other->second.second->GetInputParameters().size() != entry.second->GetInputParameters().size() ||
            other->second.second->GetOutputParameters().size() !=
                entry.second->GetOutputParameters().size()) {
            return false;
        }
    }
    return true;
}

void CheckQuickReader(const std::string& text, bool parsed, const Json::Value& value) {
    Json::Value quick;
    std::shared_ptr<Quorvane::job::Job> job;
    if (Quorvane::ProjectTextReader::Read(text, quick, job) != parsed) {
        __builtin_trap();
    }
    if (parsed && (!(quick == value) || !SameJob(job.get(), FrontendProject::ReadCurrentJob(value).get()))) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Modules modules;
    Json::Value value;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool parsed = Quorvane::utility::ParseJsonText(text, value);
    CheckQuickReader(text, parsed, value);
    if (!parsed) {
        return 0;
    }
    FrontendProject& image = FrontendProject::Instance();
    (void)image.ConvertFromJsonValue(value);
    ReadEverything(image);
    // A failed job update leaves no current job and the execution order as it was.
    const auto order = image.tools_vek_order;
    if (!image.UpdateJobFromJson(value) &&
        (image.GetCurrentJob() != nullptr || image.tools_vek_order != order)) {
        __builtin_trap();
    }
    ReadEverything(image);
    return 0;
}
