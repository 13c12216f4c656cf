// The job readers and the job-editing commands: the JSON as a stored job
// and as the job manager's jobs (read, brought into use and written back),
// then as a tool-editing or statistics request, whose GUID the first byte
// picks, run on the default job just read as the core module runs it.

#include "ProjectFuzzModules.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/JobFactory.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ToolEditCmds.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;

const char* const kProjectCommandGuids[] = {
    "6124235B-1777-46D0-8B3C-7158A8E48926", "78F9F7FE-ACF7-42C0-BE87-6A218103D850",
    "8F9911BC-1BA5-49A6-98CA-E48F9E298E8A", "71277508-391A-4B99-B524-7DB3E1FE4915",
    "86F28DD3-6D49-4840-A074-0C97DCFEDDC0", "9114511D-7FB2-4076-9519-3284229B8499",
    "FA4101AE-957F-49E2-9E04-9C9016EE1D50", "BBB236D3-A38F-4D69-8E9F-898DE003C2FB",
    "45818BBA-A308-48C6-B1C7-4DBCA213773A", "801F3603-D655-4ED9-A141-3EFD71B75B0B",
};

class JobModules : public fuzzing::ProjectFuzzModules {
public:
    JobModules() {
        command::CommandFactory::StartUp();
        job::RegisterProjectCmds(command::CommandFactory::Instance());
    }
};

void ReadJobs(const Json::Value& value) {
    if (const auto job = job::JobFactory::Instance().CreateJobFromJson(value)) {
        Json::Value written;
        job->ConvertToJsonValue(written);
    }
    auto& jobs = job::JobManager::Instance();
    if (value.isObject() && jobs.ConvertFromJsonValue(value)) {
        project::AppProject::Instance().UpdateProject();
        Json::Value written;
        jobs.ConvertToJsonValue(written);
    }
}

void RunRequest(Json::Value request, std::uint8_t pick) {
    if (!request.isObject()) {
        return;
    }
    request["guid"] = kProjectCommandGuids[pick % (sizeof(kProjectCommandGuids) / sizeof(kProjectCommandGuids[0]))];
    const auto reading = command::CommandFactory::Instance().ReadCommandFromJson(request);
    if (!reading.command) {
        if (reading.reason.empty()) {
            std::abort();  // a refusal always says why
        }
        return;
    }
    if (auto executable = std::dynamic_pointer_cast<command::VekCommand>(reading.command)) {
        executable->VekInCoreModulePre();
        executable->VekInCoreModulePost();
        executable->FinishCoreVek();
    }
    Json::Value reply;
    if (!reading.command->ConvertToJsonValue(reply)) {
        std::abort();  // a command that was read writes its reply
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static JobModules modules;
    if (size < 1) {
        return 0;
    }
    modules.Renew();
    Json::Value value;
    if (!utility::ParseJsonText(std::string(reinterpret_cast<const char*>(data + 1), size - 1), value)) {
        return 0;
    }
    ReadJobs(value);
    RunRequest(value, data[0]);
    return 0;
}
